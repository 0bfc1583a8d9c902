// The discussion window's commands, notifications and keys: the option flag, formatting, inserting
// a file or picture, the format bar's notifications, tooltips, the member list's views, editing
// the members, the history and the keyboard shortcuts.
#include "platform/ui/dialogs/Menu.h"
#include "plugin/colorlis.h"
#include "tests/embedding/FakeFileObject.h"
#include "tests/plugin/DiscussWindowFixture.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <string>

namespace {

using pvtest::CTestVariant;
using pvtest::DiscussWindowTest;
using pvtest::kWindowDiscuss;
using pvtest::kWindowDiscussGuid;
using pvtest::CFakeFileObjectClass;

class CommandTest : public DiscussWindowTest {
 protected:
  void Open(int nOption = 1) {
    m_host.UserInfo().AddDiscussion(kWindowDiscussGuid, "讨论", {88, 89}, nOption);
    m_pDlg = DiscussWindowTest::Open();
    ASSERT_NE(m_pDlg, nullptr);
    m_services.NameWindow(m_pDlg->GetSafeHwnd(), "window");
  }
  void Command(UINT nID) { m_pDlg->SendMessage(WM_COMMAND, nID, 0); }
  int CountCalls(const std::string& prefix) const {
    return static_cast<int>(
        std::count_if(m_host.Log().begin(), m_host.Log().end(),
                      [&](const std::string& e) { return e.starts_with(prefix); }));
  }
  UINT ButtonStyle(UINT nID) {
    CFontToolBar& bar = m_pDlg->GetToolBar();
    bar.OnUpdateCmdUI(m_pDlg, TRUE);
    return bar.GetButtonStyle(bar.CommandToIndex(nID));
  }

