#include "host/modules/StatusModule.h"

#include "host/modules/HostIds.h"

#include <cstring>

BEGIN_INTERFACE_MAP(CStatusModule, CCmdTarget)
INTERFACE_PART(GUID_HostStatus, m_xHostStatus)
END_INTERFACE_MAP()

HRESULT CStatusModule::XHostStatus::GetSelfStatus(SelfStatus* status) {
  if (!status) return E_POINTER;
  // A caller's record shorter than ours would be overrun.
  if (status->cbSize < kSelfStatusSize) return E_INVALIDARG;
  ++m_pOwner->m_nSelfStatusCalls;
  const CHostSession& session = *m_pOwner->m_pSession;
  std::memset(reinterpret_cast<BYTE*>(status) + sizeof(status->cbSize), 0,
              kSelfStatusSize - sizeof(status->cbSize));
  status->nUin = session.nSelfUin;
  const std::optional<CDirectoryUser> self =
      session.pDirectory ? session.pDirectory->FindUser(session.nSelfUin) : std::nullopt;
  status->bState = static_cast<BYTE>(self ? self->nState : kStateOnline);
  status->hResourceModule = session.hResources;
  return S_OK;
}

HRESULT CStatusModule::XHostStatus::GetUserStatus(VARIANT userId, LONG* state) {
  if (!state) return E_POINTER;
  const CHostSession& session = *m_pOwner->m_pSession;
  const int32_t nUin = UserNumberOf(userId);
  const std::optional<CDirectoryUser> user =
      nUin && session.pDirectory ? session.pDirectory->FindUser(nUin) : std::nullopt;
  *state = user ? user->nState : kStateOffline;
  return user ? S_OK : S_FALSE;
}
