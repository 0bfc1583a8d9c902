// The host's resource module the plug-in is given becomes the window layer's source, and letting
// go of it takes it back only from where the plug-in put it.
#include "platform/ui/resources/ResourceSource.h"
#include "plugin/Parlavox.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Handles are only compared here, never followed.
HRESMODULE Handle(std::uintptr_t n) {
  return reinterpret_cast<HRESMODULE>(n);
}

TEST(ResourceHandleTest, GivenModuleServesTheWindowLayerUntilThePluginLetsGo) {
  AfxSetResourceHandle(nullptr);
  SetResourceModule(Handle(0x7000));
  EXPECT_EQ(AfxGetResourceHandle(), Handle(0x7000));
  SetResourceModule(nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), nullptr);

  // Someone else made another module the source meanwhile: letting go leaves theirs.
  SetResourceModule(Handle(0x7000));
  AfxSetResourceHandle(Handle(0x8000));
  SetResourceModule(nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), Handle(0x8000));
  AfxSetResourceHandle(nullptr);
}

}  // namespace
