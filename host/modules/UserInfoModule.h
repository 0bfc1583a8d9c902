// The host's user modules: IHostUserInfo (users' and discussions' records, from the directory)
// and IHostUserInfo2, which plug-ins only need to find, on one object.
//
// GetUserInfo fills the UserInfo record of a user (S_OK), or zeroes it with number 0 for a user
// the directory does not know (S_FALSE). GetDiscussInfo fills the DiscussInfo record: the title,
// the member count, the option flag and, with the caller's buffer, up to kDiscussMemberCapacity
// numbers. A caller without a buffer whose declared size covers the ownership flag of
// DiscussInfoRequest gets a buffer of the host's (malloc) with every member and the flag set;
// the caller frees it. SetDiscussInfo changes the title and the option flag; members change only
// through the discussion editor. An unknown discussion fails both (E_FAIL).
#pragma once

#include "host/HostSession.h"
#include "host/modules/ReservedSlot.h"
#include "kestrum/HostModules.h"
#include "platform/com/CmdTarget.h"

class CUserInfoModule : public CCmdTarget {
 public:
  explicit CUserInfoModule(CHostSession* pSession) : m_pSession(pSession) {}

 protected:
  class XUserInfo : public CInterfacePart<CUserInfoModule, IHostUserInfo> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetUserInfo(VARIANT userId, UserInfo* info) override;
    HOST_RESERVED_SLOT(4)
    HOST_RESERVED_SLOT(5)
    HOST_RESERVED_SLOT(6)
    HOST_RESERVED_SLOT(7)
    HOST_RESERVED_SLOT(8)
    HOST_RESERVED_SLOT(9)
    HOST_RESERVED_SLOT(10)
    HOST_RESERVED_SLOT(11)
    HRESULT GetDiscussInfo(VARIANT discussId, DiscussInfo* info) override;
    HRESULT SetDiscussInfo(VARIANT discussId, const DiscussInfo* info) override;
  } m_xUserInfo{this};

  class XUserInfo2 : public CInterfacePart<CUserInfoModule, IHostUserInfo2> {
   public:
    using CInterfacePart::CInterfacePart;
  } m_xUserInfo2{this};

  DECLARE_INTERFACE_MAP()

 private:
  CHostSession* m_pSession;
};
