#include "platform/ui/resources/ResourceSource.h"

#include <atomic>

namespace {
std::atomic<HRESMODULE> g_hResourceModule{nullptr};
}  // namespace

void AfxSetResourceHandle(HRESMODULE hModule) {
  g_hResourceModule.store(hModule);
}

HRESMODULE AfxGetResourceHandle() {
  return g_hResourceModule.load();
}
