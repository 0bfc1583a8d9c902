// The process-wide class registry: a host or plug-in registers the class factories it serves,
// and anyone in the process creates objects of those classes by class id.
#pragma once

#include "platform/com/Unknown.h"

#include <string>
#include <vector>

// Files a class factory under a class id; the registry holds a reference until the cookie is
// revoked. A second registration of a class id that is already served is refused with
// E_ACCESSDENIED, so that one module cannot take over another's class.
PV_COM_API HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD clsctx,
                                         DWORD flags, DWORD* cookie);
// E_INVALIDARG for a cookie that is not registered (revoked twice, or never given).
PV_COM_API HRESULT CoRevokeClassObject(DWORD cookie);
// REGDB_E_CLASSNOTREG when nobody serves the class.
PV_COM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, void* reserved, REFIID riid,
                                    void** ppv);
PV_COM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid,
                                    void** ppv);

// ---- the names of a class
// ------------------------------------------------------------------------ A served class may be
// filed under a ProgID (the name documents store it by, such as "Package"), with the name users see
// and whether users may insert it into a document. A second call for the class replaces its names;
// a ProgID (compared without regard to ASCII case) names one class only: E_ACCESSDENIED when
// another class has it. REGDB_E_CLASSNOTREG when nobody serves the class; E_INVALIDARG for an empty
// ProgID. Revoking the class drops its names.
PV_COM_API HRESULT CoRegisterClassName(REFCLSID clsid, LPCOLESTR szProgId, LPCOLESTR szUserType,
                                       BOOL bInsertable);
// CO_E_CLASSSTRING for a ProgID nobody has.
PV_COM_API HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid);
// The ProgID as a BSTR the caller frees; REGDB_E_CLASSNOTREG when the class has none.
PV_COM_API HRESULT ProgIDFromCLSID(REFCLSID clsid, BSTR* lplpszProgID);

struct CInsertableClass {
  CLSID clsid;
  std::u16string szUserType;
  std::u16string szProgId;
};
// The classes users may insert, in the order they were named.
PV_COM_API std::vector<CInsertableClass> CoGetInsertableClasses();
