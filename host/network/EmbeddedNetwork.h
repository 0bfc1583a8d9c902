// The network the host runs by default: inside the process, the other members of each
// discussion simulated from the directory.
//
// Every message the user sends is delivered to the discussion's other members (code 0; -7 when
// the discussion has nobody else) and comes back to the sender as an arriving item, its file with
// it. Unless quiet, members act on their own, timed by a random generator of the given seed:
// now and then one answers a message or speaks up, sometimes with a picture or a file; members
// go online, away and offline and change their names; when a discussion's members are edited,
// those who joined greet it and someone notes who left. A quiet network does nothing unless told
// (scripts and tests tell it through the operations below), and delivers at once.
//
// A member's message with a file arrives first incomplete; its file follows after nFileDelayMs,
// then it completes.
//
// Files on their way are reported to a progress listener, from the event loop, so that a view
// shows them without waiting on the network: a sent message with a file and a received file each
// report 0, 25, 50 and 75 percent spread over their time on the way, and 100 when they are there.
#pragma once

#include "host/directory/HostDirectory.h"
#include "host/network/ItemQueues.h"
#include "host/network/Network.h"
#include "host/network/Scheduler.h"

#include <deque>
#include <map>
#include <random>
#include <set>

// One report of a file on its way.
struct CTransferProgress {
  uint64_t nTransfer = 0;  // the network's number of the transfer, the same in all its reports
  bool bOutgoing = false;  // sent by the signed-in user; otherwise received
  GUID discussion{};
  int nPercent = 0;        // 0 .. 100; 100 is the last report
};

class CEmbeddedNetwork : public INetwork {
 public:
  // The directory must outlive the network. fPace scales the members' own delays (1: a person's
  // pace, seconds between acts; smaller is faster).
  CEmbeddedNetwork(CHostDirectory* pDirectory, int32_t nSelfUin, uint32_t nSeed, bool bQuiet,
                   double fPace = 1.0);
  ~CEmbeddedNetwork() override;

  void Start(INetworkEvents* pEvents) override;
  void Stop() override;
  void Send(const COutgoingMessage& message, std::function<void(int32_t)> fnDone) override;

  bool IsQuiet() const { return m_bQuiet; }

  // What members do when told. Each reaches the host from the event loop, as a real network's
  // would; false, with the reason, when the member or discussion does not allow it.
  bool MemberSays(const GUID& discussion, int32_t nUin, const std::string& text, bool bRich,
                  std::string* pError);
  // A message with a file (bPicture: a picture of the member's drawing, PNG; otherwise a file
  // named fileName holding bytes): incomplete first, its file after nFileDelayMs, then complete.
  bool MemberSendsFile(const GUID& discussion, int32_t nUin, const std::string& text,
                       const std::string& fileName, const std::string& bytes, bool bPicture,
                       int nFileDelayMs, std::string* pError);
  bool MemberChangesState(int32_t nUin, int32_t nState, std::string* pError);
  bool MemberChangesName(int32_t nUin, const std::string& name, std::string* pError);
  // The next sends are answered with these done codes instead of being delivered (a code of 0
  // still delivers).
  void QueueSendAnswer(int32_t nCode) { m_sendAnswers.push_back(nCode); }

  // One listener; an empty function removes it.
  using ProgressListener = std::function<void(const CTransferProgress&)>;
  void SetProgressListener(ProgressListener listener) { m_progress = std::move(listener); }

 private:
  bool CheckMember(const GUID& discussion, int32_t nUin, std::string* pError) const;
  int Delay(int nLowMs, int nHighMs);
  void ScheduleNextAct();
  void Act();
  void Reply(const GUID& discussion);
  void OnDirectoryChange(const CDirectoryChange& change);
  // Posts the reports below 100 percent of a transfer that takes nMs; returns its number.
  uint64_t PostProgress(bool bOutgoing, const GUID& discussion, int nMs);
  void Report(uint64_t nTransfer, bool bOutgoing, const GUID& discussion, int nPercent);

  CHostDirectory* m_pDirectory;
  int32_t m_nSelfUin;
  bool m_bQuiet;
  double m_fPace;
  std::mt19937 m_random;
  INetworkEvents* m_pEvents = nullptr;
  uint64_t m_nNextId = 1;
  uint64_t m_nNextTransfer = 1;
  ProgressListener m_progress;
  std::deque<int32_t> m_sendAnswers;
  std::map<GUID, std::set<int32_t>, CGuidLess> m_members;  // as last seen
  int m_nObserver = 0;
  bool m_bStarted = false;
  CScheduler m_scheduler;  // last: pending calls go before the rest of the network
};
