// The library's exports, the only names it makes visible: the host finds them with dlsym.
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
