#include "host/StatusModule.h"

#include "platform/com/Bstr.h"

#include <cstring>
#include <string>

BEGIN_INTERFACE_MAP(CStatusModule, CCmdTarget)
INTERFACE_PART(GUID_HostStatus, m_xHostStatus)
END_INTERFACE_MAP()

HRESULT CStatusModule::XHostStatus::GetSelfStatus(SelfStatus* status) {
  if (!status) return E_POINTER;
  // A caller's record shorter than ours would be overrun.
  if (status->cbSize < kSelfStatusSize) return E_INVALIDARG;
  ++m_pOwner->m_nSelfStatusCalls;
  std::memset(reinterpret_cast<BYTE*>(status) + sizeof(status->cbSize), 0,
              kSelfStatusSize - sizeof(status->cbSize));
  status->nUin = m_pOwner->m_nSelfUin;
  status->bState = static_cast<BYTE>(kStateOnline);
  status->hResourceModule = m_pOwner->m_hResources;
  return S_OK;
}

HRESULT CStatusModule::XHostStatus::GetUserStatus(VARIANT userId, LONG* state) {
  if (!state) return E_POINTER;
  // The host has no network yet: the signed-in user is online, everybody else offline. A user
  // identifier's text starts with the user's number ("88.0.1").
  int32_t nUin = 0;
  if (userId.vt == VT_I4 || userId.vt == VT_INT) {
    nUin = userId.lVal;
  } else if (userId.vt == VT_BSTR) {
    const std::u16string_view text = BstrView(userId.bstrVal);
    for (std::size_t i = 0; i < text.size() && i < 9 && text[i] >= u'0' && text[i] <= u'9'; ++i)
      nUin = nUin * 10 + (text[i] - u'0');
  }
  *state = nUin != 0 && nUin == m_pOwner->m_nSelfUin ? kStateOnline : kStateOffline;
  return S_OK;
}
