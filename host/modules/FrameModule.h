// The host's frame module (IHostFrame): the host's main window, which owns the dialogs plug-ins
// open for the host. S_FALSE and null while the host shows no main window (a script's run).
#pragma once

#include "host/HostSession.h"
#include "host/modules/ReservedSlot.h"
#include "kestrum/HostModules.h"
#include "platform/com/CmdTarget.h"

class CFrameModule : public CCmdTarget {
 public:
  explicit CFrameModule(CHostSession* pSession) : m_pSession(pSession) {}

 protected:
  class XFrame : public CInterfacePart<CFrameModule, IHostFrame> {
   public:
    using CInterfacePart::CInterfacePart;
    HOST_RESERVED_SLOT(3)
    HOST_RESERVED_SLOT(4)
    HOST_RESERVED_SLOT(5)
    HOST_RESERVED_SLOT(6)
    HRESULT GetMainWnd(HWND* wnd) override {
      if (!wnd) return E_POINTER;
      *wnd = m_pOwner->m_pSession->hMainWnd;
      return *wnd ? S_OK : S_FALSE;
    }
  } m_xFrame{this};

  DECLARE_INTERFACE_MAP()

 private:
  CHostSession* m_pSession;
};
