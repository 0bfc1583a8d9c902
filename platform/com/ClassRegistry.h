// The process-wide class registry: a host or plug-in registers the class factories it serves,
// and anyone in the process creates objects of those classes by class id.
#pragma once

#include "platform/com/Unknown.h"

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
