/*
 * Joins a plug-in object to its host. The host's calls arrive at the embedded XKestrumPlugin,
 * which turns exceptions into E_FAIL and forwards to the operations of m_pOwner; XPluginDispatch
 * passes automation calls on to OnInvoke in the same way. AttachSite gathers the site, module
 * lookup, data store and discussion state as counted references, and DetachSite gives them back.
 * SetProperty, SendData and GetPluginData need an attached site and report failure without one.
 */
#include "kestrum/PluginBase.h"

#include "platform/com/Bstr.h"
#include "platform/com/VariantHolder.h"

#include <utility>

namespace {

template <class T>
void ReleaseAndClear(T*& p) {
  // The pointer is nulled before Release runs, so a call that comes back in during Release finds
  // null and cannot release the object twice.
  if (T* old = std::exchange(p, nullptr)) old->Release();
}

// Runs body and turns anything thrown into E_FAIL: no exception may cross an interface.
template <class Body>
HRESULT Guarded(Body&& body) {
  try {
    return body();
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT FromBool(BOOL b) {
  // S_FALSE is itself a success code, so a caller notices a refusal only by comparing with S_OK,
  // not through SUCCEEDED or FAILED.
  return b ? S_OK : S_FALSE;
}

}  // namespace

CPluginBase::CPluginBase() = default;

CPluginBase::~CPluginBase() {
  // While this destructor runs, the virtual call reaches CPluginBase's own empty OnDetach. A
  // derived class gets its OnDetach only if the site is detached before destruction starts.
  DetachSite();
}

BEGIN_INTERFACE_MAP(CPluginBase, CModuleBase)
INTERFACE_PART(IID_IKestrumPlugin, m_xKestrumPlugin)
END_INTERFACE_MAP()

// --- Base behaviour of the virtual operations --------------------------------------------------

void CPluginBase::OnSetUser(LONG) {}

HRESULT CPluginBase::GetClassID(GUID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = m_clsid;
  return S_OK;
}

BOOL CPluginBase::OnPluginInitialize() {
  return TRUE;
}
void CPluginBase::OnDataCome(VARIANT*) {}
HRESULT CPluginBase::OnViewData(VARIANT*) {
  return E_NOTIMPL;
}
HRESULT CPluginBase::OnSendData(VARIANT*, LONG) {
  return E_NOTIMPL;
}
HRESULT CPluginBase::OnSendDataNow(VARIANT*, VARIANT*) {
  return E_NOTIMPL;
}
HRESULT CPluginBase::OnCommand(LONG) {
  return E_NOTIMPL;
}
void CPluginBase::OnInvoke(LONG, VARIANT&, VARIANT&) {}

void CPluginBase::OnDetach() {}

// --- Operations on the host -----------------------------------------------------------------

BOOL CPluginBase::SetProperty(LONG id, VARIANT value) {
  if (!m_pSite) return FALSE;
  return m_pSite->SetProperty(id, &value) == S_OK;
}

BOOL CPluginBase::SendData(ITEWPluginData* item, LONG flags) {
  if (!m_pSite || !item) return FALSE;
  return m_pSite->SendData(item, flags) == S_OK;
}

ITEWPluginData* CPluginBase::GetPluginData(VARIANT& id, BOOL remove) {
  if (!m_pSite) return nullptr;
  ITEWPluginData* item = nullptr;
  const HRESULT hr = m_pSite->GetPluginData(&id, remove, &item);
  if (hr != S_OK && item) {
    // A host that answers "nothing" keeps no reference in our hands.
    reinterpret_cast<IUnknown*>(item)->Release();
    item = nullptr;
  }
  return item;
}

HRESULT CPluginBase::AttachSite(IKestrumHost* site) {
  if (!site) return E_INVALIDARG;
  site->AddRef();  // before DetachSite: the same site may be attached again
  // Drops a previous site, after its OnDetach. All four pointers are null afterwards, so a service
  // the new site lacks cannot leave the old site's pointer behind.
  DetachSite();
  m_pSite = site;
  // A host without one of these leaves it null; the plug-in copes with each one missing.
  IModuleLookup* lookup = nullptr;
  // Only an S_OK answer is kept. A pointer that arrives with another result is released at once,
  // so its reference does not leak; the two requests below follow the same rule.
  if (site->GetModuleLookup(&lookup) == S_OK)
    m_pModuleLookup = lookup;
  else if (lookup)
    lookup->Release();
  ITEWPluginDataStore* store = nullptr;
  if (site->GetDataStore(&store) == S_OK)
    m_pDataStore = store;
  else if (store)
    store->Release();
  IDiscussState* state = nullptr;
  if (site->GetDiscussState(&state) == S_OK)
    m_pDiscussState = state;
  else if (state)
    state->Release();
  return S_OK;
}

void CPluginBase::DetachSite() {
  // OnDetach comes first so that an override can still use the host through these pointers. A
  // later DetachSite finds m_pSite null and does not call it again.
  if (m_pSite) OnDetach();
  ReleaseAndClear(m_pModuleLookup);
  ReleaseAndClear(m_pDataStore);
  ReleaseAndClear(m_pDiscussState);
  ReleaseAndClear(m_pSite);
}

// --- IKestrumPlugin -----------------------------------------------------------------------------

HRESULT CPluginBase::XKestrumPlugin::Attach(IKestrumHost* site) {
  return Guarded([&] { return m_pOwner->AttachSite(site); });
}

HRESULT CPluginBase::XKestrumPlugin::Initialize() {
  return Guarded([&] { return FromBool(m_pOwner->Initialize()); });
}

HRESULT CPluginBase::XKestrumPlugin::OnPluginInitialize() {
  return Guarded([&] { return FromBool(m_pOwner->OnPluginInitialize()); });
}

HRESULT CPluginBase::XKestrumPlugin::OnSetUser(LONG number) {
  return Guarded([&] {
    m_pOwner->OnSetUser(number);
    return S_OK;
  });
}

HRESULT CPluginBase::XKestrumPlugin::OnDataCome(VARIANT* discussId) {
  if (!discussId) return E_INVALIDARG;
  return Guarded([&] {
    m_pOwner->OnDataCome(discussId);
    return S_OK;
  });
}

HRESULT CPluginBase::XKestrumPlugin::OnViewData(VARIANT* discussId) {
  if (!discussId) return E_INVALIDARG;
  return Guarded([&] { return m_pOwner->OnViewData(discussId); });
}

HRESULT CPluginBase::XKestrumPlugin::OnSendData(VARIANT* target, LONG reserved) {
  if (!target) return E_INVALIDARG;
  return Guarded([&] { return m_pOwner->OnSendData(target, reserved); });
}

HRESULT CPluginBase::XKestrumPlugin::OnSendDataNow(VARIANT* first, VARIANT* item) {
  if (!first || !item) return E_INVALIDARG;
  return Guarded([&] { return m_pOwner->OnSendDataNow(first, item); });
}

HRESULT CPluginBase::XKestrumPlugin::OnCommand(LONG id) {
  return Guarded([&] { return m_pOwner->OnCommand(id); });
}

HRESULT CPluginBase::XKestrumPlugin::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  return Guarded([&] { return m_pOwner->GetClassID(clsid); });
}

HRESULT CPluginBase::XKestrumPlugin::GetModuleName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  // The out-pointer is already null, so an exception leaves no stale value in it. On S_OK the
  // caller owns the string and frees it with SysFreeString.
  return Guarded([&] {
    *name = SysAllocStringUtf8(m_pOwner->GetModuleName());
    return *name ? S_OK : E_OUTOFMEMORY;
  });
}

