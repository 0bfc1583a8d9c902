// Libraries that look like plug-ins but are not whole ones, for the host's error paths.
//
// Built twice: without PV_ALL_EXPORTS it exports only DllGetClassObject; with it, all three
// entry points, but it registers nothing and serves no class.
#include "platform/com/Unknown.h"

#define BROKEN_EXPORT extern "C" __attribute__((visibility("default")))

BROKEN_EXPORT HRESULT DllGetClassObject(REFCLSID, REFIID, void** ppv) {
  if (ppv) *ppv = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

#if defined(PV_ALL_EXPORTS)
BROKEN_EXPORT HRESULT DllCanUnloadNow() {
  return S_OK;
}
BROKEN_EXPORT HRESULT DllRegisterServer() {
  return S_OK;
}
#endif
