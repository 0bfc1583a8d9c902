// The way of an item the plug-in hands to the host (SendData): checked, handed to the network,
// and answered with its done event.
//
// An item is taken when it names one discussion of the directory (Target), the signed-in user as
// its only sender (Sender), and a body that reads (a byte array of at most kMaxBodyBytes: a
// format byte, then text ending in a zero byte) or a file that reads (Files: one path of a
// regular file of at most kMaxArchiveBytes, read at once, since the plug-in deletes it once the
// item is done). A taken item is handed to the network (S_OK); a refused one answers S_FALSE.
// Either way the item's done event fires later, from the event loop, after the plug-in has
// subscribed to it: ResultCode and OnDone carry the code of Network.h (0 delivered, -2 to -7 and
// -1000 for the failures), and the event source tells event 4.
#pragma once

#include "common/ITEWPluginData.h"
#include "host/HostSession.h"
#include "host/network/Network.h"
#include "host/network/Scheduler.h"
#include "platform/com/ComPtr.h"

class CSendPath {
 public:
  CSendPath(CHostSession* pSession, INetwork* pNetwork) : m_pSession(pSession), m_pNetwork(pNetwork) {}

  HRESULT Send(ITEWPluginData* pItem);
  // Items handed over whose done event has not fired yet.
  std::size_t InFlight() const { return m_nInFlight; }

  // The item's check: kDoneDelivered with *pMessage filled, or the code of the failure.
  int32_t Check(ITEWPluginData* pItem, COutgoingMessage* pMessage) const;

 private:
  void Done(const ComPtr<ITEWPluginData>& pItem, int32_t nCode);

  CHostSession* m_pSession;
  INetwork* m_pNetwork;
  CScheduler m_scheduler;
  std::size_t m_nInFlight = 0;
};