  CSendAGMsgDlg* m_pDlg = nullptr;
};

// --- The option flag ----------------------------------------------------------------------------

TEST_F(CommandTest, OptionTogglesZeroOneZeroWithTheCheckMark) {
  Open(0);
  EXPECT_EQ(m_pDlg->GetDiscussFlag(), 0);
  EXPECT_TRUE(ButtonStyle(40128) & TBBS_CHECKED);
  m_host.ClearLog();

  Command(40128);
  EXPECT_EQ(m_pDlg->GetDiscussFlag(), 1);
  EXPECT_EQ(m_host.UserInfo().discussions.begin()->second.nOption, 1);
  EXPECT_FALSE(ButtonStyle(40128) & TBBS_CHECKED);
  EXPECT_EQ(CountCalls("HostNotify.NotifyChange(2, "), 1);

  Command(40128);
  EXPECT_EQ(m_pDlg->GetDiscussFlag(), 0);
  EXPECT_EQ(m_host.UserInfo().discussions.begin()->second.nOption, 0);
  EXPECT_TRUE(ButtonStyle(40128) & TBBS_CHECKED);
  EXPECT_EQ(CountCalls("HostNotify.NotifyChange(2, "), 2);
}

TEST_F(CommandTest, ARecordTheHostCannotGiveLeavesTheFlagAndStoresNothing) {
  Open(0);
  m_host.UserInfo().SetResult("GetDiscussInfo", E_FAIL);
  m_host.RemoveModule(GUID_HostNotify);
  m_host.ClearLog();
  Command(40128);
  EXPECT_EQ(m_pDlg->GetDiscussFlag(), 0);
  EXPECT_EQ(CountCalls("HostUserInfo.SetDiscussInfo"), 0);
  EXPECT_EQ(CountCalls("HostNotify.NotifyChange"), 0);
  // The flag timer reads the record again and keeps the flag while the host cannot answer.
  m_pDlg->SendMessage(WM_TIMER, CSendAGMsgDlg::kFlagTimer, 0);
  EXPECT_EQ(m_pDlg->GetDiscussFlag(), 0);
  m_host.RestoreModule(GUID_HostNotify);
}

TEST_F(CommandTest, TheFlagTimerFollowsTheHostsRecord) {
  Open(1);
  m_host.UserInfo().discussions.begin()->second.nOption = 0;
  m_pDlg->SendMessage(WM_TIMER, CSendAGMsgDlg::kFlagTimer, 0);
  EXPECT_EQ(m_pDlg->GetDiscussFlag(), 0);
  EXPECT_TRUE(m_pDlg->GetToolBar().GetButtonStyle(6) & TBBS_CHECKED);
}

// --- Formatting ---------------------------------------------------------------------------------

TEST_F(CommandTest, BoldItalicUnderlineToggleTheSelectionAndShowItsState) {
  Open();
  CDiscussRichEdit& input = m_pDlg->GetInputEditor();
  input.ReplaceSel("some text");
  input.SetSel(0, 4);
  struct Effect {
    UINT nID;
    DWORD dwEffect;
  };
  for (const Effect& e :
       {Effect{32799, CFE_BOLD}, Effect{32800, CFE_ITALIC}, Effect{32802, CFE_UNDERLINE}}) {
    EXPECT_FALSE(ButtonStyle(e.nID) & TBBS_CHECKED) << e.nID;
    Command(e.nID);
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    input.GetSelectionCharFormat(cf);
    EXPECT_TRUE(cf.dwEffects & e.dwEffect) << e.nID;
    EXPECT_TRUE(ButtonStyle(e.nID) & TBBS_CHECKED) << e.nID;
  }
}

TEST_F(CommandTest, AColourCommandColoursTheSelection) {
  Open();
  CDiscussRichEdit& input = m_pDlg->GetInputEditor();
  input.ReplaceSel("red");
  input.SetSel(0, 3);
  Command(32785);
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  input.GetSelectionCharFormat(cf);
  EXPECT_EQ(cf.crTextColor, CColorMenu::GetColor(32785));
}

TEST_F(CommandTest, TheColourButtonShowsTheMenuUnderItself) {
  Open();
  CDiscussRichEdit& input = m_pDlg->GetInputEditor();
  input.ReplaceSel("blue");
  input.SetSel(0, 4);
  CFontToolBar& bar = m_pDlg->GetToolBar();
  CRect rcButton;
  bar.GetItemRect(bar.CommandToIndex(32801), &rcButton);
  bar.ClientToScreen(&rcButton);
  QPoint ptMenu;
  QTimer::singleShot(0, [&] {
    auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (pMenu == nullptr) return;
    ptMenu = pMenu->pos();
    QAction* pItem = MenuItemAction(pMenu, 32786, MF_BYCOMMAND);
    QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pItem).center());
  });
  Command(32801);
  QApplication::processEvents();
  EXPECT_EQ(ptMenu, QPoint(rcButton.left, rcButton.bottom));
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  input.GetSelectionCharFormat(cf);
  EXPECT_EQ(cf.crTextColor, CColorMenu::GetColor(32786));
}

TEST_F(CommandTest, TheFormatBarAppliesAndQueriesTheInputsFormat) {
  Open();
  CDiscussRichEdit& input = m_pDlg->GetInputEditor();
  input.ReplaceSel("text");
  input.SetSel(0, 4);
  NMFORMATBAR record{};
  record.hdr.hwndFrom = m_pDlg->GetToolBar().GetSafeHwnd();
  record.hdr.idFrom = 59392;
  record.hdr.code = FBN_APPLYFORMAT;
  record.cf.cbSize = sizeof(CHARFORMAT);
  record.cf.dwMask = CFM_SIZE;
  record.cf.yHeight = 400;
  EXPECT_EQ(m_pDlg->SendMessage(WM_NOTIFY, 59392, reinterpret_cast<LPARAM>(&record)), 1);
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  input.GetSelectionCharFormat(cf);
  EXPECT_EQ(cf.yHeight, 400);

  NMFORMATBAR query{};
  query.hdr = record.hdr;
  query.hdr.code = FBN_QUERYFORMAT;
  query.cf.cbSize = sizeof(CHARFORMAT);
  EXPECT_EQ(m_pDlg->SendMessage(WM_NOTIFY, 59392, reinterpret_cast<LPARAM>(&query)), 1);
  EXPECT_TRUE(query.cf.dwMask & CFM_SIZE);
  EXPECT_EQ(query.cf.yHeight, 400);

  // Return in a box of the bar gives the input editor the focus.
  m_pDlg->GetDlgItem(1004)->SetFocus();
  NMHDR ret = record.hdr;
  ret.code = NM_RETURN;
  m_pDlg->SendMessage(WM_NOTIFY, 59392, reinterpret_cast<LPARAM>(&ret));
  EXPECT_EQ(CWnd::GetFocus(), &input);
}

