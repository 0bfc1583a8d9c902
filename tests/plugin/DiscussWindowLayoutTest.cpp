// The discussion window's set-up, layout and tear-down: how it opens, the member panel, the
// restore from maximized, the splitter, growing the window, and closing it.
#include "anchorlayout/AnchorLayout.h"
#include "plugin/TEWEventSink.h"
#include "tests/plugin/DiscussWindowFixture.h"
#include "tests/plugin/TraceCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace {

using pvtest::CTestVariant;
using pvtest::DiscussWindowTest;
using pvtest::kWindowDiscuss;
using pvtest::kWindowDiscussGuid;

using DiscussWindowSetupTest = DiscussWindowTest;

TEST_F(DiscussWindowSetupTest, OpensAt390WithThePanelHiddenNearWhereThePlatformPutIt) {
  // Where the platform places a window of the template.
  CDialog plain(CSendAGMsgDlg::IDD);
  ASSERT_TRUE(plain.Create());
  const CRect rcPlain = WindowRect(&plain);
  plain.DestroyWindow();

  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  const CRect rc = WindowRect(pDlg);
  EXPECT_EQ(rc.Width(), 390);
  EXPECT_EQ(rc.Height(), rcPlain.Height());
  EXPECT_GE(rc.left - rcPlain.left, 0);
  EXPECT_LT(rc.left - rcPlain.left, 80);
  EXPECT_GE(rc.top - rcPlain.top, 0);
  EXPECT_LT(rc.top - rcPlain.top, 80);
  EXPECT_TRUE(pDlg->IsMinimumValid());
  EXPECT_EQ(pDlg->GetMinWidth(), 390);
  EXPECT_EQ(pDlg->GetMinHeight(), rc.Height());

  EXPECT_FALSE(pDlg->IsMemberPanelShown());
  EXPECT_NE(pDlg->GetDlgItem(1062)->GetWindowText().find(">>"), std::string::npos);
  EXPECT_FALSE(pDlg->GetDlgItem(1060)->IsWindowVisible());
  EXPECT_FALSE(pDlg->GetDlgItem(1131)->IsWindowVisible());
  EXPECT_EQ(pDlg->GetDiscussFlag(), 1);  // read from the host's record
}

TEST_F(DiscussWindowSetupTest, SetsUpEditorsToolbarSplitterAndHostSink) {
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);

  // The host's event source has the window's own sink.
  ASSERT_NE(pDlg->GetEventSink(), nullptr);
  EXPECT_EQ(m_host.Events().ConnectionCount(), 1u);

  CDiscussRichEdit& display = pDlg->GetDisplayEditor();
  EXPECT_EQ(display.GetEventMask(), 0x042000B5u);
  EXPECT_TRUE(display.GetOptions() & ECO_READONLY);
  EXPECT_TRUE(display.m_bReadOnlyMenu);
  CDiscussRichEdit& input = pDlg->GetInputEditor();
  EXPECT_EQ(input.GetEventMask(), 0x00200000u);
  EXPECT_FALSE(input.GetOptions() & ECO_READONLY);
  EXPECT_EQ(CWnd::GetFocus(), &input);

  // The toolbar: id 59392, twelve slots, laid over the placeholder 1020.
  CFontToolBar& bar = pDlg->GetToolBar();
  ASSERT_NE(bar.GetSafeHwnd(), nullptr);
  EXPECT_EQ(bar.GetDlgCtrlID(), 59392);
  ASSERT_EQ(bar.GetCount(), 12);
  const UINT ids[] = {32826, 32825, 32799, 32800, 32802, 32801, 40128};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(bar.GetItemID(i), ids[i]) << i;
  for (int i = 7; i < 12; ++i) EXPECT_TRUE(bar.GetButtonStyle(i) & TBBS_SEPARATOR) << i;
  EXPECT_EQ(ClientRectOf(pDlg, 59392), ClientRectOf(pDlg, 1020));
  // Commands the window does not handle would be greyed; these it handles.
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(bar.GetButtonStyle(i) & TBBS_DISABLED) << ids[i];

  EXPECT_EQ(pDlg->GetSplitter().GetSafeHwnd(), pDlg->GetDlgItem(1184)->GetSafeHwnd());
  const DWORD dwExtended = pDlg->GetMemberList().GetExtendedStyle();
  EXPECT_TRUE(dwExtended & LVS_EX_GRIDLINES);
  EXPECT_TRUE(dwExtended & LVS_EX_FLATSB);
}

