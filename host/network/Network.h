// The host's network, behind one interface: what carries the signed-in user's messages to the
// other members of a discussion and theirs back. The host's modules and the sending and arriving
// paths know only this interface, so a network to other machines can take the embedded one's
// place (host/network/EmbeddedNetwork.h) without touching them.
//
// Everything runs on the host's user-interface thread. A network never calls back from inside
// the call that gave it work: a message's done code and every arrival come later, from the event
// loop.
#pragma once

#include "platform/com/Guid.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One message on its way out, as the host validated it.
struct COutgoingMessage {
  GUID discussion{};
  int32_t nSender = 0;
  std::string text;     // the plain-text summary, UTF-8
  bool bRich = false;   // body is RTF
  std::string body;     // the body's text, UTF-8 (RTF or plain), without the format byte
  std::string archive;  // the bytes of the message's file (a zipped RTF body), or empty
};

// A message arriving, or the first part of one whose file is still coming.
struct CIncomingMessage {
  uint64_t nId = 0;  // the network's number of the message, named again by its later parts
  GUID discussion{};
  int32_t nSender = 0;
  std::string text;
  bool bRich = false;
  std::string body;
  bool bComplete = true;  // false: a file follows (OnMessageFile), then OnMessageComplete
};

// A file that belongs to an arrived message: the message's body as RTF in which the file or
// picture is embedded, or that body already compressed (the archive a sender's plug-in made).
// Whatever name the peer gave the file is only shown, never used as a path.
struct CIncomingFile {
  std::string rtf;
  std::string archive;  // used when not empty, instead of rtf
};

class INetworkEvents {
 public:
  virtual ~INetworkEvents() = default;
  virtual void OnMessage(const CIncomingMessage& message) = 0;
  virtual void OnMessageFile(uint64_t nId, const CIncomingFile& file) = 0;
  virtual void OnMessageComplete(uint64_t nId) = 0;
  // A member's state or name as the network learned it; the host changes its directory.
  virtual void OnMemberState(int32_t nUin, int32_t nState) = 0;
  virtual void OnMemberName(int32_t nUin, const std::string& name) = 0;
};

class INetwork {
 public:
  virtual ~INetwork() = default;
  // From here on the network reports to pEvents (borrowed, alive until Stop).
  virtual void Start(INetworkEvents* pEvents) = 0;
  virtual void Stop() = 0;
  // Takes one message; fnDone receives its done code (kDone*) later.
  virtual void Send(const COutgoingMessage& message, std::function<void(int32_t)> fnDone) = 0;
};

// The done codes of a sent item.
inline constexpr int32_t kDoneDelivered = 0;
inline constexpr int32_t kDoneUnknownDiscussion = -2;  // the target is no discussion of the host
inline constexpr int32_t kDoneNotOwnSender = -3;       // the sender is not the signed-in user
inline constexpr int32_t kDoneUnreadableBody = -4;     // no body that reads, and no file
inline constexpr int32_t kDoneUnreadableFile = -5;     // the item's file cannot be read
inline constexpr int32_t kDoneTooLarge = -6;           // body or file beyond what the host carries
inline constexpr int32_t kDoneNotDelivered = -7;       // the network could not deliver it
inline constexpr int32_t kDoneHostFailure = -1000;     // the host failed on the way

// What the host carries at most.
inline constexpr std::size_t kMaxBodyBytes = 1u << 20;
inline constexpr std::size_t kMaxArchiveBytes = 10485760 + (1u << 20);
