// The process-wide class registry: one table behind one mutex. Of a factory's methods only
// AddRef runs while the mutex is held (so that a lookup racing a revoke still holds a live
// factory); Release, QueryInterface and CreateInstance run outside it, so a factory may itself
// use the registry.
#include "platform/com/ClassRegistry.h"

#include "platform/com/Bstr.h"

#include <mutex>
#include <vector>

namespace {

// One served class. CoRegisterClassObject refuses a clsid already in the table, so at most one
// entry has a given clsid and a lookup can stop at the first match.
struct Registration {
  CLSID clsid;
  IUnknown* factory;  // one reference, held until revoked
  DWORD cookie;
};

// The names of a served class, at most one record per clsid. progId is never empty and, ignoring
// ASCII case, belongs to one class; the lookups below rely on both.
struct ClassName {
  CLSID clsid;
  std::u16string progId;
  std::u16string userType;
  bool insertable;
};

// The mutex guards the three members after it. It is not recursive, so a factory method that came
// back into the registry while it was held would deadlock.
struct Registry {
  std::mutex mutex;
  std::vector<Registration> entries;
  std::vector<ClassName> names;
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
  // This becomes the table's own reference; it is given back below if the class turns out to be
  // served already.
  factory->AddRef();
  Registry& registry = TheRegistry();
  {
    std::lock_guard lock(registry.mutex);
    bool served = false;
    for (const Registration& r : registry.entries) served = served || r.clsid == clsid;
    if (!served) {
      // After 0xFFFFFFFF is given out the counter wraps to 0; the next registration reads 0, drops
      // it, takes 1 and leaves 2.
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
        // The names go first, because the comparison reads the clsid through it, which the erase
        // below invalidates.
        std::erase_if(registry.names, [&](const ClassName& n) { return n.clsid == it->clsid; });
        registry.entries.erase(it);
        break;
      }
    }
  }
  if (!factory) return E_INVALIDARG;
  // The table's reference passed to the local pointer, so this may destroy the factory, now with
  // the mutex free.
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
  // riid is asked of the factory itself; the caller's reference comes from this query, and the
  // lookup's own is dropped next.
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
  // Covers a factory whose query reports success yet hands back no pointer.
  if (!factory) return E_NOINTERFACE;
  hr = factory->CreateInstance(outer, riid, ppv);
  factory->Release();
  return hr;
}

namespace {

std::u16string TextOf(LPCOLESTR text) {
  return text ? std::u16string(text) : std::u16string();
}

// ProgIDs are ASCII names; they compare as the registry compares its keys, ignoring case.
bool SameProgId(const std::u16string& a, const std::u16string& b) {
  // Equal lengths also keep b[i] in range below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A to Z fold: 'P' (80) becomes 'p' (112), so "PACKAGE" matches "Package", while other
    // letters must match exactly.
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

HRESULT CoRegisterClassName(REFCLSID clsid, LPCOLESTR szProgId, LPCOLESTR szUserType,
                            BOOL bInsertable) {
  const std::u16string progId = TextOf(szProgId);
  if (progId.empty()) return E_INVALIDARG;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  bool served = false;
  // Checked under the same lock as the insertion, so a revoke cannot slip between and leave names
  // without a class.
  for (const Registration& r : registry.entries) served = served || r.clsid == clsid;
  if (!served) return REGDB_E_CLASSNOTREG;
  // Runs before the old names are erased, so a refusal leaves them intact. The class's own record
  // is skipped, letting it keep its ProgID or change only the case.
  for (const ClassName& n : registry.names)
    if (n.clsid != clsid && SameProgId(n.progId, progId)) return E_ACCESSDENIED;
  // A renamed class moves to the end of the list, and so of CoGetInsertableClasses.
  std::erase_if(registry.names, [&](const ClassName& n) { return n.clsid == clsid; });
  registry.names.push_back({clsid, progId, TextOf(szUserType), bInsertable != FALSE});
  return S_OK;
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid) {
  if (!lpclsid) return E_POINTER;
  *lpclsid = GUID_NULL;
  // A null ProgID becomes empty text, which no record holds, so it ends in CO_E_CLASSSTRING.
  const std::u16string progId = TextOf(lpszProgID);
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  for (const ClassName& n : registry.names) {
    if (SameProgId(n.progId, progId)) {
      *lpclsid = n.clsid;
      return S_OK;
    }
  }
  return CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, BSTR* lplpszProgID) {
  if (!lplpszProgID) return E_POINTER;
  *lplpszProgID = nullptr;
  std::u16string progId;
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (const ClassName& n : registry.names)
      if (n.clsid == clsid) progId = n.progId;
  }
  // Stored ProgIDs are never empty, so empty here means no record was found.
  if (progId.empty()) return REGDB_E_CLASSNOTREG;
  *lplpszProgID = SysAllocStringLen(progId.data(), static_cast<UINT>(progId.size()));
  return *lplpszProgID ? S_OK : E_OUTOFMEMORY;
}

std::vector<CInsertableClass> CoGetInsertableClasses() {
  std::vector<CInsertableClass> classes;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  for (const ClassName& n : registry.names)
    if (n.insertable) classes.push_back({n.clsid, n.userType, n.progId});
  return classes;
}
