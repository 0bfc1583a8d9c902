#include "plugin/TEWPluginFactory_p.h"

#include "kestrum/PluginRegistration.h"
#include "platform/com/Assert.h"
#include "platform/com/ClassRegistry.h"
#include "plugin/DiscussTrace_p.h"
#include "plugin/Parlavox.h"
#include "plugin/Registration.h"
#include "plugin/TEWPlugin.h"

#include <new>

HRESULT CTEWPluginFactory::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG CTEWPluginFactory::AddRef() {
  return ++m_nRef;
}

ULONG CTEWPluginFactory::Release() {
  // Never below the count the static instance holds on itself: a release below it has no
  // reference behind it, which checks catch where they are on.
  ULONG nRef = m_nRef.load();
  while (nRef > 1 && !m_nRef.compare_exchange_weak(nRef, nRef - 1)) {
  }
  PV_ASSERT(nRef > 1 && "Release without a reference");
  return nRef > 1 ? nRef - 1 : 1;
}

HRESULT CTEWPluginFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
  DISCUSS_TRACE("CTEWPluginFactory::CreateInstance");
  if (!ppv) DISCUSS_RETURN(E_POINTER);
  *ppv = nullptr;
  if (outer) DISCUSS_RETURN(CLASS_E_NOAGGREGATION);
  CTEWPlugin* pPlugin = new (std::nothrow) CTEWPlugin;
  if (!pPlugin) DISCUSS_RETURN(E_OUTOFMEMORY);
  // The maker's reference goes once the caller holds its own (or the object goes, on failure).
  const HRESULT hr = pPlugin->ExternalQueryInterface(riid, ppv);
  pPlugin->ExternalRelease();
  DISCUSS_RETURN(hr);
}

HRESULT CTEWPluginFactory::LockServer(BOOL lock) {
  DISCUSS_TRACE("CTEWPluginFactory::LockServer");
  CModuleCount& count = GetModuleCount();
  if (lock) {
    ++m_nServerLocks;
    count.Lock();
    DISCUSS_RETURN(S_OK);
  }
  LONG nLocks = m_nServerLocks.load();
  // One lock is claimed here before the module count is touched. If two unlocks race for a single
  // lock, one moves 1 to 0 and the other reloads 0 and gets E_UNEXPECTED.
  do {
    if (nLocks <= 0) DISCUSS_RETURN(E_UNEXPECTED);
  } while (!m_nServerLocks.compare_exchange_weak(nLocks, nLocks - 1));
  count.Unlock();
  DISCUSS_RETURN(S_OK);
}

const CLSID& CTEWPluginFactory::GetClassId() const {
  return CLSID_TEWPlugin;
}

HRESULT CTEWPluginFactory::Register() {
  DISCUSS_TRACE("CTEWPluginFactory::Register");
  // A second registration would overwrite the cookie, the only handle by which Revoke can withdraw
  // the first.
  if (m_bRegistered) DISCUSS_RETURN(S_OK);
  const HRESULT hr = CoRegisterClassObject(CLSID_TEWPlugin, static_cast<IClassFactory*>(this),
                                           CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_dwCookie);
  m_bRegistered = SUCCEEDED(hr);
  DISCUSS_RETURN(hr);
}

void CTEWPluginFactory::Revoke() {
  DISCUSS_TRACE("CTEWPluginFactory::Revoke");
  if (!m_bRegistered) return;
  CoRevokeClassObject(m_dwCookie);
  m_bRegistered = false;
}

BOOL CTEWPluginFactory::UpdateRegistry() {
  DISCUSS_TRACE("CTEWPluginFactory::UpdateRegistry");
  const std::string libraryPath = GetOwnLibraryPath();
  if (libraryPath.empty()) DISCUSS_RETURN(FALSE);
  DISCUSS_RETURN(WriteRegistrationFile(KestrumRegistrationFolder(), CLSID_TEWPlugin,
                                       kTEWPluginProgId, libraryPath)
                     ? TRUE
                     : FALSE);
}
