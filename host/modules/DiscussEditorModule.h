// The host's discussion editor (IHostDiscussEditor): making a discussion, changing its members,
// and finding the discussion of a set of members.
//
// CreateNewDiscuss and EditDiscuss ask the session's member picker; without one, or when the
// person cancels, they answer E_ABORT and change nothing. A choice of no member, of more than a
// discussion may have, or of users the directory does not know is refused (E_INVALIDARG). The
// signed-in user is always a member. EditDiscuss keeps the discussion's identifier: its members
// change, it stays the same discussion. ResolveMembers takes one user identifier or an array of
// them and hands back the discussion of exactly those users and the signed-in user, made when
// there is none; anything but users in the value is E_INVALIDARG.
#pragma once

#include "host/HostSession.h"
#include "kestrum/HostModules.h"
#include "platform/com/CmdTarget.h"

class CDiscussEditorModule : public CCmdTarget {
 public:
  explicit CDiscussEditorModule(CHostSession* pSession) : m_pSession(pSession) {}

 protected:
  class XEditor : public CInterfacePart<CDiscussEditorModule, IHostDiscussEditor> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT CreateNewDiscuss(VARIANT* newId, HWND owner) override;
    HRESULT EditDiscuss(VARIANT* id, HWND owner) override;
    HRESULT ResolveMembers(VARIANT* members, LONG reserved, VARIANT* discussId) override;
  } m_xEditor{this};

  DECLARE_INTERFACE_MAP()

 private:
  std::vector<CDirectoryUser> Candidates() const;

  CHostSession* m_pSession;
};
