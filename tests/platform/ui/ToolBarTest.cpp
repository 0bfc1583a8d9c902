// The toolbar as the discussion window and its format bar use it: slots laid from the left with
// separators widened for combo boxes, clicks reaching the owner, command states from the owner's
// update handlers, tooltips asked of the owner, and how glyphs and states are drawn.
#include "platform/ui/controls/ToolBar.h"

#include "platform/ui/kernel/MessageMap.h"
#include "tests/support/FakeResourceModule.h"
#include "tests/support/RecordingParent.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using pvtest::ParentMessage;

// The format bar's buttons: new, open, bold, italic, underline, colour, smileys, and five
// separators that the bar widens for its combo boxes.
constexpr UINT kBold = 32799;
constexpr UINT kItalic = 32800;
constexpr UINT kColour = 32801;
constexpr UINT kNoHandler = 32826;
constexpr UINT kFormatIds[] = {kNoHandler,   32825,        kBold,        kItalic,
                               32802,        kColour,      40128,        ID_SEPARATOR,
                               ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
constexpr int kFormatCount = 12;
constexpr DWORD kFormatBarStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS;

// A bitmap of solid glyphs side by side, one per colour, nWidth pixels wide (0: every glyph whole;
// less cuts the last glyphs off).
QByteArray GlyphStrip(const std::vector<QColor>& colours, int nWidth = 0) {
  const int nGlyphs = static_cast<int>(colours.size());
  QImage strip(nWidth > 0 ? nWidth : nGlyphs * kToolBarGlyphWidth, kToolBarGlyphHeight,
               QImage::Format_ARGB32);
  strip.fill(Qt::transparent);
  QPainter painter(&strip);
  for (int n = 0; n < nGlyphs; ++n)
    painter.fillRect(n * kToolBarGlyphWidth, 0, kToolBarGlyphWidth, kToolBarGlyphHeight,
                     colours[n]);
  painter.end();
  return pvtest::PngBytes(strip);
}

// The format bar's bitmap: a glyph for each of its seven buttons.
constexpr UINT kFormatBarBitmap = 210;

// A tooltip request as the owner got it.
struct TipRequest {
  HWND hwndFrom;
  std::uintptr_t idFrom;
  UINT code;
  bool bTextInField;  // lpszText pointed at szText
  bool bFieldEmpty;
  UINT uFlags;
};

// The window the bar sits on (the discussion window): it records the commands it gets, has an
// update handler for bold, a command handler but no update handler for italic, and answers
// tooltip requests as a test asks.
class COwnerWnd : public pvtest::CRecordingParent {
 public:
  COwnerWnd() : CRecordingParent(420, 120) {}

  std::vector<ParentMessage> Commands() const { return Received(WM_COMMAND); }
  std::vector<TipRequest> tips;
  std::function<void(NMTTDISPINFOA*)> answerTip;
  int nBoldCheck = 0;
  BOOL bBoldEnabled = TRUE;
  std::vector<CWnd*> boldUpdatesFrom;  // m_pOther of the bold button's updates

 protected:
  void OnUpdateBold(CCmdUI* pCmdUI) {
    boldUpdatesFrom.push_back(pCmdUI->m_pOther);
    pCmdUI->Enable(bBoldEnabled);
    pCmdUI->SetCheck(nBoldCheck);
  }
  void OnItalic() {}
  void OnNeedText(UINT, NMHDR* pHeader, LRESULT*) {
    auto* pInfo = reinterpret_cast<NMTTDISPINFOA*>(pHeader);
    tips.push_back({pHeader->hwndFrom, pHeader->idFrom, pHeader->code,
                    pInfo->lpszText == pInfo->szText, pInfo->szText[0] == '\0', pInfo->uFlags});
    if (answerTip) answerTip(pInfo);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerWnd, pvtest::CRecordingParent)
ON_UPDATE_COMMAND_UI(kBold, OnUpdateBold)
ON_COMMAND(kItalic, OnItalic)
ON_NOTIFY_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnNeedText)
END_MESSAGE_MAP()

// A bar that counts how often it is painted.
class CCountingToolBar : public CToolBar {
 public:
  int nPaints = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) ++nPaints;
    return CToolBar::WindowProc(message, wParam, lParam);
  }
};

