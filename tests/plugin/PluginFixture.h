// A plug-in object and the recording host it is attached to. The host is built first and goes
// last, and checks when it goes that the plug-in released every reference it took. The host's
// resource bundle is the window layer's resource module meanwhile, so that the discussion
// windows the plug-in makes come from the host's template.
#pragma once

#include "common/TEWPluginData.h"
#include "host/HostResources.h"
#include "platform/richedit/RichEditCtrl.h"
#include "platform/ui/resources/ResourceSource.h"
#include "plugin/TEWPlugin.h"
#include "tests/support/FakeHost.h"

#include <gtest/gtest.h>

namespace pvtest {

// A new data item with one reference, the caller's.
inline ITEWPluginData* NewDataItem() {
  return (new CTEWPluginData)->GetPluginDataInterface();
}
// A sink of the plug-in following the item, as the record keeps them.
inline SinkPtr<CDoneEvent> FollowingSink(CTEWPlugin* pPlugin, ITEWPluginData* pItem) {
  SinkPtr<CDoneEvent> pSink(new CDoneEvent(pPlugin));
  EXPECT_TRUE(pSink->Advise(pItem));
  return pSink;
}
// The item's reference count now.
inline ULONG RefsOf(IUnknown* pObject) {
  pObject->AddRef();
  return pObject->Release();
}

class PluginFixture : public testing::Test {
 protected:
  PluginFixture() {
    AfxInitRichEdit();
    m_hResourcesBefore = AfxGetResourceHandle();
    AfxSetResourceHandle(m_resources.Handle());
  }
  ~PluginFixture() override { AfxSetResourceHandle(m_hResourcesBefore); }

  void TearDown() override {
    if (m_pPlugin) DestroyPlugin();
  }

  IKestrumPlugin* Kestrum() {
    return static_cast<IKestrumPlugin*>(m_pPlugin->GetInterface(IID_IKestrumPlugin));
  }
  void Attach() { ASSERT_EQ(Kestrum()->Attach(m_host.Site()), S_OK); }
  // Detaches the plug-in and lets go of the test's reference: the object goes.
  void DestroyPlugin() {
    Kestrum()->Detach();
    m_pPlugin->ExternalRelease();
    m_pPlugin = nullptr;
  }

  CHostResources m_resources{FindResourceFolder()};
  HRESMODULE m_hResourcesBefore = nullptr;
  pvtest::FakeHost m_host;
  CTEWPlugin* m_pPlugin = new CTEWPlugin;
};

}  // namespace pvtest
