// Composing and sending: the limits a message is checked against, the item a send hands the
// host (its summary, body and file), the input's state afterwards, the message file's way, the
// host's failure codes, and a stored message copied back into the input.
#include "tests/embedding/FakeFileObject.h"
#include "tests/plugin/DiscussSendFixture.h"
#include "tests/plugin/ZipFaults.h"

#include <gtest/gtest.h>
#include <QTest>

#include <fstream>
#include <string>

namespace {

using pvtest::BreakNextZippedFile;
using pvtest::CFakeFileObjectClass;
using pvtest::CTestVariant;
using pvtest::DiscussSendTest;

constexpr char kTooManyObjects[] = "插入对象超过最大限制数目50！";
constexpr char kTooManyBytes[] = "附件大小超过最大限制10M！";

class SendTest : public DiscussSendTest {
 protected:
  void SetUp() override {
    DiscussSendTest::SetUp();
    m_fileClass.Settings().bSizeFromDisk = true;
    m_overlay.strings[1364] = "空消息";
    m_overlay.strings[1365] = "消息太长";
    m_overlay.strings[1366] = "[附件]";
    m_overlay.strings[1355] = "发送失败";
  }
  // A file of exactly nBytes (sparse) attached as a file object.
  void Attach(const char* szName, off_t nBytes) {
    const std::string path = Path(szName);
    { std::ofstream(path).close(); }
    ASSERT_EQ(::truncate(path.c_str(), nBytes), 0);
    Input().InsertFileObject(path.c_str());
  }
  std::size_t SizesAsked() const {
    return static_cast<std::size_t>(
        std::count(m_fileClass.Calls().begin(), m_fileClass.Calls().end(), "GetFileSize()"));
  }
  // The RTF the input streams out now.
  std::string InputRtf() {
    std::string rtf;
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&rtf), 0,
                  [](DWORD_PTR c, BYTE* b, LONG cb, LONG* pcb) -> DWORD {
                    reinterpret_cast<std::string*>(c)->append(reinterpret_cast<char*>(b), cb);
                    *pcb = cb;
                    return 0;
                  }};
    Input().StreamOut(SF_RTF, es);
    return rtf;
  }
  CFakeFileObjectClass m_fileClass;
};

TEST_F(SendTest, FiftyObjectsPassAndTheFiftyFirstIsRefusedBeforeAnySizeIsAsked) {
  for (int i = 0; i < 50; ++i) Attach("small.txt", 10);
  m_fileClass.ClearCalls();
  EXPECT_EQ(m_pDlg->JudgeOverMaxFileSize(), 1);
  EXPECT_EQ(SizesAsked(), 50u);
  Input().InsertFromFile(PicturePath().c_str());
  m_fileClass.ClearCalls();
  m_services.ClearCalls();
  EXPECT_EQ(m_pDlg->JudgeOverMaxFileSize(), 0);
  EXPECT_EQ(SizesAsked(), 0u);
  EXPECT_TRUE(SawBox(kTooManyObjects));
}

TEST_F(SendTest, AttachmentsUpToTenMebibytesPassAndOneByteMoreIsRefused) {
  Attach("a.bin", 5242880);
  Input().InsertFromFile(PicturePath().c_str());  // a picture adds nothing
  Attach("b.bin", 5242880);
  Attach("empty.bin", 0);
  EXPECT_EQ(m_pDlg->JudgeOverMaxFileSize(), 1);
  Attach("c.bin", 1);
  m_services.ClearCalls();
  EXPECT_EQ(m_pDlg->JudgeOverMaxFileSize(), 0);
  EXPECT_TRUE(SawBox(kTooManyBytes));
  // Refused: nothing is sent, the input keeps its objects.
  m_pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(m_host.SentItems().empty());
}

TEST_F(SendTest, AMessageWithoutObjectsCarriesItsRichTextAndTheInputIsReadyAgain) {
  Type(" \r\n  hello world  \r\n");
  Input().SetBackgroundColor(FALSE, RGB(250, 240, 200));
  const std::string rtf = InputRtf();
  m_pDlg->SendMessage(WM_COMMAND, IDOK, 0);

  ITEWPluginData* pItem = LastSent();
  ASSERT_NE(pItem, nullptr);
  EXPECT_EQ(Field(pItem, &ITEWPluginData::GetText), "hello world");
  EXPECT_EQ(Field(pItem, &ITEWPluginData::GetTarget), pvtest::kWindowDiscuss);
  EXPECT_EQ(Field(pItem, &ITEWPluginData::GetSender), "88.0.1");
  EXPECT_EQ(Field(pItem, &ITEWPluginData::GetExtraIds), "0.0.1.0");
  EXPECT_EQ(Field(pItem, &ITEWPluginData::GetFiles), "(empty)");
  EXPECT_EQ(BodyOf(pItem), std::string("\x01") + rtf + std::string(1, '\0'));
  EXPECT_EQ(m_pDlg->GetTempFile(), "");

  EXPECT_EQ(Input().GetTextLength(), 0);
  EXPECT_FALSE(Input().GetTextEdit()->isReadOnly());
  EXPECT_TRUE(Input().GetTextEdit()->hasFocus() || !m_pDlg->IsWindowVisible());
  EXPECT_EQ(Input().SetBackgroundColor(FALSE, 0), RGB(250, 240, 200));
}

