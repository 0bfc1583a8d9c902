/*
 * Matches GUIDs by walking the list in the order filed, so of two modules under one GUID the first
 * answers. A request with valid arguments is counted whether or not it is met.
 */
#include "host/ModuleLookup.h"

BEGIN_INTERFACE_MAP(CModuleLookup, CCmdTarget)
INTERFACE_PART(IID_IModuleLookup, m_xModuleLookup)
END_INTERFACE_MAP()

bool CModuleLookup::AddModule(const GUID& module, IUnknown* pObject) {
  // Keeps the pointer the object gives for this very GUID, since GetModule lends it unconverted.
  ComPtr<IUnknown> pModule = ComPtr<IUnknown>::Query(pObject, module);
  if (!pModule) return false;
  m_modules.emplace_back(module, std::move(pModule));
  return true;
}

void CModuleLookup::CountRequest(const GUID& module, bool bGiven) {
  for (CRequest& request : m_requests) {
    if (request.module == module) {
      ++request.nCount;
      return;
    }
  }
  // Reached only on the first request for a GUID.
  m_requests.push_back({module, bGiven, 1});
}

HRESULT CModuleLookup::XModuleLookup::GetModule(const GUID* module, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!module) return E_INVALIDARG;
  for (const auto& [guid, pModule] : m_pOwner->m_modules) {
    if (guid == *module) {
      m_pOwner->CountRequest(*module, true);
      *out = pModule.Get();  // lent, not given: the caller does not release it
      return S_OK;
    }
  }
  m_pOwner->CountRequest(*module, false);
  return E_NOINTERFACE;
}
