// Splitter bars: the modal drag with its limits and exits, the panes it moves and the message it
// sends its parent.
#include "plugin/xySplitterWnd.h"

#include "platform/ui/gdi/DragRect.h"
#include "platform/ui/kernel/MessageMap.h"
#include "tests/plugin/TraceCapture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegion>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kBarId = 1184;
constexpr int kAboveId = 1003;
constexpr int kBelowId = 1002;

// A parent window that records the bars' messages.
class CRecordingParent : public CWnd {
 public:
  struct Moved {
    int nDelta;
    int nId;
    CRect rcBarAtMessage;  // where the bar was when the message came
    bool operator==(const Moved&) const = default;
  };
  std::vector<Moved> m_moves;

 protected:
  LRESULT OnSplitterMoved(WPARAM wParam, LPARAM lParam) {
    CRect rc;
    if (CWnd* pBar = GetDlgItem(static_cast<int>(lParam))) {
      pBar->GetWindowRect(&rc);
      ScreenToClient(&rc);
    }
    m_moves.push_back(
        {static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<int>(lParam), rc});
    return 1;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingParent, CWnd)
ON_MESSAGE(WM_SPLITTER_MOVED, OnSplitterMoved)
END_MESSAGE_MAP()

// Steps of a drag, run inside the drag loop on the bar.
using Step = std::function<void(QWidget*)>;
Step MoveTo(QPoint pt) {
  return [pt](QWidget* pBar) { QTest::mouseMove(pBar, pt); };
}
Step Release(QPoint pt) {
  return [pt](QWidget* pBar) { QTest::mouseRelease(pBar, Qt::LeftButton, Qt::NoModifier, pt); };
}
Step Key(Qt::Key key) {
  return [key](QWidget* pBar) { QTest::keyClick(pBar, key); };
}

// A 300 x 400 window: a pane above (rows 10..199), a 6-pixel bar (200..205), a pane below
// (207..389); all 280 wide from x = 10.
class SplitterTest : public testing::Test {
 protected:
  void SetUp() override {
    m_pTop = std::make_unique<QWidget>();
    m_pTop->setGeometry(100, 100, 300, 400);
    m_parent.Attach(m_pTop.get());
    MakeChild(kAboveId, CRect(10, 10, 290, 199));
    QLabel* pStatic = new QLabel(m_pTop.get());
    pStatic->setGeometry(10, 200, 280, 6);
    CWnd::FromHandle(pStatic)->SetDlgCtrlID(kBarId);
    MakeChild(kBelowId, CRect(10, 207, 290, 390));
    m_pTop->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pTop.get()));
  }
  void TearDown() override {
    m_bar.Unbind();
    m_parent.Detach();
  }

  void MakeChild(int nID, const CRect& rc) {
    QWidget* pChild = new QWidget(m_pTop.get());
    pChild->setGeometry(rc.left, rc.top, rc.Width(), rc.Height());
    CWnd::FromHandle(pChild)->SetDlgCtrlID(nID);
  }
  CRect ClientRectOf(int nID) {
    CRect rc;
    m_parent.GetDlgItem(nID)->GetWindowRect(&rc);
    m_parent.ScreenToClient(&rc);
    return rc;
  }
  QWidget* Bar() { return static_cast<QWidget*>(m_parent.GetDlgItem(kBarId)->GetSafeHwnd()); }

  // Presses the left button on the bar at (x, y) of the bar and, once the drag loop waits for
  // input, runs the steps in order; the press returns when the loop has ended.
  // A drag that the steps failed to end is taken to row 333 and released there, where no test
  // expects the bar, so that a fault shows as a failure rather than a loop that never ends.
  void Drag(QPoint ptPress, std::vector<Step> steps, QWidget* pBar = nullptr) {
    if (pBar == nullptr) pBar = Bar();
    auto pPressing = std::make_shared<bool>(true);
    QTimer::singleShot(0, pBar, [pBar, steps, pPressing] {
      for (const auto& step : steps) step(pBar);
      QTimer::singleShot(0, pBar, [pBar, pPressing] {
        if (!*pPressing) return;
        QTest::mouseMove(pBar, {100, 333});
        QTest::mouseRelease(pBar, Qt::LeftButton, Qt::NoModifier, {100, 333});
      });
    });
    QTest::mousePress(pBar, Qt::LeftButton, Qt::NoModifier, ptPress);
    *pPressing = false;
    // Input the loop left in the thread's queue (the spare release) must not reach the next one.
    MSG msg;
    while (PeekMessage(&msg, TRUE)) {
    }
  }
  std::unique_ptr<QWidget> m_pTop;
  CRecordingParent m_parent;
  CySplitterWnd m_bar;
};

