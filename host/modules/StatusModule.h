// The host's status module (IHostStatus): the signed-in user's own status, with the handle of the
// host's resource module, and every user's online state, as the directory has them.
#pragma once

#include "host/HostSession.h"
#include "host/modules/ReservedSlot.h"
#include "kestrum/HostModules.h"
#include "platform/com/CmdTarget.h"

class CStatusModule : public CCmdTarget {
 public:
  explicit CStatusModule(CHostSession* pSession) : m_pSession(pSession) {}

  int GetSelfStatusCalls() const { return m_nSelfStatusCalls; }

 protected:
  class XHostStatus : public CInterfacePart<CStatusModule, IHostStatus> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetSelfStatus(SelfStatus* status) override;
    HOST_RESERVED_SLOT(4)
    // S_OK with the user's state; S_FALSE and offline for a user the directory does not know.
    HRESULT GetUserStatus(VARIANT userId, LONG* state) override;
  } m_xHostStatus{this};

  DECLARE_INTERFACE_MAP()

 private:
  CHostSession* m_pSession;
  int m_nSelfStatusCalls = 0;
};
