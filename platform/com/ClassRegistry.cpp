// The process-wide class registry: one table behind one mutex. Of a factory's methods only
// AddRef runs while the mutex is held (so that a lookup racing a revoke still holds a live
// factory); Release, QueryInterface and CreateInstance run outside it, so a factory may itself
// use the registry.
#include "platform/com/ClassRegistry.h"

#include <mutex>
#include <vector>

namespace {

struct Registration {
  CLSID clsid;
  IUnknown* factory;  // one reference, held until revoked
  DWORD cookie;
};

struct Registry {
  std::mutex mutex;
  std::vector<Registration> entries;
  DWORD nextCookie = 1;
};

Registry& TheRegistry() {
  // Never destroyed: objects may revoke their classes while the process winds down.
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD /*clsctx*/, DWORD /*flags*/,
                              DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!factory) return E_INVALIDARG;
  factory->AddRef();
  Registry& registry = TheRegistry();
  {
    std::lock_guard lock(registry.mutex);
    bool served = false;
    for (const Registration& r : registry.entries) served = served || r.clsid == clsid;
    if (!served) {
      DWORD given = registry.nextCookie++;
      if (given == 0) given = registry.nextCookie++;  // 0 is never a cookie, even after wrapping
      registry.entries.push_back({clsid, factory, given});
      *cookie = given;
      return S_OK;
    }
  }
  factory->Release();
  return E_ACCESSDENIED;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  Registry& registry = TheRegistry();
  IUnknown* factory = nullptr;
  {
    std::lock_guard lock(registry.mutex);
    for (auto it = registry.entries.begin(); it != registry.entries.end(); ++it) {
      if (it->cookie == cookie) {
        factory = it->factory;
        registry.entries.erase(it);
        break;
      }
    }
  }
  if (!factory) return E_INVALIDARG;
  factory->Release();
  return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD /*clsctx*/, void* /*reserved*/, REFIID riid,
                         void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  Registry& registry = TheRegistry();
  IUnknown* factory = nullptr;
  {
    std::lock_guard lock(registry.mutex);
    for (const Registration& r : registry.entries) {
      if (r.clsid == clsid) {
        factory = r.factory;
        factory->AddRef();  // keeps it alive should it be revoked during the query below
        break;
      }
    }
  }
  if (!factory) return REGDB_E_CLASSNOTREG;
  const HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, clsctx, nullptr, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  if (!factory) return E_NOINTERFACE;
  hr = factory->CreateInstance(outer, riid, ppv);
  factory->Release();
  return hr;
}
