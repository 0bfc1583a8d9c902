// The discussion window's input and what a send hands the host: the user signed in as 88, the
// message files' folder the host makes for the user, a picture file, and readers of the items
// the host took.
#pragma once

#include "platform/com/VariantBytes.h"
#include "plugin/HostDataFolder.h"
#include "tests/plugin/DiscussMessagesFixture.h"
#include "tests/plugin/PreviewPicture.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <span>
#include <string>

namespace pvtest {

class DiscussSendTest : public DiscussMessagesTest {
 protected:
  void SetUp() override {
    DiscussMessagesTest::SetUp();
    ASSERT_EQ(Kestrum()->OnSetUser(88), S_OK);
    std::filesystem::create_directories(FilesFolder());
    m_pDlg = Open();
    ASSERT_NE(m_pDlg, nullptr);
    m_services.NameWindow(m_pDlg->GetSafeHwnd(), "dlg");
    ASSERT_TRUE(WritePreviewPicture(QString::fromStdString(PicturePath())));
  }
  CDiscussRichEdit& Input() { return m_pDlg->GetInputEditor(); }
  static std::string FilesFolder() { return GetHostDataFolder() + "88/Files"; }
  std::string PicturePath() const { return m_dir.filePath("picture.png").toStdString(); }
  std::string Path(const char* szName) const { return m_dir.filePath(szName).toStdString(); }
  // Replaces the input's content with plain text.
  void Type(const std::string& text) {
    Input().SetSel(0, -1);
    Input().ReplaceSel(text.c_str());
  }
  // The item the host took last (ITEWPluginData, no new reference).
  ITEWPluginData* LastSent() {
    if (m_host.SentItems().empty()) return nullptr;
    ITEWPluginData* pItem = nullptr;
    m_host.SentItems().back()->QueryInterface(IID_ITEWPluginData, reinterpret_cast<void**>(&pItem));
    pItem->Release();
    return pItem;
  }
  static std::string Field(ITEWPluginData* pItem, HRESULT (ITEWPluginData::*get)(VARIANT*)) {
    CVariantHolder v;
    (pItem->*get)(&v.v);
    return v.v.vt == VT_EMPTY ? std::string("(empty)") : VariantKey(v.v);
  }
  static std::string BodyOf(ITEWPluginData* pItem) {
    CVariantHolder v;
    pItem->GetBody(&v.v);
    std::span<const BYTE> bytes;
    VariantBytesView(v.v, &bytes);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::size_t MessageBoxes() const {
    return static_cast<std::size_t>(
        std::count_if(ServiceCalls().begin(), ServiceCalls().end(),
                      [](const std::string& c) { return c.rfind("MessageBox(", 0) == 0; }));
  }
  bool SawBox(const std::string& text) const {
    const std::string line = "MessageBox(dlg, " + text + ", TEW提示, 0x10)";
    return std::find(ServiceCalls().begin(), ServiceCalls().end(), line) != ServiceCalls().end();
  }
  static bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
  }

  CSendAGMsgDlg* m_pDlg = nullptr;
  QTemporaryDir m_dir;
};

}  // namespace pvtest
