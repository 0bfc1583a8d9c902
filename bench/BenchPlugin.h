// The plug-in as the benchmarks of its windows drive it: made and attached to a fake host that
// serves the host's resources, after the benchmark has put into the host what it needs.
#pragma once

#include "host/HostResources.h"
#include "platform/richedit/RichEditCtrl.h"
#include "plugin/TEWPlugin.h"
#include "tests/support/FakeHost.h"

namespace pvbench {

struct CBenchPlugin {
  CHostResources resources{FindResourceFolder()};
  pvtest::FakeHost host;
  CTEWPlugin* pPlugin = nullptr;  // lives with the process, as its windows do

  CBenchPlugin() {
    AfxInitRichEdit();
    host.Status().selfStatus.hResourceModule = resources.Handle();
  }
  // Makes the plug-in and attaches and initialises it on the host as it stands now.
  IKestrumPlugin* Attach() {
    pPlugin = new CTEWPlugin;
    auto* pKestrum = static_cast<IKestrumPlugin*>(pPlugin->GetInterface(IID_IKestrumPlugin));
    pKestrum->Attach(host.Site());
    pKestrum->Initialize();
    return pKestrum;
  }
};

}  // namespace pvbench
