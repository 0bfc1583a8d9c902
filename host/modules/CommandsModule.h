// The host's commands (IHostCommands), named by GUID:
//
//   {5AD72A1D-69E0-4A5B-96BB-83022861E9CF} (users, -): opens the discussion of the signed-in user
//       and the users of the first value (one identifier or an array), made when there is none.
//   {BF433D35-BF99-41DF-8D93-9D6344DDE2DB} (discussion, 1): shows the host's discussions: for the
//       all-zero GUID a message box listing every discussion of the directory with its members,
//       for a known discussion's GUID that discussion opened.
//
// Any other command is E_NOTIMPL; a value the command cannot read is E_INVALIDARG.
#pragma once

#include "host/HostSession.h"
#include "host/modules/ReservedSlot.h"
#include "kestrum/HostModules.h"
#include "platform/com/CmdTarget.h"

inline constexpr GUID kCommandOpenDiscussionOf =
    GuidLiteral("{5AD72A1D-69E0-4A5B-96BB-83022861E9CF}");
inline constexpr GUID kCommandShowDiscussions =
    GuidLiteral("{BF433D35-BF99-41DF-8D93-9D6344DDE2DB}");

// Opens the discussion of the signed-in user and users; the shared step of the command and of the
// user menu. False, with the reason logged, when the users make no discussion.
bool OpenDiscussionOf(CHostSession& session, const VARIANT& users, const char* szCaller);

// The text of the host's list of discussions, one line each: "title (n members): names".
std::string DiscussionListText(const CHostDirectory& directory);

class CCommandsModule : public CCmdTarget {
 public:
  explicit CCommandsModule(CHostSession* pSession) : m_pSession(pSession) {}

 protected:
  class XCommands : public CInterfacePart<CCommandsModule, IHostCommands> {
   public:
    using CInterfacePart::CInterfacePart;
    HOST_RESERVED_SLOT(3)
    HOST_RESERVED_SLOT(4)
    HOST_RESERVED_SLOT(5)
    HOST_RESERVED_SLOT(6)
    HOST_RESERVED_SLOT(7)
    HOST_RESERVED_SLOT(8)
    HRESULT ExecuteCommand(const GUID* command, VARIANT arg1, VARIANT arg2) override;
  } m_xCommands{this};

  DECLARE_INTERFACE_MAP()

 private:
  CHostSession* m_pSession;
};
