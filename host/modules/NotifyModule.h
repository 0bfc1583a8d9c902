// The host's change notices from plug-ins (IHostNotify). NotifyChange(2, discussion) says that a
// discussion's option flag changed: the host tells every sink of its event source again (event
// 9 for the discussion), so that other windows on it read the flag anew. Other notices and
// discussions the directory does not know are E_INVALIDARG.
#pragma once

#include "host/HostSession.h"
#include "host/modules/ReservedSlot.h"
#include "kestrum/HostModules.h"
#include "platform/com/CmdTarget.h"

class CNotifyModule : public CCmdTarget {
 public:
  explicit CNotifyModule(CHostSession* pSession) : m_pSession(pSession) {}

 protected:
  class XNotify : public CInterfacePart<CNotifyModule, IHostNotify> {
   public:
    using CInterfacePart::CInterfacePart;
    HOST_RESERVED_SLOT(3)
    HOST_RESERVED_SLOT(4)
    HOST_RESERVED_SLOT(5)
    HOST_RESERVED_SLOT(6)
    HOST_RESERVED_SLOT(7)
    HOST_RESERVED_SLOT(8)
    HOST_RESERVED_SLOT(9)
    HOST_RESERVED_SLOT(10)
    HOST_RESERVED_SLOT(11)
    HOST_RESERVED_SLOT(12)
    HOST_RESERVED_SLOT(13)
    HOST_RESERVED_SLOT(14)
    HRESULT NotifyChange(LONG what, VARIANT id) override;
  } m_xNotify{this};

  DECLARE_INTERFACE_MAP()

 private:
  CHostSession* m_pSession;
};

inline constexpr LONG kNotifyDiscussOption = 2;