TEST_F(SendTest, TheSummaryIsCutToWholeCharactersWithin128Bytes) {
  std::string text;
  for (int i = 0; i < 67; ++i) text += "讨";  // 201 bytes
  Type(text);
  m_pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  ASSERT_NE(LastSent(), nullptr);
  EXPECT_EQ(Field(LastSent(), &ITEWPluginData::GetText), text.substr(0, 126));
}

TEST_F(SendTest, AWhiteSpaceMessageIsRefusedUnlessItHoldsAnObject) {
  Type("  \r\n ");
  m_pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(m_host.SentItems().empty());
  EXPECT_TRUE(SawBox("空消息"));

  Input().SetSel(-1, -1);
  Input().InsertFromFile(PicturePath().c_str());
  m_pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  ITEWPluginData* pItem = LastSent();
  ASSERT_NE(pItem, nullptr);
  EXPECT_EQ(Field(pItem, &ITEWPluginData::GetText), "[附件]");
  // The body is the flag and an empty text; the content travels in the file.
  EXPECT_EQ(BodyOf(pItem), std::string("\x01\x00", 2));
  const std::string file = Field(pItem, &ITEWPluginData::GetFiles);
  EXPECT_EQ(file, m_pDlg->GetTempFile());
  EXPECT_EQ(file.rfind(FilesFolder() + "/{", 0), 0u) << file;
  EXPECT_EQ(file.substr(file.size() - 4), ".zip");
  EXPECT_TRUE(Exists(file));
  EXPECT_EQ(Input().GetTextLength(), 0);

  // Done, whatever the code: the file goes.
  ControlOf(pItem)->FireDone(0, VARIANT{});
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(m_pDlg->GetTempFile(), "");
}

TEST_F(SendTest, RichTextOf10239BytesIsSentAnd10240IsRefused) {
  auto TypeRtfOf = [&](std::size_t nWanted) {
    std::size_t n = nWanted / 2;
    for (int i = 0; i < 20; ++i) {
      Type(std::string(n, 'a'));
      const std::size_t nHave = InputRtf().size();
      if (nHave == nWanted) return true;
      n = n + nWanted - nHave;
    }
    return false;
  };
  ASSERT_TRUE(TypeRtfOf(10239));
  m_pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  ASSERT_EQ(m_host.SentItems().size(), 1u);
  EXPECT_EQ(BodyOf(LastSent()).size(), 10241u);

  ASSERT_TRUE(TypeRtfOf(10240));
  m_services.ClearCalls();
  m_pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(m_host.SentItems().size(), 1u);
  EXPECT_TRUE(SawBox("消息太长"));
  EXPECT_GT(Input().GetTextLength(), 0);
}

TEST_F(SendTest, AMessageWhoseFileCannotBeWrittenStaysInTheEditor) {
  std::filesystem::remove_all(FilesFolder());
  Type("with a picture ");
  Input().InsertFromFile(PicturePath().c_str());
  m_pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(m_host.SentItems().empty());
  EXPECT_TRUE(SawBox("消息文件无法写入，消息未发送！"));
  EXPECT_EQ(MessageBoxes(), 1u);
  EXPECT_NE(Input().GetPlainText().find("with a picture"), std::string::npos);
  EXPECT_EQ(m_services.WaitCursorDepth(), 0);
}

// Zipped, the message file is opened once more to check it before it travels: a file that cannot
// be opened then is a file that cannot be sent.
TEST_F(SendTest, AMessageWhoseFileCannotBeReadBackStaysInTheEditor) {
  Type("with a picture ");
  Input().InsertFromFile(PicturePath().c_str());
  BreakNextZippedFile();
  m_pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(m_host.SentItems().empty());
  EXPECT_TRUE(SawBox("消息文件无法写入，消息未发送！"));
  EXPECT_EQ(MessageBoxes(), 1u);
  EXPECT_NE(Input().GetPlainText().find("with a picture"), std::string::npos);
  EXPECT_EQ(ComPtr<IRichEditOle>::Adopt(Input().GetIRichEditOle())->GetObjectCount(), 1);
  EXPECT_EQ(m_pDlg->GetTempFile(), "");
  EXPECT_TRUE(std::filesystem::is_empty(FilesFolder()));
  EXPECT_EQ(m_services.WaitCursorDepth(), 0);
}

