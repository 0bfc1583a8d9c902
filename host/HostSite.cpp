#include "host/HostSite.h"

#include "common/DiscussId.h"
#include "host/network/ItemQueues.h"
#include "host/network/SendPath.h"

BEGIN_INTERFACE_MAP(CHostSite, CCmdTarget)
INTERFACE_PART(IID_IKestrumHost, m_xKestrumHost)
INTERFACE_PART(IID_IDiscussState, m_xDiscussState)
END_INTERFACE_MAP()

CHostSite::CHostSite(CModuleLookup* pLookup, ITEWPluginDataStore* pStore, CItemQueues* pQueues,
                     CSendPath* pSend)
    : m_pLookup(pLookup ? static_cast<IModuleLookup*>(pLookup->GetInterface(IID_IModuleLookup))
                        : nullptr),
      m_pStore(pStore),
      m_pQueues(pQueues),
      m_pSend(pSend) {}

// Each stored VARIANT owns what it holds, a string for instance, and std::map would not free that.
CHostSite::~CHostSite() {
  for (auto& [id, value] : m_properties) VariantClear(&value);
}

HRESULT CHostSite::XKestrumHost::GetModuleLookup(IModuleLookup** out) {
  if (!out) return E_POINTER;
  *out = ComPtr<IModuleLookup>(m_pOwner->m_pLookup).Detach();
  return *out ? S_OK : S_FALSE;
}

HRESULT CHostSite::XKestrumHost::GetDataStore(ITEWPluginDataStore** out) {
  if (!out) return E_POINTER;
  *out = ComPtr<ITEWPluginDataStore>(m_pOwner->m_pStore).Detach();
  return *out ? S_OK : S_FALSE;
}

HRESULT CHostSite::XKestrumHost::GetDiscussState(IDiscussState** out) {
  if (!out) return E_POINTER;
  *out = &m_pOwner->m_xDiscussState;
  (*out)->AddRef();
  return S_OK;
}

HRESULT CHostSite::XDiscussState::GetDiscussCount(VARIANT discussId, LONG* count) {
  if (!count) return E_POINTER;
  GUID discussion;
  if (!DiscussGuidOf(discussId, &discussion)) return E_INVALIDARG;
  *count = m_pOwner->m_pQueues ? LONG(m_pOwner->m_pQueues->Count(discussion)) : 0;
  return S_OK;
}

HRESULT CHostSite::XKestrumHost::SetProperty(LONG id, VARIANT* value) {
  if (!value) return E_INVALIDARG;
  VARIANT copy;
  VariantInit(&copy);
  const HRESULT hr = VariantCopy(&copy, value);
  if (FAILED(hr)) return hr;
  // The map takes over the contents of copy as they are, so copy must not be cleared after this.
  // Copying before touching the map leaves the old value in place when VariantCopy fails.
  auto [it, bInserted] = m_pOwner->m_properties.try_emplace(id, copy);
  if (!bInserted) {
    VariantClear(&it->second);
    it->second = copy;
  }
  return S_OK;
}

HRESULT CHostSite::XKestrumHost::SendData(ITEWPluginData* item, LONG /*flags*/) {
  if (!item) return E_INVALIDARG;
  return m_pOwner->m_pSend ? m_pOwner->m_pSend->Send(item) : S_FALSE;
}

HRESULT CHostSite::XKestrumHost::GetPluginData(const VARIANT* id, BOOL remove,
                                               ITEWPluginData** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!id) return E_INVALIDARG;
  GUID discussion;
  if (!DiscussGuidOf(*id, &discussion)) return E_INVALIDARG;
  if (!m_pOwner->m_pQueues) return S_FALSE;
  *out = m_pOwner->m_pQueues->Front(discussion, remove != FALSE).Detach();
  return *out ? S_OK : S_FALSE;
}