CRect ItemRect(const CToolBar& bar, int nIndex) {
  CRect r;
  bar.GetItemRect(nIndex, &r);
  return r;
}

QPoint Centre(const CRect& r) {
  return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void WaitForNoTip() {
  QToolTip::hideText();
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
}

// The format bar on the discussion window, made as the window makes it.
class ToolBarTest : public testing::Test {
 protected:
  void SetUp() override {
    m_resources.Add(
        RT_BITMAP, kFormatBarBitmap,
        GlyphStrip({Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow, Qt::gray}));
    ASSERT_TRUE(m_bar.CreateEx(&m_owner, TBSTYLE_FLAT, kFormatBarStyle, AFX_IDW_TOOLBAR));
    ASSERT_TRUE(m_bar.LoadBitmap(kFormatBarBitmap));
    ASSERT_TRUE(m_bar.SetButtons(kFormatIds, kFormatCount));
    const CRect placeholder(8, 40, 408, 66);
    m_bar.MoveWindow(&placeholder);
    m_owner.Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_owner.Widget()));
  }
  void TearDown() override { WaitForNoTip(); }

  QWidget* Bar() { return m_bar.GetWidget(); }
  void Click(int nIndex) {
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, Centre(ItemRect(m_bar, nIndex)));
  }
  static ParentMessage Clicked(UINT nID, QWidget* pBar) {
    return {WM_COMMAND, static_cast<int>(nID), BN_CLICKED, pBar, {}};
  }
  void SendToolTipEvent(int nIndex) {
    const QPoint pt = Centre(ItemRect(m_bar, nIndex));
    QHelpEvent help(QEvent::ToolTip, pt, Bar()->mapToGlobal(pt));
    QApplication::sendEvent(Bar(), &help);
  }

  pvtest::CFakeResourceModule m_resources;
  COwnerWnd m_owner;
  CCountingToolBar m_bar;  // goes before its owner
};

TEST_F(ToolBarTest, SlotsLieFromTheLeftAndAWidenedSeparatorMovesTheSlotsAfterIt) {
  EXPECT_EQ(ItemRect(m_bar, 0), CRect(0, 2, 23, 24));
  EXPECT_EQ(ItemRect(m_bar, 6), CRect(138, 2, 161, 24));
  EXPECT_EQ(ItemRect(m_bar, 7), CRect(161, 2, 167, 24));
  EXPECT_EQ(ItemRect(m_bar, 8), CRect(167, 2, 173, 24));

  // The format bar's two combo boxes.
  m_bar.SetButtonInfo(8, 1115, TBBS_SEPARATOR, 150);
  m_bar.SetButtonInfo(10, 1116, TBBS_SEPARATOR, 50);
  const struct {
    int nIndex;
    CRect rect;
  } after[] = {{6, {138, 2, 161, 24}}, {7, {161, 2, 167, 24}},  {8, {167, 2, 317, 24}},
               {9, {317, 2, 323, 24}}, {10, {323, 2, 373, 24}}, {11, {373, 2, 379, 24}}};
  for (const auto& c : after) EXPECT_EQ(ItemRect(m_bar, c.nIndex), c.rect) << c.nIndex;
  const SIZE size = m_bar.CalcFixedLayout();
  EXPECT_EQ(size.cx, 379);
  EXPECT_EQ(size.cy, 26);

  UINT nID = 0;
  UINT nStyle = 0;
  int iImage = 0;
  m_bar.GetButtonInfo(8, nID, nStyle, iImage);
  EXPECT_EQ(nID, 1115u);
  EXPECT_EQ(nStyle, TBBS_SEPARATOR);
  EXPECT_EQ(iImage, 150);
  EXPECT_EQ(m_bar.CommandToIndex(1116), 10);

  // A separator given a negative width takes no room.
  m_bar.SetButtonInfo(9, ID_SEPARATOR, TBBS_SEPARATOR, -40);
  EXPECT_EQ(ItemRect(m_bar, 10), CRect(317, 2, 367, 24));
}