TEST_F(SplitterTest, DragDownMovesBarAndPanesAndTellsTheParent) {
  ASSERT_TRUE(m_bar.BindWithControl(&m_parent, kBarId, nullptr));
  m_bar.m_arrAbove.push_back(kAboveId);
  m_bar.m_arrBelow.push_back(kBelowId);
  EXPECT_TRUE(m_bar.GetStyle() & SS_NOTIFY);

  QRegion shownDuringDrag;
  Drag({100, 3}, {MoveTo({100, 20}), [this, &shownDuringDrag](QWidget* pBar) {
                    // Once the loop has taken the first move: the bar-sized rectangle inverted
                    // there, then on to the end.
                    QTimer::singleShot(0, pBar, [this, pBar, &shownDuringDrag] {
                      shownDuringDrag = DragRectRegion(m_pTop.get());
                      QTest::mouseMove(pBar, {100, 43});
                      QTest::mouseRelease(pBar, Qt::LeftButton, Qt::NoModifier, {100, 43});
                    });
                  }});

  EXPECT_EQ(shownDuringDrag, QRegion(10, 217, 280, 6));
  EXPECT_TRUE(DragRectRegion(m_pTop.get()).isEmpty());  // erased at the end

  EXPECT_EQ(ClientRectOf(kBarId), CRect(10, 240, 290, 246));
  EXPECT_EQ(ClientRectOf(kAboveId), CRect(10, 10, 290, 239));   // ends a pixel above the bar
  EXPECT_EQ(ClientRectOf(kBelowId), CRect(10, 247, 290, 390));  // starts a pixel below it
  ASSERT_EQ(m_parent.m_moves.size(), 1u);
  EXPECT_EQ(m_parent.m_moves[0], (CRecordingParent::Moved{40, kBarId, CRect(10, 240, 290, 246)}));
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// Where the bar stops when dragged far beyond its room, up and down.
struct LimitCase {
  const char* szName;
  int nMinAbove, nMinBelow;
  bool bPanes;
  int nDragTo;       // the pointer's y in the bar's coordinates (pressed at 3)
  int nExpectedTop;  // the bar's top afterwards, in the parent's client area (bar 6 high)
};

class SplitterLimitTest : public SplitterTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(SplitterLimitTest, BarStopsAtItsMinimums) {
  const LimitCase& c = GetParam();
  ASSERT_TRUE(m_bar.BindWithControl(&m_parent, kBarId, nullptr));
  m_bar.SetMinHeight(c.nMinAbove, c.nMinBelow);
  if (c.bPanes) {
    m_bar.m_arrAbove.push_back(kAboveId);
    m_bar.m_arrBelow.push_back(kBelowId);
  }
  Drag({100, 3}, {MoveTo({100, c.nDragTo}), Release({100, c.nDragTo})});
  EXPECT_EQ(ClientRectOf(kBarId), CRect(10, c.nExpectedTop, 290, c.nExpectedTop + 6));
  ASSERT_EQ(m_parent.m_moves.size(), 1u);
  EXPECT_EQ(m_parent.m_moves[0].nDelta, c.nExpectedTop - 200);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SplitterLimitTest,
    testing::Values(
        // The discussion window's minimums, no panes: 91 below the client top, 150 above its
        // bottom (400 - 150 - 6 = 244).
        LimitCase{"WindowMinimumsUp", 91, 150, false, -1000, 91},
        LimitCase{"WindowMinimumsDown", 91, 150, false, 1000, 244},
        // Panes count from their own edges: the pane above starts at 10, the one below ends at 390.
        LimitCase{"PaneAboveUp", 10, 10, true, -1000, 20},
        LimitCase{"PaneBelowDown", 10, 10, true, 1000, 374}),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.szName; });

// Every way of ending the drag takes the position reached, as a release there would.
struct EndCase {
  const char* szName;
  Step end;
};

class SplitterEndTest : public SplitterTest, public testing::WithParamInterface<EndCase> {};

TEST_P(SplitterEndTest, DragEndsAtThePositionReached) {
  ASSERT_TRUE(m_bar.BindWithControl(&m_parent, kBarId, nullptr));
  Drag({100, 3}, {MoveTo({100, 28}), GetParam().end});
  EXPECT_EQ(ClientRectOf(kBarId), CRect(10, 225, 290, 231));
  ASSERT_EQ(m_parent.m_moves.size(), 1u);
  EXPECT_EQ(m_parent.m_moves[0].nDelta, 25);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SplitterEndTest,
    testing::Values(
        EndCase{"LeftRelease", Release({100, 28})}, EndCase{"Escape", Key(Qt::Key_Escape)},
        EndCase{"RightButton",
                [](QWidget* pBar) {
                  QTest::mousePress(pBar, Qt::RightButton, Qt::NoModifier, {100, 28});
                }},
        // Lost once the move has been taken (a loss is noticed before the next message).
        EndCase{
            "CaptureLost",
            [](QWidget* pBar) { QTimer::singleShot(0, pBar, [] { CWnd::ReleaseCapture(); }); }}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.szName; });

