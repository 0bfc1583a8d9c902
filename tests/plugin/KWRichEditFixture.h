// An editor of the discussion window on a real control, shown in a parent window, with the
// host's resources (its context menu and strings), recording services and a stand-in file object
// class registered.
#pragma once

#include "host/HostResources.h"
#include "platform/ui/resources/ResourceSource.h"
#include "platform/ui/kernel/Services.h"
#include "plugin/KWRichEdit.h"
#include "tests/embedding/EditorHost.h"
#include "tests/embedding/FakeFileObject.h"
#include "tests/support/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pvtest {

class KWRichEditTest : public testing::Test {
 protected:
  void SetUp() override {
    m_hBefore = AfxGetResourceHandle();
    AfxSetResourceHandle(m_resources.Handle());
    ASSERT_TRUE(m_fileClass.Registered());
    m_services.NameWindow(Edit().GetSafeHwnd(), "edit");
    Edit().InitOle();
  }
  void TearDown() override { AfxSetResourceHandle(m_hBefore); }

  CDiscussRichEdit& Edit() { return m_host.Edit(); }
  // The shell-open calls the services saw.
  std::vector<std::string> ShellOpens() const {
    std::vector<std::string> opens;
    for (const std::string& call : m_services.Calls())
      if (call.starts_with("ShellOpen(")) opens.push_back(call);
    return opens;
  }
  int CountCalls(const std::string& call) const {
    return static_cast<int>(std::count(m_services.Calls().begin(), m_services.Calls().end(), call));
  }

  CHostResources m_resources{FindResourceFolder()};
  HRESMODULE m_hBefore = nullptr;
  CRecordingUiServices m_services;
  CUiServicesScope m_scope{&m_services};
  CFakeFileObjectClass m_fileClass;
  CEditorHost<CDiscussRichEdit> m_host;
};

}  // namespace pvtest