TEST_F(ToolBarTest, IndexesOutOfRangeAndBadListsChangeNothing) {
  const SIZE before = m_bar.CalcFixedLayout();
  for (int nIndex : {-1, kFormatCount, INT_MAX}) {
    SCOPED_TRACE(nIndex);
    EXPECT_EQ(m_bar.GetItemID(nIndex), 0u);
    EXPECT_EQ(m_bar.GetButtonStyle(nIndex), 0u);
    CRect r(1, 2, 3, 4);
    m_bar.GetItemRect(nIndex, &r);
    EXPECT_EQ(r, CRect(0, 0, 0, 0));
    UINT nID = 7;
    UINT nStyle = 7;
    int iImage = 7;
    m_bar.GetButtonInfo(nIndex, nID, nStyle, iImage);
    EXPECT_EQ(nID + nStyle + static_cast<UINT>(iImage), 21u) << "left as they were";
    m_bar.SetButtonInfo(nIndex, 1, TBBS_SEPARATOR, 500);
    m_bar.SetButtonStyle(nIndex, TBBS_SEPARATOR);
  }
  EXPECT_EQ(m_bar.GetCount(), kFormatCount);
  EXPECT_EQ(m_bar.CalcFixedLayout().cx, before.cx);
  EXPECT_EQ(m_bar.CommandToIndex(12345), -1);

  EXPECT_FALSE(m_bar.SetButtons(nullptr, 3));
  EXPECT_FALSE(m_bar.SetButtons(kFormatIds, -1));
  EXPECT_EQ(m_bar.GetCount(), kFormatCount);
  EXPECT_FALSE(m_bar.LoadBitmap(9999));

  CToolBar orphan;
  CWnd noWindow;
  EXPECT_FALSE(orphan.CreateEx(nullptr));
  EXPECT_FALSE(orphan.CreateEx(&noWindow));
  EXPECT_FALSE(m_bar.CreateEx(&m_owner)) << "made once";

  EXPECT_TRUE(m_bar.SetButtons(nullptr, 0));
  EXPECT_EQ(m_bar.GetCount(), 0);
  EXPECT_EQ(m_bar.CalcFixedLayout().cx, 0);
}

// A bar that makes its controls when it is created can refuse the creation; nothing is left.
class CRefusingBar : public CToolBar {
 public:
  int nCreates = 0;