TEST_F(DiscussWindowSetupTest, SetUpEndsWithTheDiscussionsGuidInTheTrace) {
  pvtest::CTraceCapture capture("window-setup");
  ASSERT_NE(Open(), nullptr);
  const std::string text = capture.Text();
  const std::size_t nSetUp = text.find(">CSendAGMsgDlg::OnInitDialog (");
  ASSERT_NE(nSetUp, std::string::npos) << text;
  const std::size_t nGuid = text.find("DISCUSS GUID:", nSetUp);
  ASSERT_NE(nGuid, std::string::npos) << text;
  EXPECT_NE(text.find("GUID: {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", nGuid), std::string::npos);
  EXPECT_LT(nGuid, text.find("<CSendAGMsgDlg::OnInitDialog (", nSetUp));
}

TEST_F(DiscussWindowSetupTest, WithoutTheUsersModuleTheWindowEndsAtOnce) {
  m_host.RemoveModule(GUID_HostUserInfo);
  CTestVariant id(kWindowDiscuss);
  Discuss_DocView* pView = m_pPlugin->CreateDiscuss(&id.Get());
  ASSERT_NE(pView, nullptr);
  ASSERT_NE(pView->pDlg, nullptr);
  EXPECT_FALSE(pView->pDlg->IsWindowVisible());
  // Nothing else of the set-up ran.
  EXPECT_EQ(pView->pDlg->GetToolBar().GetSafeHwnd(), nullptr);
  EXPECT_FALSE(pView->pDlg->IsMinimumValid());
  m_host.RestoreModule(GUID_HostUserInfo);
}

// --- The member panel and the minimum size ------------------------------------------------------

using MemberPanelTest = DiscussWindowTest;

TEST_F(MemberPanelTest, ShowingWidensTo505AndHidingReturnsTo390) {
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  const int nHeight = WindowRect(pDlg).Height();

  pDlg->SendMessage(WM_COMMAND, 1062, 0);
  QApplication::processEvents();
  EXPECT_TRUE(pDlg->IsMemberPanelShown());
  EXPECT_EQ(WindowRect(pDlg).Width(), 505);
  EXPECT_TRUE(pDlg->GetDlgItem(1060)->IsWindowVisible());
  EXPECT_TRUE(pDlg->GetDlgItem(1131)->IsWindowVisible());
  EXPECT_NE(pDlg->GetDlgItem(1062)->GetWindowText().find("<<"), std::string::npos);
  // The panel's own controls are where the template put them, right of the conversation.
  EXPECT_GE(ClientRectOf(pDlg, 1060).left, ClientRectOf(pDlg, 1003).right);

  // Not narrower than the panel allows.
  Resize(pDlg, 400, nHeight);
  EXPECT_EQ(WindowRect(pDlg).Width(), 505);

  pDlg->SendMessage(WM_COMMAND, 1062, 0);
  QApplication::processEvents();
  EXPECT_FALSE(pDlg->IsMemberPanelShown());
  EXPECT_EQ(WindowRect(pDlg).Width(), 390);
  EXPECT_NE(pDlg->GetDlgItem(1062)->GetWindowText().find(">>"), std::string::npos);
  EXPECT_FALSE(pDlg->GetDlgItem(1060)->IsWindowVisible());
  Resize(pDlg, 300, nHeight - 100);
  EXPECT_EQ(WindowRect(pDlg).Width(), 390);
  EXPECT_EQ(WindowRect(pDlg).Height(), nHeight);
}

