// Libraries that look like plug-ins but are not whole ones, for the host's error paths.
//
// Built three times: without PV_ALL_EXPORTS it exports only DllGetClassObject; with it, all
// three entry points, but it registers nothing and serves no class; with PV_EXITS_AT_REGISTER as
// well, its DllRegisterServer ends the process at once (status 3), flushing nothing.
#include "platform/com/Unknown.h"

#include <unistd.h>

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
#if defined(PV_EXITS_AT_REGISTER)
  ::_exit(3);
#endif
  return S_OK;
}
#endif
