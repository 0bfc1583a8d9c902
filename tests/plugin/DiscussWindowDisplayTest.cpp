// The discussion display: a message's header and body (AddMsg), items shown as they arrive
// (AddItemMsg) and the stored messages a window opens with (LoadRecentMsgs).
#include "tests/plugin/DiscussWindowFixture.h"
#include "tests/support/FakeDataItem.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <string>
#include <vector>

namespace {

using pvtest::CTestVariant;
using pvtest::DiscussWindowTest;
using pvtest::kSender;
using pvtest::kWindowDiscussGuid;

// The display's paragraphs, as its plain text gives them.
std::vector<std::string> Paragraphs(CRichEditCtrl& edit) {
  std::vector<std::string> lines;
  const std::string text = edit.GetPlainText();
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  lines.push_back(text.substr(at));
  return lines;
}

// The start indent of each display line, in twips.
std::vector<LONG> LineIndents(CRichEditCtrl& edit) {
  std::vector<LONG> indents;
  for (int i = 0; i < edit.GetLineCount(); ++i) {
    const int nAt = edit.LineIndex(i);
    edit.SetSel(nAt, nAt);
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    edit.GetParaFormat(pf);
    indents.push_back(pf.dxStartIndent);
  }
  return indents;
}

class DisplayTest : public DiscussWindowTest {
 protected:
  void SetUp() override {
    DiscussWindowTest::SetUp();
    m_pDlg = Open();
    ASSERT_NE(m_pDlg, nullptr);
  }
  CDiscussRichEdit& Display() { return m_pDlg->GetDisplayEditor(); }
  void Add(const char* szText, std::time_t time, BOOL bRtf = FALSE, const char* szFile = nullptr,
           const char* szSender = kSender) {
    CTestVariant sender(szSender);
    m_pDlg->AddMsg(sender.Get(), szText, szFile, time, bRtf);
  }
  std::string Path(const char* szName) const { return m_dir.filePath(szName).toStdString(); }