TEST_F(MemberPanelTest, RestoringFromMaximizedWithoutThePanelGives390) {
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  Resize(pDlg, 450, WindowRect(pDlg).Height());
  Widget(pDlg)->showMaximized();
  QApplication::processEvents();
  if (!pDlg->IsZoomed()) GTEST_SKIP() << "the platform does not maximize windows";

  pDlg->SendMessage(WM_NCLBUTTONDBLCLK, 2 /* HTCAPTION */, 0);
  QApplication::processEvents();
  EXPECT_FALSE(pDlg->IsZoomed());
  EXPECT_EQ(WindowRect(pDlg).Width(), 390);
}

TEST_F(MemberPanelTest, RestoringFromMaximizedWithThePanelKeepsTheRestoredWidth) {
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  pDlg->SendMessage(WM_COMMAND, 1062, 0);  // 505 with the panel
  Resize(pDlg, 560, WindowRect(pDlg).Height());
  Widget(pDlg)->showMaximized();
  QApplication::processEvents();
  if (!pDlg->IsZoomed()) GTEST_SKIP() << "the platform does not maximize windows";

  pDlg->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  QApplication::processEvents();
  EXPECT_FALSE(pDlg->IsZoomed());
  EXPECT_EQ(WindowRect(pDlg).Width(), 560);
}

TEST_F(MemberPanelTest, AMaximizedWindowKeepsItsControlsAtTheirEdges) {
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  const CRect rcDisplay = ClientRectOf(pDlg, 1003);
  CRect rcClient;
  pDlg->GetClientRect(&rcClient);
  const int nRightGap = rcClient.right - ClientRectOf(pDlg, 2).right;
  Widget(pDlg)->showMaximized();
  QApplication::processEvents();
  if (!pDlg->IsZoomed()) GTEST_SKIP() << "the platform does not maximize windows";
  pDlg->GetClientRect(&rcClient);
  EXPECT_EQ(ClientRectOf(pDlg, 1003).TopLeft(), rcDisplay.TopLeft());
  EXPECT_EQ(rcClient.right - ClientRectOf(pDlg, 2).right, nRightGap);
}

TEST_F(MemberPanelTest, TogglingWhileMaximizedEndsAtTheWidestWidth) {
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  Widget(pDlg)->showMaximized();
  QApplication::processEvents();
  if (!pDlg->IsZoomed()) GTEST_SKIP() << "the platform does not maximize windows";
  const int nWidest = CSendAGMsgDlg::GetWidestWidth();
  ASSERT_GT(nWidest, 505);

  pDlg->SendMessage(WM_COMMAND, 1062, 0);
  QApplication::processEvents();
  EXPECT_TRUE(pDlg->IsMemberPanelShown());
  EXPECT_EQ(WindowRect(pDlg).right, nWidest);
}

// --- The splitter -------------------------------------------------------------------------------

struct SplitCase {
  const char* szName;
  int nInputHeight;  // the input editor's height before the move
  int d;             // how far the bar moved
  int a;             // how far the editors' boundary moves
};

class SplitterMoveTest : public DiscussWindowTest, public testing::WithParamInterface<SplitCase> {};