TEST_F(SplitterTest, DragThatEndsWhereItBeganDoesNothing) {
  ASSERT_TRUE(m_bar.BindWithControl(&m_parent, kBarId, nullptr));
  m_bar.m_arrAbove.push_back(kAboveId);
  Drag({100, 3}, {Release({100, 3})});
  Drag({100, 3}, {MoveTo({100, 40}), MoveTo({100, 3}), Release({100, 3})});
  EXPECT_EQ(ClientRectOf(kBarId), CRect(10, 200, 290, 206));
  EXPECT_EQ(ClientRectOf(kAboveId), CRect(10, 10, 290, 199));
  EXPECT_TRUE(m_parent.m_moves.empty());
}

// A press that cannot start a drag takes no capture and sends nothing; the input meant for the
// drag then reaches the bar as ordinary input.
TEST_F(SplitterTest, PressWithoutRoomDoesNothing) {
  ASSERT_TRUE(m_bar.BindWithControl(&m_parent, kBarId, nullptr));
  const struct {
    int nMinAbove, nMinBelow;
  } cases[] = {
      {250, 200},  // 450 wanted in 400
      {195, 200},  // 5 rows left between the minimums, for a bar 6 high
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nMinAbove);
    m_bar.SetMinHeight(c.nMinAbove, c.nMinBelow);
    CRect rcClip;
    EXPECT_FALSE(m_bar.GetMouseClipRect(&rcClip, CPoint(100, 3)));
    Drag({100, 3}, {MoveTo({100, 43}), Release({100, 43})});
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(ClientRectOf(kBarId), CRect(10, 200, 290, 206));
    EXPECT_TRUE(m_parent.m_moves.empty());
  }
}

TEST_F(SplitterTest, PressWhileAnotherWindowHoldsTheCaptureDoesNothing) {
  ASSERT_TRUE(m_bar.BindWithControl(&m_parent, kBarId, nullptr));
  CWnd* pOther = m_parent.GetDlgItem(kAboveId);
  pOther->SetCapture();
  // The press straight to the bar, as the capture would send it elsewhere.
  QTimer::singleShot(0, Bar(), [this] {
    QTest::mouseMove(Bar(), {100, 43});
    QTest::mouseRelease(Bar(), Qt::LeftButton, Qt::NoModifier, {100, 43});
  });
  m_bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 3));
  EXPECT_EQ(CWnd::GetCapture(), pOther);
  CWnd::ReleaseCapture();
  QApplication::processEvents();
  EXPECT_EQ(ClientRectOf(kBarId), CRect(10, 200, 290, 206));
  EXPECT_TRUE(m_parent.m_moves.empty());
}

// The drag loop is modal: keys other than Escape go nowhere, while messages posted to other
// windows are still served.
TEST_F(SplitterTest, DragSwallowsKeysAndServesPostedMessages) {
  ASSERT_TRUE(m_bar.BindWithControl(&m_parent, kBarId, nullptr));
  QLineEdit* pEdit = new QLineEdit(m_pTop.get());
  pEdit->setGeometry(10, 392, 100, 8);
  pEdit->show();
  pEdit->setFocus();
  bool bServedDuringDrag = false;
  Drag({100, 3}, {MoveTo({100, 13}), [pEdit](QWidget*) { QTest::keyClicks(pEdit, "abc"); },
                  [this, &bServedDuringDrag](QWidget* pBar) {
                    QTimer::singleShot(0, pBar, [this, &bServedDuringDrag] {
                      bServedDuringDrag = CWnd::GetCapture() == &m_bar;
                      // Ends the drag once the timer has been served inside it.
                      QTest::mouseRelease(Bar(), Qt::LeftButton, Qt::NoModifier, {100, 13});
                    });
                  }});
  EXPECT_TRUE(bServedDuringDrag);
  EXPECT_EQ(pEdit->text(), QString());
  ASSERT_EQ(m_parent.m_moves.size(), 1u);
  EXPECT_EQ(m_parent.m_moves[0].nDelta, 10);
}

TEST_F(SplitterTest, BarShowsItsCursor) {
  QCursor cursor(Qt::SplitVCursor);
  ASSERT_TRUE(m_bar.BindWithControl(&m_parent, kBarId, &cursor));
  // The move is handed to the bar itself: without a button held, QTest moves the system's
  // pointer instead, which a windowing system reports only some time later.
  QMouseEvent move(QEvent::MouseMove, QPointF(100, 3), QPointF(Bar()->mapToGlobal(QPoint(100, 3))),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Bar(), &move);
  EXPECT_EQ(Bar()->cursor().shape(), Qt::SplitVCursor);
}

