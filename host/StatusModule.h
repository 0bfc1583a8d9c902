// The host's status module (IHostStatus): the signed-in user's own status, with the handle of the
// host's resource module, and every user's online state.
#pragma once

#include "kestrum/HostModules.h"
#include "platform/com/CmdTarget.h"

class CStatusModule : public CCmdTarget {
 public:
  CStatusModule(int32_t nSelfUin, HRESMODULE hResources)
      : m_nSelfUin(nSelfUin), m_hResources(hResources) {}

  int GetSelfStatusCalls() const { return m_nSelfStatusCalls; }

 protected:
  class XHostStatus : public CInterfacePart<CStatusModule, IHostStatus> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetSelfStatus(SelfStatus* status) override;
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT GetUserStatus(VARIANT userId, LONG* state) override;
  } m_xHostStatus{this};

  DECLARE_INTERFACE_MAP()

 private:
  int32_t m_nSelfUin;
  HRESMODULE m_hResources;
  int m_nSelfStatusCalls = 0;
};
