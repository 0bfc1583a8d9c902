// The library's exports, the only names it makes visible: the host finds them with dlsym.
// Where the system first ran, each export first switched to the module's own framework state;
// this platform's framework keeps no per-module state, so they go straight to the module.
#include "plugin/Parlavox.h"

#define PARLAVOX_EXPORT extern "C" __attribute__((visibility("default")))

PARLAVOX_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return ParlavoxGetClassObject(rclsid, riid, ppv);
}

PARLAVOX_EXPORT HRESULT DllCanUnloadNow() {
  return ParlavoxCanUnloadNow();
}

PARLAVOX_EXPORT HRESULT DllRegisterServer() {
  return ParlavoxRegisterServer();
}
