/*
 * Answers one plug-in's calls to the host through the embedded interface part, which works on the
 * state of its owning site. Lookup and store pointers go out with a reference of their own, and a
 * service the site lacks gives S_FALSE rather than an error.
 */
#include "host/HostSite.h"

BEGIN_INTERFACE_MAP(CHostSite, CCmdTarget)
INTERFACE_PART(IID_IKestrumHost, m_xKestrumHost)
END_INTERFACE_MAP()

CHostSite::CHostSite(CModuleLookup* pLookup, ITEWPluginDataStore* pStore)
    : m_pLookup(pLookup ? static_cast<IModuleLookup*>(pLookup->GetInterface(IID_IModuleLookup))
                        : nullptr),
      m_pStore(pStore) {}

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
  *out = nullptr;
  return S_FALSE;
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
  return S_FALSE;  // no network to hand it to yet
}

HRESULT CHostSite::XKestrumHost::GetPluginData(const VARIANT* id, BOOL /*remove*/,
                                               ITEWPluginData** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!id) return E_INVALIDARG;
  return S_FALSE;  // nothing is ever queued
}