// --- Inserting a file or picture ----------------------------------------------------------------

struct InsertCase {
  const char* szName;
  const char* szPath;  // in the test's folder
  bool bPicture;
};

class InsertFileTest : public CommandTest, public testing::WithParamInterface<InsertCase> {
 protected:
  // Outlives the window, whose editor holds the objects it made.
  CFakeFileObjectClass m_fileClass;
};

TEST_P(InsertFileTest, APathHoldingDotBmpIsAPictureAnyOtherAFileObject) {
  const InsertCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("bmp"));
  const std::string path = dir.filePath(c.szPath).toStdString();
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
  CFakeFileObjectClass& fileClass = m_fileClass;
  ASSERT_TRUE(fileClass.Registered());
  Open();
  m_services.QueueOpenFileAnswer({path});

  Command(32825);
  IRichEditOle* pOle = m_pDlg->GetInputEditor().GetIRichEditOle();
  ASSERT_NE(pOle, nullptr);
  EXPECT_EQ(pOle->GetObjectCount(), 1);
  pOle->Release();
  const bool bFileObject = std::find(fileClass.Calls().begin(), fileClass.Calls().end(),
                                     "LoadFile(" + path + ")") != fileClass.Calls().end();
  EXPECT_EQ(bFileObject, !c.bPicture);
  ASSERT_FALSE(m_services.Calls().empty());
  EXPECT_EQ(m_services.Calls().front(),
            "GetOpenFileNames(window, 所有文件 (*.*)|*.*|位图文件 (*.bmp)|*.bmp||, 0x1004)");
  m_pDlg->GetInputEditor().SetSel(0, -1);
  m_pDlg->GetInputEditor().Clear();
}