HRESULT CPluginBase::XKestrumPlugin::Detach() {
  return Guarded([&] {
    m_pOwner->DetachSite();
    return S_OK;
  });
}

// --- The automation object ----------------------------------------------------------------------

HRESULT CPluginBase::XPluginDispatch::GetTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

HRESULT CPluginBase::XPluginDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo) *ppTInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT CPluginBase::XPluginDispatch::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

HRESULT CPluginBase::XPluginDispatch::Invoke(DISPID dispIdMember, REFIID, LCID, WORD,
                                             DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                             EXCEPINFO*, UINT*) {
  if (pDispParams && pDispParams->cArgs > 0 && !pDispParams->rgvarg) return E_INVALIDARG;
  return Guarded([&] {
    // none serves as the argument when the caller passed no arguments, and local takes the result
    // when the caller wants none, so OnInvoke gets two usable references either way. With three
    // arguments, the first is rgvarg[2].
    CVariantHolder none;
    CVariantHolder local;
    // Arguments arrive last first: the first argument is the last element.
    VARIANT& arg = (pDispParams && pDispParams->cArgs > 0)
                       ? pDispParams->rgvarg[pDispParams->cArgs - 1]
                       : none.v;
    VARIANT& result = pVarResult ? *pVarResult : local.v;
    // Old content is freed before OnInvoke fills the result, so the caller must pass an
    // initialised variant. If clearing fails, VariantInit marks it empty without freeing anything.
    if (FAILED(VariantClear(&result))) VariantInit(&result);
    m_pOwner->OnInvoke(dispIdMember, arg, result);
    return S_OK;
  });
}