  CSendAGMsgDlg* m_pDlg = nullptr;
  QTemporaryDir m_dir;
};

TEST_F(DisplayTest, TwoMessagesEachAHeaderAt0AndABodyAt200) {
  Add("hello", LocalTime(13, 5, 9));
  Add("world", LocalTime(0, 0, 0));
  EXPECT_EQ(Paragraphs(Display()), (std::vector<std::string>{"李明(liming) 13:05:09", "hello",
                                                             "李明(liming) 00:00:00", "world"}));
  EXPECT_EQ(LineIndents(Display()), (std::vector<LONG>{0, 200, 0, 200}));
  EXPECT_TRUE(Display().GetOptions() & ECO_READONLY);
}

TEST_F(DisplayTest, MessagesBuildNoUndoHistoryAndTheInputStillUndoes) {
  QTextDocument* pDisplay = Display().GetTextEdit()->document();
  int nRecorded = 0;
  const QMetaObject::Connection counting = QObject::connect(
      pDisplay, &QTextDocument::undoCommandAdded, pDisplay, [&nRecorded] { ++nRecorded; });
  Add("hello", LocalTime(9, 0, 0));
  Add("{\\rtf1 plain \\b bold\\b0\\par second}", LocalTime(9, 0, 1), TRUE);
  QObject::disconnect(counting);
  EXPECT_EQ(nRecorded, 0) << "no step was recorded while the messages went in";
  EXPECT_EQ(pDisplay->availableUndoSteps(), 0);
  EXPECT_FALSE(Display().CanUndo());

  CDiscussRichEdit& input = m_pDlg->GetInputEditor();
  input.ReplaceSel("typed", TRUE);
  ASSERT_TRUE(input.CanUndo());
  input.Undo();
  EXPECT_EQ(input.GetPlainText(), "");
}

TEST_F(DisplayTest, HeaderIsBlueNinePointsAndAPlainBodyNavyTwelve) {
  Add("hello", LocalTime(9, 0, 0));
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  Display().SetSel(0, 2);
  Display().GetSelectionCharFormat(cf);
  EXPECT_EQ(cf.crTextColor, RGB(0, 0, 255));
  EXPECT_EQ(cf.yHeight, 180);
  const int nBody = Display().LineIndex(1);
  Display().SetSel(nBody, nBody + 5);
  Display().GetSelectionCharFormat(cf);
  EXPECT_EQ(cf.crTextColor, RGB(0, 0, 128));
  EXPECT_EQ(cf.yHeight, 240);
}

TEST_F(DisplayTest, AnEmptyBodyStillGivesTheHeaderAndAnIndentedLine) {
  Add("", LocalTime(10, 0, 0));
  EXPECT_EQ(Paragraphs(Display()), (std::vector<std::string>{"李明(liming) 10:00:00", ""}));
  EXPECT_EQ(LineIndents(Display()), (std::vector<LONG>{0, 200}));
}

TEST_F(DisplayTest, AnUnknownSenderShowsEmptyNameAndParentheses) {
  Add("hi", LocalTime(10, 0, 0), FALSE, nullptr, "12345.0.1");
  EXPECT_EQ(Paragraphs(Display()).front(), "() 10:00:00");
}

TEST_F(DisplayTest, RichBodyKeepsItsFormattingAndPlainBodyShowsMarkup) {
  Add("{\\rtf1\\ansi {\\b bold} text}", LocalTime(10, 0, 0), TRUE);
  Add("{\\rtf1\\ansi {\\b bold} text}", LocalTime(10, 0, 0), FALSE);
  const std::vector<std::string> paragraphs = Paragraphs(Display());
  ASSERT_GE(paragraphs.size(), 4u);
  EXPECT_EQ(paragraphs[1], "bold text");
  EXPECT_EQ(paragraphs[3], "{\\rtf1\\ansi {\\b bold} text}");
  const int nBody = Display().LineIndex(1);
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  Display().SetSel(nBody, nBody + 4);
  Display().GetSelectionCharFormat(cf);
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
}

TEST_F(DisplayTest, BodyFromAFileWholeAndAMissingFileGivesOnlyTheHeader) {
  // Longer than one read of the file.
  std::string text(5000, 'x');
  text += "END";
  pvtest::WriteFile(Path("body.txt"), text);
  pvtest::WriteFile(Path("body.rtf"), "{\\rtf1\\ansi from {\\i rtf}}");
  Add("ignored", LocalTime(10, 0, 0), FALSE, Path("body.txt").c_str());
  Add("ignored", LocalTime(10, 0, 1), TRUE, Path("body.rtf").c_str());
  Add("ignored", LocalTime(10, 0, 2), FALSE, Path("missing.txt").c_str());
  const std::vector<std::string> paragraphs = Paragraphs(Display());
  ASSERT_EQ(paragraphs.size(), 6u);
  EXPECT_EQ(paragraphs[1], text);
  EXPECT_EQ(paragraphs[3], "from rtf");
  EXPECT_EQ(paragraphs[4], "李明(liming) 10:00:02");
  EXPECT_EQ(paragraphs[5], "");
}

TEST_F(DisplayTest, ADisplayShowingOnlyItsLastLineScrollsBackAPage) {
  for (int i = 0; i < 30; ++i) Add("line", LocalTime(10, 0, i));
  // One line high: the view, scrolled to the bottom, begins at the last line.
  CRect rc;
  Display().GetWindowRect(&rc);
  m_pDlg->ScreenToClient(&rc);
  rc.bottom = rc.top + 24;
  Display().MoveWindow(&rc);
  QApplication::processEvents();
  Display().SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  ASSERT_EQ(Display().GetFirstVisibleLine() + 1, Display().GetLineCount());
  // The view follows the message to the bottom, where it would show only the last line: it
  // goes back a page instead.
  Add("last", LocalTime(11, 0, 0));
  EXPECT_LT(Display().GetFirstVisibleLine() + 1, Display().GetLineCount());
  EXPECT_GT(Display().GetFirstVisibleLine(), 0);
}

TEST_F(DisplayTest, ADisplayScrolledUpKeepsItsPlaceWhenAMessageComes) {
  for (int i = 0; i < 30; ++i) Add("line", LocalTime(10, 0, i));
  QApplication::processEvents();
  Display().SendMessage(WM_VSCROLL, SB_TOP, 0);
  ASSERT_EQ(Display().GetFirstVisibleLine(), 0);
  Add("one more", LocalTime(11, 0, 0));
  EXPECT_EQ(Display().GetFirstVisibleLine(), 0);
  EXPECT_EQ(Display().GetTextEdit()->verticalScrollBar()->value(), 0);
}

TEST_F(DisplayTest, ClearingRemovesEveryMessageAndStaysReadOnly) {
  Add("one", LocalTime(10, 0, 0));
  Add("two", LocalTime(10, 0, 1));
  m_pDlg->SendMessage(WM_COMMAND, CSendAGMsgDlg::ID_CLEAR_DISPLAY, 0);
  EXPECT_EQ(Display().GetTextLength(), 0);
  EXPECT_TRUE(Display().GetOptions() & ECO_READONLY);
}

// --- What the header takes from outside is text, never markup -----------------------------------

TEST_F(DisplayTest, NamesWithRtfSyntaxShowAsTheyAre) {
  m_host.UserInfo().AddUser("66.0.1", 66, "a\\b{c}\\par", "}{\\object x");
  m_host.UserInfo().AddUser("67.0.1", 67, "{\\field{\\*", "\\b\\fs99");
  Add("body", LocalTime(10, 0, 0), FALSE, nullptr, "66.0.1");
  Add("body", LocalTime(10, 0, 0), FALSE, nullptr, "67.0.1");
  EXPECT_EQ(Paragraphs(Display()),
            (std::vector<std::string>{"a\\b{c}\\par(}{\\object x) 10:00:00", "body",
                                      "{\\field{\\*(\\b\\fs99) 10:00:00", "body"}));
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  Display().SetSel(0, -1);
  Display().GetSelectionCharFormat(cf);
  EXPECT_FALSE(cf.dwEffects & CFE_BOLD);
  IRichEditOle* pOle = Display().GetIRichEditOle();
  ASSERT_NE(pOle, nullptr);
  EXPECT_EQ(pOle->GetObjectCount(), 0);
  pOle->Release();
}

TEST_F(DisplayTest, NonAsciiNamesReadBackUnderAnyCodePage) {
  // A header that declares another code page than the names' own.
  m_overlay.strings[1674] = "ansicpg936";
  m_host.UserInfo().AddUser("68.0.1", 68, "王小丽", "é€");
  Add("body", LocalTime(10, 0, 0), FALSE, nullptr, "68.0.1");
  EXPECT_EQ(Paragraphs(Display()).front(), "王小丽(é€) 10:00:00");
}

TEST_F(DisplayTest, ConversionsInTheHostsTextsAreNotFilledIn) {
  m_overlay.strings[1678] = "lang2052 %s%n%d";
  Add("body", LocalTime(10, 0, 0));
  EXPECT_EQ(Paragraphs(Display()).front(), "%s%n%d李明(liming) 10:00:00");
}

TEST_F(DisplayTest, ANameFillingItsWholeFieldEndsThere) {
  UserInfo& info = m_host.UserInfo().users["69.0.1"];
  info = UserInfo{};
  info.cbSize = sizeof info;
  info.nUin = 69;
  std::memset(info.szName, 'N', sizeof info.szName);  // no zero within the field
  std::memcpy(info.szSecondText, "two", 4);
  Add("body", LocalTime(10, 0, 0), FALSE, nullptr, "69.0.1");
  EXPECT_EQ(Paragraphs(Display()).front(), std::string(16, 'N') + "(two) 10:00:00");
}

// --- Items
// ----------------------------------------------------------------------------------------

using ItemDisplayTest = DisplayTest;

TEST_F(ItemDisplayTest, FlagOneIsRichTextAndAnyOtherFlagPlainText) {
  for (BYTE nFlag : {BYTE{1}, BYTE{2}, BYTE{0}}) {
    ITEWPluginData* pItem = MakeItem(nFlag, "{\\rtf1\\ansi rich}", LocalTime(13, 5, 9));
    m_pDlg->AddItemMsg(pItem);
    pItem->Release();
  }
  EXPECT_EQ(Paragraphs(Display()),
            (std::vector<std::string>{"李明(liming) 13:05:09", "rich", "李明(liming) 13:05:09",
                                      "{\\rtf1\\ansi rich}", "李明(liming) 13:05:09",
                                      "{\\rtf1\\ansi rich}"}));
}

TEST_F(ItemDisplayTest, ABodyWithoutAZeroByteIsReadWithinItsArray) {
  ITEWPluginData* pItem = MakeItem(0, "abc", LocalTime(10, 0, 0), false);
  m_pDlg->AddItemMsg(pItem);
  pItem->Release();
  EXPECT_EQ(Paragraphs(Display()).back(), "abc");
}

TEST_F(ItemDisplayTest, ATextAfterTheZeroByteIsNotShown) {
  ITEWPluginData* pItem = MakeItem(0, std::string("shown\0hidden", 12), LocalTime(10, 0, 0));
  m_pDlg->AddItemMsg(pItem);
  pItem->Release();
  EXPECT_EQ(Paragraphs(Display()).back(), "shown");
}

TEST_F(ItemDisplayTest, AnItemsFileIsItsBody) {
  pvtest::WriteFile(Path("item.rtf"), "{\\rtf1\\ansi from the file}");
  ITEWPluginData* pItem = MakeItem(1, "{\\rtf1\\ansi from memory}", LocalTime(10, 0, 0));
  CTestVariant path(Path("item.rtf").c_str());
  pItem->SetFiles(path.Get());
  m_pDlg->AddItemMsg(pItem);
  pItem->Release();
  EXPECT_EQ(Paragraphs(Display()).back(), "from the file");
}

TEST_F(ItemDisplayTest, AnUnreachableBodyIsError1003BeforeAnythingIsShown) {
  ITEWPluginData* pItem = MakeItem(0, "x", LocalTime(10, 0, 0));
  CTestVariant notBytes("not a byte array");
  pItem->SetBody(notBytes.Get());
  try {
    m_pDlg->AddItemMsg(pItem);
    ADD_FAILURE() << "no error";
  } catch (const CBodyAccessError& e) {
    EXPECT_EQ(e.GetCode(), 1003);
    EXPECT_STREQ(e.what(), "Unexpected Failure in FastSort method");
  }
  pItem->Release();
  EXPECT_EQ(Display().GetTextLength(), 0);
  m_pDlg->AddItemMsg(nullptr);  // nothing, and no error
  EXPECT_EQ(Display().GetTextLength(), 0);
}

// --- The stored messages a window opens with ----------------------------------------------------

struct RecentCase {
  const char* szName;
  int nStored;  // items stored for the discussion, the oldest first
  LONG n;       // the host's count of the discussion
  bool bQueried;
  std::vector<std::string> shown;  // bodies, in the order they are shown
};

class RecentMsgsTest : public DiscussWindowTest, public testing::WithParamInterface<RecentCase> {};

TEST_P(RecentMsgsTest, ShowsTheStoredMessagesTheCountLeaves) {
  const RecentCase& c = GetParam();
  const char* texts[] = {"first", "second", "third", "fourth"};
  for (int i = 0; i < c.nStored; ++i) {
    ITEWPluginData* pItem = MakeItem(0, texts[i], LocalTime(10, 0, i));
    m_host.Store().AddStoredItem(pvtest::ItemAsUnknown(pItem), kWindowDiscussGuid);
    pItem->Release();
  }
  m_host.SetDiscussCount(kWindowDiscussGuid, c.n);
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  EXPECT_EQ(m_host.Store().CountOf("QueryDataItems"), c.bQueried ? 1u : 0u);
  std::vector<std::string> bodies;
  const std::vector<std::string> paragraphs = Paragraphs(pDlg->GetDisplayEditor());
  for (std::size_t i = 1; i < paragraphs.size(); i += 2) bodies.push_back(paragraphs[i]);
  EXPECT_EQ(bodies, c.shown);
  EXPECT_EQ(m_host.Store().LiveQueryObjects(), 0);
}

// The stored messages go into the display before the window shows: it shows at the last of them,
// laid out at the size it shows with (no lines were laid out while it was hidden).
TEST_F(DiscussWindowTest, AWindowOpensAtTheLastOfItsStoredMessages) {
  std::string body;
  for (int i = 0; i < 12; ++i) body += "a line of the body " + std::to_string(i) + "\r\n";
  for (int i = 0; i < 3; ++i) {
    ITEWPluginData* pItem = MakeItem(0, body + "end " + std::to_string(i), LocalTime(10, 0, i));
    m_host.Store().AddStoredItem(pvtest::ItemAsUnknown(pItem), kWindowDiscussGuid);
    pItem->Release();
  }
  m_host.SetDiscussCount(kWindowDiscussGuid, 0);
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  QApplication::processEvents();
  CDiscussRichEdit& display = pDlg->GetDisplayEditor();
  const QScrollBar* pBar = display.GetTextEdit()->verticalScrollBar();
  EXPECT_GT(pBar->maximum(), 0);
  EXPECT_EQ(pBar->value(), pBar->maximum());
  EXPECT_TRUE(pBar->isVisible());
  EXPECT_EQ(display.LineIndex(display.GetLineCount()), display.GetTextLength());
  EXPECT_LT(display.GetFirstVisibleLine() + 1, display.GetLineCount());
}

INSTANTIATE_TEST_SUITE_P(
    Counts, RecentMsgsTest,
    testing::Values(RecentCase{"count_1_three_fetched", 4, 1, true, {"third", "fourth"}},
                    RecentCase{"count_0", 4, 0, true, {"second", "third", "fourth"}},
                    RecentCase{"count_3_nothing_fetched", 4, 3, false, {}},
                    RecentCase{"count_2_two_fetched", 2, 2, true, {}},
                    RecentCase{"count_below_zero", 2, -5, true, {"first", "second"}}),
    [](const auto& info) { return std::string(info.param.szName); });

}  // namespace