INSTANTIATE_TEST_SUITE_P(Paths, InsertFileTest,
                         testing::Values(InsertCase{"bmp_file", "a.bmp", true},
                                         InsertCase{"folder_named_bmp", "bmp/a.txt", false},
                                         InsertCase{"bmp_inside_the_name", "x.BMP.txt", true},
                                         InsertCase{"other", "a.png", false}),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST_F(CommandTest, ACancelledFileDialogInsertsNothing) {
  Open();
  Command(32825);  // no answer queued: the dialog is cancelled
  IRichEditOle* pOle = m_pDlg->GetInputEditor().GetIRichEditOle();
  ASSERT_NE(pOle, nullptr);
  EXPECT_EQ(pOle->GetObjectCount(), 0);
  pOle->Release();
}

// --- Tooltips -----------------------------------------------------------------------------------

class TooltipTest : public CommandTest {
 protected:
  std::string Narrow(const std::string& resource, UINT uFlags = 0, std::uintptr_t idFrom = 32799) {
    m_overlay.strings[32799] = resource;
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = m_pDlg->GetToolBar().GetSafeHwnd();
    info.hdr.idFrom = idFrom;
    info.hdr.code = TTN_NEEDTEXTA;
    info.uFlags = uFlags;
    std::strcpy(info.szText, "untouched");
    info.lpszText = info.szText;
    m_pDlg->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    return info.lpszText;
  }
  std::u16string Wide(const std::string& resource) {
    m_overlay.strings[32799] = resource;
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = m_pDlg->GetToolBar().GetSafeHwnd();
    info.hdr.idFrom = 32799;
    info.hdr.code = TTN_NEEDTEXTW;
    info.lpszText = info.szText;
    m_pDlg->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    return info.lpszText;
  }
};

TEST_F(TooltipTest, TheFirstHalfOfTheStringInBytes) {
  Open();
  EXPECT_EQ(Narrow("abcdefghij"), "abcde");   // 10 bytes
  EXPECT_EQ(Narrow("abcdefghijk"), "abcde");  // 11 bytes
  EXPECT_EQ(Narrow("粗体\n加粗"), "粗体");
  EXPECT_EQ(Wide("abcdefghijk"), u"abcde");
}

TEST_F(TooltipTest, CutsFallOnCharacterBoundaries) {
  Open();
  // Half of nine bytes of three characters is four bytes: one whole character.
  EXPECT_EQ(Narrow("中文字"), "中");
  // One byte and 33 three-byte characters: the first half is the byte and 16 characters, of
  // which a narrow request takes the 37 bytes of the byte and 12 characters.
  std::string longText = "a";
  for (int i = 0; i < 33; ++i) longText += "字";
  std::string expected = "a";
  for (int i = 0; i < 12; ++i) expected += "字";
  EXPECT_EQ(Narrow(longText), expected);
  std::u16string wide = u"a";
  for (int i = 0; i < 16; ++i) wide += u"字";
  EXPECT_EQ(Wide(longText), wide);
}

TEST_F(TooltipTest, ToolsGivenByWindowAndToolsWithoutAnId) {
  Open();
  m_overlay.strings[1004] = "历史\n记录";
  m_overlay.strings[32799] = "unused";
  NMTTDISPINFOA info{};
  info.hdr.idFrom = reinterpret_cast<std::uintptr_t>(m_pDlg->GetDlgItem(1004)->GetSafeHwnd());
  info.hdr.code = TTN_NEEDTEXTA;
  info.uFlags = TTF_IDISHWND;
  info.lpszText = info.szText;
  m_pDlg->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(info.lpszText, "历史");
  EXPECT_EQ(Narrow("ignored", 0, 0), "untouched");
}

// --- The member list, the members, the history
// ----------------------------------------------------

TEST_F(CommandTest, MemberListViewModes) {
  Open();
  Command(40030);
  EXPECT_EQ(m_pDlg->GetMemberList().GetStyle() & LVS_TYPEMASK, LVS_SMALLICON);
  Command(40029);
  EXPECT_EQ(m_pDlg->GetMemberList().GetStyle() & LVS_TYPEMASK, LVS_ICON);
}

TEST_F(CommandTest, MembersEditedIntoAnotherDiscussionRefileTheWindow) {
  Open();
  const char kOther[] = "{11111111-2222-3333-4444-555555555555}.0.4";
  const GUID kOtherGuid = GuidLiteral("{11111111-2222-3333-4444-555555555555}");
  m_host.DiscussEditor().editedDiscussId = kOther;
  Command(1131);
  EXPECT_EQ(pvtest::VariantKey(m_pDlg->GetDiscussId()), kOther);
  ASSERT_FALSE(m_services.Calls().empty());
  EXPECT_EQ(m_services.Calls().back(),
            "MessageBox(window, 讨论组成员已更改，已转到新的讨论组。, TEW提示, 0x40)");
  Discuss_DocView* pView = m_pPlugin->GetDiscussMap().Lookup(kOtherGuid);
  ASSERT_NE(pView, nullptr);
  EXPECT_EQ(pView->pDlg.get(), m_pDlg);
  EXPECT_EQ(m_pPlugin->GetDiscussMap().Lookup(kWindowDiscussGuid), nullptr);

  // Closing the window removes it under the discussion it now shows.
  m_pDlg->SendMessage(WM_CLOSE);
  QApplication::processEvents();
  EXPECT_TRUE(m_pPlugin->GetDiscussMap().IsEmpty());
}

TEST_F(CommandTest, MembersEditedIntoADiscussionWithAWindowOfItsOwnKeepTheWindowsApart) {
  Open();
  const char kOther[] = "{11111111-2222-3333-4444-555555555555}";
  CSendAGMsgDlg* pOther = DiscussWindowTest::Open(kOther);
  ASSERT_NE(pOther, nullptr);
  m_host.DiscussEditor().editedDiscussId = kOther;
  Command(1131);
  // The window stays with its own discussion; the other keeps its record.
  EXPECT_EQ(pvtest::VariantKey(m_pDlg->GetDiscussId()), kWindowDiscuss);
  EXPECT_EQ(m_pPlugin->GetDiscussMap().Lookup(kWindowDiscussGuid)->pDlg.get(), m_pDlg);
  EXPECT_EQ(m_pPlugin->GetDiscussMap().GetCount(), 2u);
}

TEST_F(CommandTest, AnEditThatChangesNothingOrFailsKeepsTheIdentifier) {
  Open();
  Command(1131);  // the editor hands back what it got
  m_host.DiscussEditor().editedDiscussId = "{11111111-2222-3333-4444-555555555555}";
  m_host.DiscussEditor().SetResult("EditDiscuss", S_FALSE);
  Command(1131);
  EXPECT_EQ(pvtest::VariantKey(m_pDlg->GetDiscussId()), kWindowDiscuss);
  EXPECT_TRUE(m_services.Calls().empty());
  EXPECT_EQ(CountCalls("HostDiscussEditor.EditDiscuss"), 2);
}

TEST_F(CommandTest, AltHShowsAndHidesTheHistory) {
  Open();
  QTextEdit* pInput = m_pDlg->GetInputEditor().GetTextEdit();
  QTest::keyClick(pInput, Qt::Key_H, Qt::AltModifier);
  QApplication::processEvents();
  CDiscussMsgList& history = m_pDlg->GetHistoryDialog();
  ASSERT_NE(history.GetSafeHwnd(), nullptr);
  EXPECT_TRUE(history.IsWindowVisible());
  EXPECT_EQ(history.GetStoreOwner(), CLSID_TEWPlugin);
  EXPECT_EQ(pvtest::VariantKey(history.GetDiscussId()), kWindowDiscuss);
  QTest::keyClick(pInput, Qt::Key_H, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_FALSE(history.IsWindowVisible());
  // The history button does the same.
  Command(1004);
  EXPECT_TRUE(history.IsWindowVisible());

  // Moving the window takes the history along, docked under it.
  const CRect rc = WindowRect(m_pDlg);
  m_pDlg->SetWindowPos(nullptr, rc.left + 30, rc.top + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  QApplication::processEvents();
  const CRect rcNow = WindowRect(m_pDlg);
  ASSERT_EQ(rcNow.left, rc.left + 30);
  const CRect rcHistory = WindowRect(&history);
  EXPECT_EQ(rcHistory.left, rcNow.left);
  EXPECT_EQ(rcHistory.top, rcNow.bottom);
  EXPECT_EQ(rcHistory.Width(), rcNow.Width());
}

// --- The send keys ------------------------------------------------------------------------------

class CSendCountingDlg : public CSendAGMsgDlg {
 public:
  int m_nSends = 0;
  void OnOK() override { ++m_nSends; }
};

TEST_F(CommandTest, CtrlEnterAndAltSSendAndTheKeysDoNotReachTheEditor) {
  CSendCountingDlg dlg;
  CTestVariant id(kWindowDiscuss);
  ASSERT_TRUE(dlg.SetDiscussId(&id.Get()));
  ASSERT_TRUE(dlg.Create(CSendAGMsgDlg::IDD, nullptr));
  dlg.ShowWindow(SW_SHOW);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(&dlg)));
  QTextEdit* pInput = dlg.GetInputEditor().GetTextEdit();
  pInput->setFocus();
  QTest::keyClicks(pInput, "hi");
  QTest::keyClick(pInput, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(dlg.m_nSends, 1);
  EXPECT_EQ(dlg.GetInputEditor().GetPlainText(), "hi");
  QTest::keyClick(pInput, Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(dlg.m_nSends, 2);
  EXPECT_EQ(dlg.GetInputEditor().GetPlainText(), "hi");
  // A plain Enter is the editor's own.
  QTest::keyClick(pInput, Qt::Key_Return);
  EXPECT_EQ(dlg.m_nSends, 2);
  EXPECT_EQ(dlg.GetInputEditor().GetPlainText(), "hi\r\n");
  dlg.DestroyWindow();
}

}  // namespace