TEST_F(SendTest, AnItemTheHostDoesNotTakeLeavesNoFileAndKeepsTheMessage) {
  Type("refused ");
  Input().InsertFromFile(PicturePath().c_str());
  m_host.SetResult("SendData", E_FAIL);
  m_pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  m_host.SetResult("SendData", S_OK);
  EXPECT_TRUE(SawBox("发送失败"));
  EXPECT_EQ(m_pDlg->GetTempFile(), "");
  EXPECT_TRUE(std::filesystem::is_empty(FilesFolder()));
  EXPECT_NE(Input().GetPlainText().find("refused"), std::string::npos);
  EXPECT_FALSE(Input().GetTextEdit()->isReadOnly());
}

TEST_F(SendTest, EachFailureCodeShowsItsString) {
  const std::pair<int32_t, const char*> cases[] = {
      {-2, "e1921"}, {-3, "e1922"},    {-4, "e1923"},    {-5, "e1924"},   {-6, "e1925"},
      {-7, "e1926"}, {-1000, "e1933"}, {-1, "发送失败"}, {7, "发送失败"},
  };
  for (UINT id : {1921u, 1922u, 1923u, 1924u, 1925u, 1926u, 1933u})
    m_overlay.strings[id] = "e" + std::to_string(id);
  Type("x");
  m_pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  ITEWPluginData* pItem = LastSent();
  ASSERT_NE(pItem, nullptr);
  for (const auto& [nCode, szText] : cases) {
    SCOPED_TRACE(nCode);
    m_services.ClearCalls();
    ControlOf(pItem)->FireDone(nCode, VARIANT{});
    EXPECT_TRUE(SawBox(szText));
    EXPECT_EQ(MessageBoxes(), 1u);
  }
  m_services.ClearCalls();
  ControlOf(pItem)->FireDone(0, VARIANT{});
  EXPECT_EQ(MessageBoxes(), 0u);
}

TEST_F(SendTest, TheKeysAndTheButtonSend) {
  QWidget* pEdit = Input().GetTextEdit();
  Type("one");
  QTest::keyClick(pEdit, Qt::Key_Return, Qt::ControlModifier);
  Type("two");
  QTest::keyClick(pEdit, Qt::Key_S, Qt::AltModifier);
  Type("three");
  QTest::mouseClick(static_cast<QWidget*>(m_pDlg->GetDlgItem(IDOK)->GetSafeHwnd()), Qt::LeftButton);
  QApplication::processEvents();
  std::vector<std::string> texts;
  for (IUnknown* pSent : m_host.SentItems()) {
    ITEWPluginData* pItem = nullptr;
    pSent->QueryInterface(IID_ITEWPluginData, reinterpret_cast<void**>(&pItem));
    texts.push_back(Field(pItem, &ITEWPluginData::GetText));
    pItem->Release();
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(SendTest, AStoredMessageGoesIntoTheInputInTheTypingFormat) {
  ITEWPluginData* pStored = MakeIncoming("{\\b stored words}");
  const int32_t nKey = m_host.Store().AddStoredItem(reinterpret_cast<IUnknown*>(pStored),
                                                    pvtest::kWindowDiscussGuid);
  Type("before ");
  Input().SetSel(-1, -1);
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_ITALIC;
  cf.dwEffects = CFE_ITALIC;
  Input().SetSelectionCharFormat(cf);
  CTestVariant key(nKey);
  m_pDlg->InsertStoredMsg(&key.Get());
  const std::string text = Input().GetPlainText();
  const long nAt = static_cast<long>(text.find("stored words"));
  ASSERT_NE(nAt, static_cast<long>(std::string::npos)) << text;
  Input().SetSel(nAt, nAt + 12);
  CHARFORMAT got{};
  got.cbSize = sizeof got;
  Input().GetSelectionCharFormat(got);
  EXPECT_TRUE((got.dwMask & CFM_ITALIC) && (got.dwEffects & CFE_ITALIC));
  pStored->Release();
}

// The plug-in finds the message files where the host keeps the user's data.
TEST(HostDataFolderTest, FollowsTheDataHomeRuleOfTheHost) {
  const std::string savedData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", "/home/u", 1);
  ::setenv("XDG_DATA_HOME", "/data//", 1);
  EXPECT_EQ(GetHostDataFolder(), "/data/tewhost/");
  ::setenv("XDG_DATA_HOME", "relative", 1);
  EXPECT_EQ(GetHostDataFolder(), "/home/u/.local/share/tewhost/");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(GetHostDataFolder(), "/home/u/.local/share/tewhost/");
  ::setenv("HOME", "", 1);
  EXPECT_EQ(GetHostDataFolder(), "");
  ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  ::setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