TEST_P(SplitterMoveTest, EditorsShareTheMoveAndEachKeeps50Pixels) {
  const SplitCase& c = GetParam();
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  // The input editor as high as the case wants, its bottom where it was.
  CRect rcInput = ClientRectOf(pDlg, 1002);
  rcInput.top = rcInput.bottom - c.nInputHeight;
  pDlg->GetDlgItem(1002)->MoveWindow(&rcInput);
  const CRect rcDisplay = ClientRectOf(pDlg, 1003);
  const CRect rcPlace = ClientRectOf(pDlg, 1020);
  const CRect rcBar = ClientRectOf(pDlg, 1184);
  pDlg->ModifyStyle(0, WS_CLIPCHILDREN);

  // The bar has moved when it reports.
  CRect rcMoved = rcBar;
  rcMoved.OffsetRect(0, c.d);
  pDlg->GetDlgItem(1184)->MoveWindow(&rcMoved);
  EXPECT_EQ(pDlg->SendMessage(WM_SPLITTER_MOVED, static_cast<WPARAM>(c.d), 1184), 1);

  EXPECT_EQ(ClientRectOf(pDlg, 1003).bottom, rcDisplay.bottom + c.a);
  EXPECT_EQ(ClientRectOf(pDlg, 1003).top, rcDisplay.top);
  EXPECT_EQ(ClientRectOf(pDlg, 1002).top, rcInput.top + c.a);
  EXPECT_EQ(ClientRectOf(pDlg, 1002).bottom, rcInput.bottom);
  EXPECT_EQ(ClientRectOf(pDlg, 1020).top, rcPlace.top + c.a);
  EXPECT_EQ(ClientRectOf(pDlg, 59392).top, rcPlace.top + c.a);
  // The bar ends where the editors now meet: moved back by d - a.
  EXPECT_EQ(ClientRectOf(pDlg, 1184).top, rcBar.top + c.a);
  EXPECT_TRUE(pDlg->GetStyle() & WS_CLIPCHILDREN);  // taken off for the move, then back
}

INSTANTIATE_TEST_SUITE_P(Moves, SplitterMoveTest,
                         testing::Values(SplitCase{"down_300_input_120", 120, 300, 70},
                                         SplitCase{"down_within_limit", 120, 40, 40},
                                         SplitCase{"up_300_display_210", 110, -300, -160},
                                         SplitCase{"up_within_limit", 110, -20, -20},
                                         SplitCase{"none", 110, 0, 0}),
                         [](const auto& info) { return std::string(info.param.szName); });

// --- Growing ------------------------------------------------------------------------------------