// Unbinding gives the control back: its presses no longer start drags.
TEST_F(SplitterTest, UnboundControlIsAPlainStaticAgain) {
  ASSERT_TRUE(m_bar.BindWithControl(&m_parent, kBarId, nullptr));
  m_bar.m_arrAbove.push_back(kAboveId);
  m_bar.Unbind();
  EXPECT_EQ(m_bar.GetSafeHwnd(), nullptr);
  EXPECT_TRUE(m_bar.m_arrAbove.empty());
  QTest::mousePress(Bar(), Qt::LeftButton, Qt::NoModifier, {100, 3});
  QTest::mouseMove(Bar(), {100, 43});
  QTest::mouseRelease(Bar(), Qt::LeftButton, Qt::NoModifier, {100, 43});
  EXPECT_EQ(ClientRectOf(kBarId), CRect(10, 200, 290, 206));
  EXPECT_TRUE(m_parent.m_moves.empty());
}

TEST_F(SplitterTest, BindingToAMissingControlStillReportsSuccessAndDoesNothing) {
  EXPECT_TRUE(m_bar.BindWithControl(&m_parent, 4242, nullptr));
  EXPECT_EQ(m_bar.GetSafeHwnd(), nullptr);
  CRect rcClip;
  EXPECT_FALSE(m_bar.GetMouseClipRect(&rcClip, CPoint(0, 0)));
  m_bar.RecalcLayout();
}

// Each bar traces its operations under its own class name.
TEST_F(SplitterTest, DragIsTracedUnderTheBarsClassName) {
  pvtest::CTraceCapture trace("splitter");
  ASSERT_TRUE(m_bar.BindWithControl(&m_parent, kBarId, nullptr));
  Drag({100, 3}, {MoveTo({100, 13}), Release({100, 13})});
  const std::string text = trace.Text();
  for (const char* szName :
       {"BindWithControl", "OnLButtonDown", "GetMouseClipRect", "RecalcLayout"}) {
    EXPECT_NE(text.find(std::string(">CySplitterWnd::") + szName), std::string::npos) << szName;
    EXPECT_NE(text.find(std::string("<CySplitterWnd::") + szName), std::string::npos) << szName;
  }
}

// A window closed while the bar is being dragged may take the bar with it: the loop ends without
// touching it, and the parent hears nothing.
TEST_F(SplitterTest, BarDestroyedDuringTheDragEndsTheLoop) {
  auto* pBar = new CySplitterWnd;
  ASSERT_TRUE(pBar->BindWithControl(&m_parent, kBarId, nullptr));
  QWidget* pStatic = Bar();
  Drag({100, 3},
       {MoveTo({100, 30}),
        [pBar](QWidget* pStatic) {
          QTimer::singleShot(0, pStatic, [pBar] {
            pBar->DestroyWindow();
            delete pBar;
          });
        }},
       pStatic);
  EXPECT_EQ(m_parent.GetDlgItem(kBarId), nullptr);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_TRUE(m_parent.m_moves.empty());
}

// The vertical bar: a 6-pixel column at x = 150 between a pane on the left (10..148) and one on
// the right (157..290), dragged sideways.
TEST_F(SplitterTest, VerticalBarDragsSideways) {
  MakeChild(2001, CRect(10, 10, 148, 190));
  QLabel* pStatic = new QLabel(m_pTop.get());
  pStatic->setGeometry(150, 10, 6, 180);
  CWnd::FromHandle(pStatic)->SetDlgCtrlID(2002);
  pStatic->show();
  MakeChild(2003, CRect(157, 10, 290, 190));
  CxSplitterWnd bar;
  ASSERT_TRUE(bar.BindWithControl(&m_parent, 2002, nullptr));
  bar.m_arrLeft.push_back(2001);
  bar.m_arrRight.push_back(2003);

  // Sideways by 40; the vertical part of the pointer's moves does not count.
  Drag({3, 90}, {MoveTo({43, 90}), Release({43, 200})}, pStatic);

  EXPECT_EQ(ClientRectOf(2002), CRect(190, 10, 196, 190));
  EXPECT_EQ(ClientRectOf(2001), CRect(10, 10, 189, 190));
  EXPECT_EQ(ClientRectOf(2003), CRect(197, 10, 290, 190));
  ASSERT_EQ(m_parent.m_moves.size(), 1u);
  EXPECT_EQ(m_parent.m_moves[0].nDelta, 40);
  EXPECT_EQ(m_parent.m_moves[0].nId, 2002);
  bar.Unbind();
}

}  // namespace
