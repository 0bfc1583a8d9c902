// The way of what the network delivers: each message becomes a data item queued for its
// discussion and announced to the plug-in (OnDataCome) and to the event source's sinks (event 8);
// a message whose file is still coming is queued incomplete (State 1), gets its file (the body's
// RTF, compressed by the host into the user's folder, ReceivedFiles.h) in Files when it comes,
// and State 4 and its done event (code 0) when it completes. Members' states and names go into
// the directory through its own operations.
//
// Refused, with a line in the host's log: a message for a discussion the directory does not
// know, from a user who is not among its members, with a body or text beyond what the host
// carries, a queue that is full, more than kMaxIncompleteMessages waiting for their files, and
// parts of a message the host does not wait for.
#pragma once

#include "host/HostSession.h"
#include "host/network/ItemQueues.h"
#include "host/network/Network.h"

#include <map>
#include <string>

inline constexpr std::size_t kMaxIncompleteMessages = 1024;

class CArrivalPath : public INetworkEvents {
 public:
  // userFolder: the signed-in user's folder (with its trailing slash), where received files go.
  CArrivalPath(CHostSession* pSession, CItemQueues* pQueues, std::string userFolder)
      : m_pSession(pSession), m_pQueues(pQueues), m_userFolder(std::move(userFolder)) {}

  void OnMessage(const CIncomingMessage& message) override;
  void OnMessageFile(uint64_t nId, const CIncomingFile& file) override;
  void OnMessageComplete(uint64_t nId) override;
  void OnMemberState(int32_t nUin, int32_t nState) override;
  void OnMemberName(int32_t nUin, const std::string& name) override;

  std::size_t Incomplete() const { return m_incomplete.size(); }

 private:
  CHostSession* m_pSession;
  CItemQueues* m_pQueues;
  std::string m_userFolder;
  std::map<uint64_t, ComPtr<ITEWPluginData>> m_incomplete;
};