struct Change {
  int dx, dy, dw, dh;  // movement of the left and top edges, growth of width and height
  bool operator==(const Change&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Change& c) {
  return os << "moved (" << c.dx << ", " << c.dy << ") grew (" << c.dw << ", " << c.dh << ")";
}

using DiscussWindowGrowTest = DiscussWindowTest;

TEST_F(DiscussWindowGrowTest, ControlsFollowTheirEdgesWhenTheWindowGrowsBy100) {
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  const std::map<int, Change> expected{
      {1, {100, 100, 0, 0}},    {2, {100, 100, 0, 0}},    {1003, {0, 0, 100, 100}},
      {1002, {0, 100, 100, 0}}, {1184, {0, 100, 100, 0}}, {1020, {0, 100, 100, 0}},
      {1004, {0, 100, 0, 0}},   {1120, {0, 100, 0, 0}},   {1127, {0, 100, 0, 0}},
      {1131, {100, 100, 0, 0}}, {1062, {100, 0, 0, 0}},   {1060, {100, 0, 0, 100}},
      {1061, {0, 0, 0, 0}},     {1116, {0, 0, 0, 0}},     {59392, {0, 100, 100, 0}},
  };
  std::map<int, CRect> before;
  for (const auto& [nID, change] : expected) before[nID] = ClientRectOf(pDlg, nID);
  const CRect rc = WindowRect(pDlg);
  Resize(pDlg, rc.Width() + 100, rc.Height() + 100);
  ASSERT_EQ(WindowRect(pDlg).Width(), rc.Width() + 100);

  for (const auto& [nID, change] : expected) {
    const CRect rcBefore = before[nID];
    const CRect rcAfter = ClientRectOf(pDlg, nID);
    EXPECT_EQ((Change{rcAfter.left - rcBefore.left, rcAfter.top - rcBefore.top,
                      rcAfter.Width() - rcBefore.Width(), rcAfter.Height() - rcBefore.Height()}),
              change)
        << "control " << nID;
  }
  CRect rcClient;
  pDlg->GetClientRect(&rcClient);
  EXPECT_EQ(CSendAGMsgDlg::GetWidestWidth(), rcClient.Width());
}

// --- Focus and the member combo box -------------------------------------------------------------

using DiscussWindowFocusTest = DiscussWindowTest;

TEST_F(DiscussWindowFocusTest, FocusOnTheWindowGoesToTheInputEditor) {
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  pDlg->GetDlgItem(1004)->SetFocus();
  pDlg->SendMessage(WM_SETFOCUS, 0, 0);
  EXPECT_EQ(CWnd::GetFocus(), &pDlg->GetInputEditor());
}

TEST_F(DiscussWindowFocusTest, TheMemberComboIsActiveWhileFocusedOrDropped) {
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  pDlg->SendMessage(WM_COMMAND, 1062, 0);  // the panel shows the box's neighbours
  CMyComboBox& combo = pDlg->GetMemberCombo();
  EXPECT_FALSE(pDlg->IsMemberComboActive());
  combo.SetFocus();
  QApplication::processEvents();
  EXPECT_TRUE(pDlg->IsMemberComboActive());
  pDlg->GetInputEditor().SetFocus();
  QApplication::processEvents();
  EXPECT_FALSE(pDlg->IsMemberComboActive());
  combo.AddString("88");
  combo.ShowDropDown(TRUE);
  QApplication::processEvents();
  EXPECT_TRUE(pDlg->IsMemberComboActive());
  combo.ShowDropDown(FALSE);
}

// --- Closing ------------------------------------------------------------------------------------

using DiscussWindowCloseTest = DiscussWindowTest;

TEST_F(DiscussWindowCloseTest, ClosingMakesThePluginForgetItAndALaterMessageMakesANewWindow) {
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  pDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);  // the close button: posts the close
  QApplication::processEvents();
  QApplication::processEvents();
  CTestVariant id(kWindowDiscuss);
  EXPECT_EQ(m_pPlugin->FindDiscuss(&id.Get()), nullptr);
  EXPECT_TRUE(m_pPlugin->GetDiscussMap().IsEmpty());
  // The host's event source let go of the window's sink.
  EXPECT_EQ(m_host.Events().ConnectionCount(), 0u);

  CSendAGMsgDlg* pAgain = Open();
  ASSERT_NE(pAgain, nullptr);
  EXPECT_EQ(m_pPlugin->FindDiscuss(&id.Get())->pDlg.get(), pAgain);
}

TEST_F(DiscussWindowCloseTest, AltCClosesAndAPendingItemKeepsTheRecord) {
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  CTestVariant id(kWindowDiscuss);
  Discuss_DocView* pView = m_pPlugin->FindDiscuss(&id.Get());
  ITEWPluginData* pItem = MakeItem(0, "pending", 0);
  pView->lstPending.push_back(pvtest::FollowingSink(m_pPlugin, pItem));
  pItem->Release();

  QTest::keyClick(pDlg->GetInputEditor().GetTextEdit(), Qt::Key_C, Qt::AltModifier);
  QApplication::processEvents();
  QApplication::processEvents();
  ASSERT_EQ(m_pPlugin->FindDiscuss(&id.Get()), pView);
  EXPECT_EQ(pView->pDlg, nullptr);
  EXPECT_EQ(m_host.Events().ConnectionCount(), 0u);
}

TEST_F(DiscussWindowCloseTest, DeletingThePluginTakesItsOpenWindowsAlong) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_NE(Open("{11111111-2222-3333-4444-555555555555}"), nullptr);
  EXPECT_EQ(m_host.Events().ConnectionCount(), 2u);
  DestroyPlugin();
  EXPECT_EQ(m_host.Events().ConnectionCount(), 0u);
}

}  // namespace