 protected:
  int OnCreate() {
    ++nCreates;
    return -1;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRefusingBar, CToolBar)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(ToolBarTest, CreationThatTheBarRefusesLeavesNoWindow) {
  const auto nChildren = m_owner.Widget()->findChildren<QWidget*>().size();
  CRefusingBar bar;
  EXPECT_FALSE(bar.CreateEx(&m_owner, TBSTYLE_FLAT, kFormatBarStyle, 59393));
  EXPECT_EQ(bar.nCreates, 1);
  EXPECT_EQ(bar.GetSafeHwnd(), nullptr);
  EXPECT_EQ(m_owner.GetDlgItem(59393), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(m_owner.Widget()->findChildren<QWidget*>().size(), nChildren);
}

TEST_F(ToolBarTest, AClickOnAnEnabledButtonSendsItsCommandToTheOwner) {
  Click(2);
  EXPECT_EQ(m_owner.Commands(), (std::vector<ParentMessage>{Clicked(kBold, Bar())}));
  m_owner.m_received.clear();

  // Released over another button, on a separator, on a disabled button: no command.
  QTest::mousePress(Bar(), Qt::LeftButton, {}, Centre(ItemRect(m_bar, 2)));
  QTest::mouseMove(Bar(), Centre(ItemRect(m_bar, 3)));
  QTest::mouseRelease(Bar(), Qt::LeftButton, {}, Centre(ItemRect(m_bar, 3)));
  Click(7);
  m_bar.SetButtonStyle(3, TBBS_DISABLED);
  Click(3);
  // Disabled while the mouse is down.
  QTest::mousePress(Bar(), Qt::LeftButton, {}, Centre(ItemRect(m_bar, 4)));
  m_bar.SetButtonStyle(4, TBBS_DISABLED);
  QTest::mouseRelease(Bar(), Qt::LeftButton, {}, Centre(ItemRect(m_bar, 4)));
  EXPECT_TRUE(m_owner.Commands().empty());

  // The command goes to the owner, which need not be the parent.
  COwnerWnd other;
  m_bar.SetOwner(&other);
  Click(0);
  EXPECT_TRUE(m_owner.Commands().empty());
  EXPECT_EQ(other.Commands(), (std::vector<ParentMessage>{Clicked(kNoHandler, Bar())}));
  m_bar.SetOwner(nullptr);
}

// The colour command opens its menu under its button: the button's rectangle on the screen is
// where the user clicks it.
TEST_F(ToolBarTest, TheColourButtonsRectangleOnTheScreenIsWhereItIsClicked) {
  const int nIndex = m_bar.CommandToIndex(kColour);
  ASSERT_EQ(nIndex, 5);
  CRect r = ItemRect(m_bar, nIndex);
  EXPECT_EQ(r, CRect(115, 2, 138, 24));
  m_bar.ClientToScreen(&r);
  CPoint ptOnOwner(8 + 115, 40 + 2);
  m_owner.ClientToScreen(&ptOnOwner);
  EXPECT_EQ(r.TopLeft(), ptOnOwner);

  const QPoint ptCentre = Centre(r);
  QTest::mouseClick(Bar(), Qt::LeftButton, {}, Bar()->mapFromGlobal(ptCentre));
  EXPECT_EQ(m_owner.Commands(), (std::vector<ParentMessage>{Clicked(kColour, Bar())}));
}

TEST_F(ToolBarTest, CommandStatesComeFromTheTargetsUpdateHandlers) {
  // One bar updated again and again, as the window does every second: each row starts from
  // what the previous one left.
  const struct {
    const char* name;
    int nBoldCheck;
    BOOL bBoldEnabled;
    BOOL bDisableIfNoHndler;
    UINT nBold;
    UINT nNoHandler;
  } cases[] = {
      {"indeterminate, no handler left alone", 2, TRUE, FALSE, TBBS_INDETERMINATE, 0},
      {"checked, no handler disabled", 1, TRUE, TRUE, TBBS_CHECKED, TBBS_DISABLED},
      {"plain and disabled", 0, FALSE, TRUE, TBBS_DISABLED, TBBS_DISABLED},
      {"checked again and enabled", 1, TRUE, TRUE, TBBS_CHECKED, TBBS_DISABLED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_owner.nBoldCheck = c.nBoldCheck;
    m_owner.bBoldEnabled = c.bBoldEnabled;
    m_owner.boldUpdatesFrom.clear();
    m_bar.OnUpdateCmdUI(&m_owner, c.bDisableIfNoHndler);
    EXPECT_EQ(m_bar.GetButtonStyle(2), c.nBold);
    EXPECT_EQ(m_bar.GetButtonStyle(0), c.nNoHandler);
    EXPECT_EQ(m_bar.GetButtonStyle(3), 0u) << "italic has a command handler";
    EXPECT_EQ(m_bar.GetButtonStyle(7), TBBS_SEPARATOR) << "separators are not updated";
    EXPECT_EQ(m_owner.boldUpdatesFrom, std::vector<CWnd*>{&m_bar});
    EXPECT_TRUE(m_bar.IsWindowEnabled()) << "a button's state is not the bar's";
  }

  // What the update disabled does not click.
  Click(0);
  EXPECT_TRUE(m_owner.Commands().empty());
}

TEST_F(ToolBarTest, AnUpdateThatChangesNothingDoesNotRepaint) {
  m_owner.nBoldCheck = 1;
  m_bar.OnUpdateCmdUI(&m_owner, TRUE);
  QTest::qWait(50);
  const int nPaints = m_bar.nPaints;
  m_bar.OnUpdateCmdUI(&m_owner, TRUE);
  QTest::qWait(50);
  EXPECT_EQ(m_bar.nPaints, nPaints);

  m_owner.nBoldCheck = 0;
  m_bar.OnUpdateCmdUI(&m_owner, TRUE);
  EXPECT_TRUE(QTest::qWaitFor([&] { return m_bar.nPaints > nPaints; }));
}

TEST_F(ToolBarTest, ATooltipShowsTheTextTheOwnerGivesForTheButton) {
  static char szOwnText[] = "Bold";
  const struct {
    const char* name;
    std::function<void(NMTTDISPINFOA*)> answer;
    QString shown;  // empty: no tooltip
  } cases[] = {
      {"into szText", [](NMTTDISPINFOA* p) { std::strcpy(p->szText, "粗体"); }, "粗体"},
      {"a text of its own", [](NMTTDISPINFOA* p) { p->lpszText = szOwnText; }, "Bold"},
      {"all of szText, unterminated",
       [](NMTTDISPINFOA* p) {
         std::memset(p->szText, 'a', sizeof(p->szText));
         p->hinst = reinterpret_cast<HINSTANCE>(~std::uintptr_t{0});  // no zero byte after it
       },
       QString(80, 'a')},
      {"no answer", nullptr, QString()},
      {"no text", [](NMTTDISPINFOA* p) { p->lpszText = nullptr; }, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WaitForNoTip();
    m_owner.tips.clear();
    m_owner.answerTip = c.answer;
    SendToolTipEvent(2);
    ASSERT_EQ(m_owner.tips.size(), 1u);
    const TipRequest& tip = m_owner.tips[0];
    EXPECT_EQ(tip.hwndFrom, m_bar.GetSafeHwnd());
    EXPECT_EQ(tip.idFrom, kBold);
    EXPECT_EQ(tip.code, TTN_NEEDTEXTA);
    EXPECT_TRUE(tip.bTextInField);
    EXPECT_TRUE(tip.bFieldEmpty);
    EXPECT_EQ(tip.uFlags, 0u);
    EXPECT_EQ(QToolTip::isVisible(), !c.shown.isEmpty());
    if (!c.shown.isEmpty()) {
      EXPECT_EQ(QToolTip::text(), c.shown);
    }
  }

  // Separators have no tooltip, and a bar made without tooltips asks nothing.
  m_owner.tips.clear();
  SendToolTipEvent(8);
  CToolBar quiet;
  ASSERT_TRUE(quiet.CreateEx(&m_owner, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP));
  ASSERT_TRUE(quiet.SetButtons(kFormatIds, kFormatCount));
  const QPoint pt = Centre(ItemRect(quiet, 2));
  QHelpEvent help(QEvent::ToolTip, pt, quiet.GetWidget()->mapToGlobal(pt));
  QApplication::sendEvent(quiet.GetWidget(), &help);
  EXPECT_TRUE(m_owner.tips.empty());
}

// ---- how the bar looks -------------------------------------------------------------------------

// The frame a button is drawn with, from its corners: flat (the face colour), raised (light
// top-left, dark bottom-right) or sunken.
std::string FrameOf(const QImage& image, const CRect& r, const QColor& face) {
  const QColor topLeft = image.pixelColor(r.left, r.top);
  const QColor bottomRight = image.pixelColor(r.right - 1, r.bottom - 1);
  if (topLeft == face && bottomRight == face) return "flat";
  return topLeft.lightness() > bottomRight.lightness() ? "raised" : "sunken";
}

TEST(ToolBarLook, GlyphsGoToTheButtonsInOrderAndStatesShowInTheirFrames) {
  // Bitmap 1: three solid glyphs (red, green, blue) and five black columns that make no whole
  // glyph.
  pvtest::CFakeResourceModule module;
  module.Add(RT_BITMAP, 1,
             GlyphStrip({Qt::red, Qt::green, Qt::blue, Qt::black}, 3 * kToolBarGlyphWidth + 5));
  COwnerWnd owner;
  CToolBar bar;
  ASSERT_TRUE(bar.CreateEx(&owner, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP));
  ASSERT_TRUE(bar.LoadBitmap(1));
  const UINT ids[] = {1, ID_SEPARATOR, 2, 3, 4};
  ASSERT_TRUE(bar.SetButtons(ids, 5));
  owner.Widget()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.Widget()));
  QWidget* pBar = bar.GetWidget();
  const QColor face = pBar->palette().color(QPalette::Button);
  // A pixel near the left of the glyph, where the five columns that make no whole glyph are
  // black.
  auto glyphPixel = [&](int nIndex) {
    const CRect r = ItemRect(bar, nIndex);
    return pBar->grab().toImage().pixelColor(r.left + 3 + 2, r.top + 3 + 7);
  };

  // Glyphs are counted over buttons only; the fourth button's glyph would lie in the five
  // columns that make no whole glyph.
  EXPECT_EQ(glyphPixel(0), QColor(Qt::red));
  EXPECT_EQ(glyphPixel(2), QColor(Qt::green));
  EXPECT_EQ(glyphPixel(3), QColor(Qt::blue));
  EXPECT_EQ(glyphPixel(4), face);
  QImage image = pBar->grab().toImage();
  for (int n : {0, 2, 3, 4}) EXPECT_EQ(FrameOf(image, ItemRect(bar, n), face), "flat") << n;
  EXPECT_NE(image.pixelColor(0, image.height() - 1), face) << "the bottom border";

  // Checked: pressed. Disabled: greyed, and flat even under the mouse.
  bar.SetButtonStyle(2, TBBS_CHECKED);
  bar.SetButtonStyle(3, TBBS_DISABLED);
  QTest::mouseMove(pBar, Centre(ItemRect(bar, 3)));
  image = pBar->grab().toImage();
  EXPECT_EQ(FrameOf(image, ItemRect(bar, 2), face), "sunken");
  EXPECT_EQ(FrameOf(image, ItemRect(bar, 3), face), "flat");
  const QColor greyed = glyphPixel(3);
  EXPECT_NE(greyed, QColor(Qt::blue));
  EXPECT_LT(greyed.hsvSaturation(), 64) << greyed.name().toStdString();

  // Under the mouse: raised; pressed while the button is down on it.
  QTest::mouseMove(pBar, Centre(ItemRect(bar, 0)));
  EXPECT_EQ(FrameOf(pBar->grab().toImage(), ItemRect(bar, 0), face), "raised");
  QTest::mousePress(pBar, Qt::LeftButton, {}, Centre(ItemRect(bar, 0)));
  EXPECT_EQ(FrameOf(pBar->grab().toImage(), ItemRect(bar, 0), face), "sunken");
  QTest::mouseMove(pBar, Centre(ItemRect(bar, 4)));
  EXPECT_EQ(FrameOf(pBar->grab().toImage(), ItemRect(bar, 0), face), "flat");
  QTest::mouseRelease(pBar, Qt::LeftButton, {}, Centre(ItemRect(bar, 4)));
  EXPECT_TRUE(owner.Commands().empty());
}

}  // namespace
