#include "host/modules/UserInfoModule.h"

#include "common/DiscussId.h"
#include "host/HostLog.h"
#include "host/modules/HostIds.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

BEGIN_INTERFACE_MAP(CUserInfoModule, CCmdTarget)
INTERFACE_PART(GUID_HostUserInfo, m_xUserInfo)
INTERFACE_PART(GUID_HostUserInfo2, m_xUserInfo2)
END_INTERFACE_MAP()

namespace {

// Where the ownership flag lies in a request, and the size a caller declares to have it.
constexpr uint32_t kFlagEnd = offsetof(DiscussInfoRequest, bCallerFreesMembers) + sizeof(int32_t);

}  // namespace

HRESULT CUserInfoModule::XUserInfo::GetUserInfo(VARIANT userId, UserInfo* info) {
  if (!info) return E_POINTER;
  if (info->cbSize < kUserInfoSize) return E_INVALIDARG;
  std::memset(reinterpret_cast<BYTE*>(info) + sizeof(info->cbSize), 0,
              kUserInfoSize - sizeof(info->cbSize));
  CHostDirectory* pDirectory = m_pOwner->m_pSession->pDirectory;
  const int32_t nUin = UserNumberOf(userId);
  const std::optional<CDirectoryUser> user =
      nUin && pDirectory ? pDirectory->FindUser(nUin) : std::nullopt;
  if (!user) return S_FALSE;
  info->nUin = user->nUin;
  text::CopyToField(info->szName, sizeof info->szName, user->name);
  text::CopyToField(info->szSecondText, sizeof info->szSecondText, user->secondText);
  info->bFace = static_cast<BYTE>(user->nFace);
  return S_OK;
}

HRESULT CUserInfoModule::XUserInfo::GetDiscussInfo(VARIANT discussId, DiscussInfo* info) {
  if (!info) return E_POINTER;
  if (info->cbSize < kDiscussInfoSize) return E_INVALIDARG;
  GUID id;
  CHostDirectory* pDirectory = m_pOwner->m_pSession->pDirectory;
  if (!DiscussGuidOf(discussId, &id) || !pDirectory) return E_INVALIDARG;
  const std::optional<CDirectoryDiscussion> discussion = pDirectory->FindDiscussion(id);
  if (!discussion) return E_FAIL;
  const std::size_t nMembers = std::min<std::size_t>(discussion->members.size(),
                                                     kDiscussMemberCapacity);
  std::memset(info->szTitle, 0, sizeof info->szTitle);
  text::CopyToField(info->szTitle, sizeof info->szTitle, discussion->title);
  info->nMemberCount = static_cast<uint32_t>(discussion->members.size());
  info->reserved2 = 0;
  info->nOption = discussion->nOption;
  const bool bHasFlag = info->cbSize >= kFlagEnd;
  auto* pRequest = reinterpret_cast<DiscussInfoRequest*>(info);
  if (info->pMembers) {
    std::copy_n(discussion->members.begin(), nMembers, info->pMembers);
    if (bHasFlag) pRequest->bCallerFreesMembers = 0;
  } else if (bHasFlag && nMembers > 0) {
    auto* pBuffer = static_cast<int32_t*>(std::malloc(nMembers * sizeof(int32_t)));
    if (!pBuffer) return E_OUTOFMEMORY;
    std::copy_n(discussion->members.begin(), nMembers, pBuffer);
    info->pMembers = pBuffer;
    pRequest->bCallerFreesMembers = 1;
  }
  return S_OK;
}

HRESULT CUserInfoModule::XUserInfo::SetDiscussInfo(VARIANT discussId, const DiscussInfo* info) {
  if (!info) return E_POINTER;
  if (info->cbSize < kDiscussInfoSize) return E_INVALIDARG;
  GUID id;
  CHostDirectory* pDirectory = m_pOwner->m_pSession->pDirectory;
  if (!DiscussGuidOf(discussId, &id) || !pDirectory) return E_INVALIDARG;
  std::optional<CDirectoryDiscussion> discussion = pDirectory->FindDiscussion(id);
  if (!discussion) return E_FAIL;
  // The caller's title need not be terminated inside its field.
  discussion->title.assign(info->szTitle, strnlen(info->szTitle, sizeof info->szTitle));
  discussion->nOption = info->nOption;
  std::string error;
  if (!pDirectory->PutDiscussion(*discussion, &error)) {
    HostLog("SetDiscussInfo: " + error);
    return E_FAIL;
  }
  return S_OK;
}
