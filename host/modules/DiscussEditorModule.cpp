#include "host/modules/DiscussEditorModule.h"

#include "common/DiscussId.h"
#include "host/HostLog.h"
#include "host/directory/ResolveDiscussion.h"
#include "host/modules/HostIds.h"
#include "host/modules/MemberPicker.h"
#include "kestrum/Records.h"

#include <algorithm>

BEGIN_INTERFACE_MAP(CDiscussEditorModule, CCmdTarget)
INTERFACE_PART(GUID_HostDiscussEditor, m_xEditor)
END_INTERFACE_MAP()

std::vector<CDirectoryUser> CDiscussEditorModule::Candidates() const {
  std::vector<CDirectoryUser> users = m_pSession->pDirectory->Users();
  std::erase_if(users, [this](const CDirectoryUser& u) { return u.nUin == m_pSession->nSelfUin; });
  return users;
}

HRESULT CDiscussEditorModule::XEditor::CreateNewDiscuss(VARIANT* newId, HWND owner) {
  if (!newId) return E_POINTER;
  CHostSession& session = *m_pOwner->m_pSession;
  if (!session.pDirectory || !session.pPicker) return E_ABORT;
  const std::optional<CMemberChoice> choice =
      session.pPicker->PickMembers(owner, "新建讨论", m_pOwner->Candidates(), {});
  if (!choice) return E_ABORT;
  if (choice->members.empty()) return E_INVALIDARG;
  CDirectoryDiscussion discussion;
  CoCreateGuid(&discussion.id);
  discussion.members.push_back(session.nSelfUin);
  discussion.members.insert(discussion.members.end(), choice->members.begin(),
                            choice->members.end());
  discussion.title = choice->title.empty()
                         ? TitleOfMembers(*session.pDirectory, session.nSelfUin, discussion.members)
                         : choice->title;
  std::string error;
  if (!session.pDirectory->PutDiscussion(discussion, &error)) {
    HostLog("CreateNewDiscuss: " + error);
    return E_INVALIDARG;
  }
  PutDiscussId(newId, discussion.id);
  return S_OK;
}

HRESULT CDiscussEditorModule::XEditor::EditDiscuss(VARIANT* id, HWND owner) {
  if (!id) return E_POINTER;
  CHostSession& session = *m_pOwner->m_pSession;
  GUID guid;
  if (!DiscussGuidOf(*id, &guid) || !session.pDirectory) return E_INVALIDARG;
  std::optional<CDirectoryDiscussion> discussion = session.pDirectory->FindDiscussion(guid);
  if (!discussion) return E_FAIL;
  if (!session.pPicker) return E_ABORT;
  CMemberChoice current{discussion->title, {}};
  for (int32_t nUin : discussion->members)
    if (nUin != session.nSelfUin) current.members.push_back(nUin);
  const std::optional<CMemberChoice> choice =
      session.pPicker->PickMembers(owner, "编辑讨论成员", m_pOwner->Candidates(), current);
  if (!choice) return E_ABORT;
  if (choice->members.empty()) return E_INVALIDARG;
  discussion->members = {session.nSelfUin};
  discussion->members.insert(discussion->members.end(), choice->members.begin(),
                             choice->members.end());
  if (!choice->title.empty()) discussion->title = choice->title;
  std::string error;
  if (!session.pDirectory->PutDiscussion(*discussion, &error)) {
    HostLog("EditDiscuss: " + error);
    return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT CDiscussEditorModule::XEditor::ResolveMembers(VARIANT* members, LONG /*reserved*/,
                                                      VARIANT* discussId) {
  if (!members) return E_INVALIDARG;
  if (!discussId) return E_POINTER;
  CHostSession& session = *m_pOwner->m_pSession;
  if (!session.pDirectory) return E_FAIL;
  bool bOnlyUsers = false;
  const std::vector<int32_t> users =
      UserNumbersOf(*members, kDiscussMemberCapacity, &bOnlyUsers);
  if (!bOnlyUsers || users.empty()) return E_INVALIDARG;
  std::string error;
  const std::optional<GUID> found =
      ResolveDiscussion(*session.pDirectory, session.nSelfUin, users, &error);
  if (!found) {
    HostLog("ResolveMembers: " + error);
    return E_INVALIDARG;
  }
  PutDiscussId(discussId, *found);
  return S_OK;
}
