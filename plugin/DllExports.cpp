// The library's exports, the only names it makes visible: the host finds them with dlsym.
// Where the system first ran, each export first switched to the module's own framework state;
// this platform's framework keeps no per-module state, so they go straight to the module.
#include "plugin/MsgPad.h"
#include "plugin/Parlavox.h"

#define PARLAVOX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The module's pad is made while the library loads (it sets the module's locale and takes the
// screen context), before anything of the module asks for it. Naming it here keeps its object in
// the library, which the linker would otherwise leave out of the plug-in's code as unused.
[[gnu::used]] CMsgPad& (*const g_pfnModulePad)() = &GetMsgPad;
}  // namespace

PARLAVOX_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  return ParlavoxGetClassObject(rclsid, riid, ppv);
}

PARLAVOX_EXPORT HRESULT DllCanUnloadNow() {
  return ParlavoxCanUnloadNow();
}

PARLAVOX_EXPORT HRESULT DllRegisterServer() {
  return ParlavoxRegisterServer();
}
