#include "host/modules/CommandsModule.h"

#include "common/DiscussId.h"
#include "host/HostLog.h"
#include "host/directory/ResolveDiscussion.h"
#include "host/modules/HostIds.h"
#include "kestrum/Records.h"
#include "platform/ui/kernel/Messages.h"
#include "platform/ui/kernel/Services.h"

BEGIN_INTERFACE_MAP(CCommandsModule, CCmdTarget)
INTERFACE_PART(GUID_HostCommands, m_xCommands)
END_INTERFACE_MAP()

bool OpenDiscussionOf(CHostSession& session, const VARIANT& users, const char* szCaller) {
  if (!session.pDirectory) return false;
  bool bOnlyUsers = false;
  const std::vector<int32_t> numbers = UserNumbersOf(users, kDiscussMemberCapacity, &bOnlyUsers);
  if (!bOnlyUsers || numbers.empty()) {
    HostLog(std::string(szCaller) + ": the value names no users");
    return false;
  }
  std::string error;
  const std::optional<GUID> discussion =
      ResolveDiscussion(*session.pDirectory, session.nSelfUin, numbers, &error);
  if (!discussion) {
    HostLog(std::string(szCaller) + ": " + error);
    return false;
  }
  if (session.pPlugin) session.pPlugin->ViewDiscussion(*discussion);
  return true;
}

std::string DiscussionListText(const CHostDirectory& directory) {
  std::string text;
  for (const CDirectoryDiscussion& discussion : directory.Discussions()) {
    text += discussion.title + " (" + std::to_string(discussion.members.size()) + " members):";
    for (int32_t nUin : discussion.members) {
      const std::optional<CDirectoryUser> user = directory.FindUser(nUin);
      text += " " + (user ? user->name : std::string()) + "(" + std::to_string(nUin) + ")";
    }
    text += "\n";
  }
  return text.empty() ? "(no discussions)\n" : text;
}

HRESULT CCommandsModule::XCommands::ExecuteCommand(const GUID* command, VARIANT arg1,
                                                   VARIANT arg2) {
  if (!command) return E_INVALIDARG;
  CHostSession& session = *m_pOwner->m_pSession;
  if (*command == kCommandOpenDiscussionOf)
    return OpenDiscussionOf(session, arg1, "ExecuteCommand") ? S_OK : E_INVALIDARG;
  if (*command != kCommandShowDiscussions) return E_NOTIMPL;
  GUID discussion;
  if (!DiscussGuidOf(arg1, &discussion) || arg2.vt != VT_I4 || arg2.lVal != 1 ||
      !session.pDirectory)
    return E_INVALIDARG;
  if (discussion == GUID_NULL) {
    GetUiServices()->MessageBox(session.hMainWnd, DiscussionListText(*session.pDirectory),
                                "讨论列表", MB_OK | MB_ICONINFORMATION);
    return S_OK;
  }
  if (!session.pDirectory->FindDiscussion(discussion)) return E_INVALIDARG;
  if (session.pPlugin) session.pPlugin->ViewDiscussion(discussion);
  return S_OK;
}
