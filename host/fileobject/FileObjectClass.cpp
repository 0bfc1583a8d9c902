#include "host/fileobject/FileObjectClass.h"

#include "host/fileobject/FileObject.h"
#include "platform/com/ClassRegistry.h"

#include <new>

namespace {

// One static factory: references are counted for the callers' sake but never destroy it.
class CFileObjectFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    CFileObject* pObject = new (std::nothrow) CFileObject;
    if (pObject == nullptr) return E_OUTOFMEMORY;
    // The maker's reference goes once the caller holds its own (or the object goes, on failure).
    const HRESULT hr = pObject->ExternalQueryInterface(riid, ppv);
    pObject->ExternalRelease();
    return hr;
  }
  // The host's own class: the host executable is never unloaded, so there is nothing to lock.
  HRESULT LockServer(BOOL /*lock*/) override { return S_OK; }
};

CFileObjectFactory g_factory;
DWORD g_dwCookie = 0;
bool g_bRegistered = false;

}  // namespace

IClassFactory* GetFileObjectFactory() {
  return &g_factory;
}

HRESULT RegisterFileObjectClass() {
  if (g_bRegistered) return S_OK;
  HRESULT hr = CoRegisterClassObject(CLSID_FileObject, &g_factory, CLSCTX_INPROC_SERVER,
                                     REGCLS_MULTIPLEUSE, &g_dwCookie);
  if (FAILED(hr)) return hr;
  // Users make file objects from files, never empty ones: the class is not offered for insertion.
  hr = CoRegisterClassName(CLSID_FileObject, kFileObjectProgId, kFileObjectTypeName, FALSE);
  if (FAILED(hr)) {
    CoRevokeClassObject(g_dwCookie);
    return hr;
  }
  g_bRegistered = true;
  return S_OK;
}

void RevokeFileObjectClass() {
  if (!g_bRegistered) return;
  CoRevokeClassObject(g_dwCookie);
  g_bRegistered = false;
}
