// Translation of synthesized Qt input into messages: mouse buttons and moves with client
// coordinates and MK_ flags, keys and system keys, PreTranslateMessage of the window chain, the
// cursor a WM_SETCURSOR handler picks, context menus, closing, and Qt's own handling running only
// when a handler asks for default processing.
#include "platform/ui/kernel/MessageMap.h"
#include "platform/ui/kernel/Wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

// Sends Qt events to widgets with a window object attached and compares the messages their
// handlers record. A record holds the message and its two packed arguments, and memberwise
// equality lets a whole sequence be checked in one comparison. Qt acts on the input only if the
// handler calls Default(), which CInputWnd does when bDefault is set. Showing a window can itself
// produce messages, so several tests clear the record before the input they examine.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Seen&) const = default;
};

// Records the input messages it gets; passes them to default processing when asked to.
class CInputWnd : public CWnd {
 public:
  std::vector<Seen> seen;
  bool bDefault = false;
  // Sampled inside OnKeyDown, because GetKeyState answers for the input being handled and not for
  // a later moment.
  bool bControlHeld = false;
  bool bDownAfterDefault = false;
  bool bLeftHeld = false;
  // A plain widget does not have this shape by default, so finding it on the widget shows that the
  // handler's choice was applied.
  QCursor cursor{Qt::SizeVerCursor};

 protected:
  // Records before default processing, which may destroy the window, as it does for WM_CLOSE.
  void Record(UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({message, wParam, lParam});
    if (bDefault) Default();
  }
  // The casts keep the low 16 bits of each coordinate. An x of -3 becomes 0xFFFD and does not
  // spill into the half that holds y.
  static LPARAM Pt(CPoint p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }
  // On a widget that is not a button the cast gives null and bDownAfterDefault keeps its value.
  void OnLButtonDown(UINT n, CPoint p) {
    Record(WM_LBUTTONDOWN, n, Pt(p));
    // Default processing has run by now: a button is down as soon as Default() returns.
    if (auto* pButton = qobject_cast<QAbstractButton*>(GetWidget()))
      bDownAfterDefault = pButton->isDown();
  }
  void OnLButtonUp(UINT n, CPoint p) { Record(WM_LBUTTONUP, n, Pt(p)); }
  void OnLButtonDblClk(UINT n, CPoint p) { Record(WM_LBUTTONDBLCLK, n, Pt(p)); }
  void OnRButtonDown(UINT n, CPoint p) { Record(WM_RBUTTONDOWN, n, Pt(p)); }
  // Key code 1 is the left mouse button, and a negative state means that it is held down.
  void OnMouseMove(UINT n, CPoint p) {
    bLeftHeld = GetKeyState(1) < 0;
    Record(WM_MOUSEMOVE, n, Pt(p));
  }
  // Packs the arguments as a key message does, with the repeat count in the low word and the flags
  // in the high word.
  void OnKeyDown(UINT nChar, UINT nRep, UINT nFlags) {
    bControlHeld = GetKeyState(VK_CONTROL) < 0;
    Record(WM_KEYDOWN, nChar, MAKELPARAM(static_cast<WORD>(nRep), static_cast<WORD>(nFlags)));
  }
  void OnSysKeyDown(UINT nChar, UINT nRep, UINT nFlags) {
    Record(WM_SYSKEYDOWN, nChar, MAKELPARAM(static_cast<WORD>(nRep), static_cast<WORD>(nFlags)));
  }
  void OnContextMenu(CWnd* pWnd, CPoint p) {
    Record(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()), Pt(p));
  }
  // Does not go through Record, so default processing never runs here, even with bDefault set, and
  // cannot replace the cursor just chosen.
  BOOL OnSetCursor(CWnd*, UINT nHitTest, UINT message) {
    seen.push_back({WM_SETCURSOR, nHitTest, static_cast<LPARAM>(message)});
    ::SetCursor(&cursor);
    return TRUE;
  }
  void OnClose() { Record(WM_CLOSE, 0, 0); }
  DECLARE_MESSAGE_MAP()
};

// Messages without an entry here leave no record. That is why the right button's release and key
// releases are absent from the expected lists.
BEGIN_MESSAGE_MAP(CInputWnd, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_KEYDOWN()
ON_WM_SYSKEYDOWN()
ON_WM_CONTEXTMENU()
ON_WM_SETCURSOR()
ON_WM_CLOSE()
END_MESSAGE_MAP()

std::vector<Seen> Without(const std::vector<Seen>& seen, UINT message) {
  // Builds a filtered copy in the original order and leaves the recorded list as it was.
  std::vector<Seen> rest;
  for (const Seen& s : seen)
    if (s.message != message) rest.push_back(s);
  return rest;
}

// The child sits at (40, 30) in a window at (50, 60), so client, parent and screen coordinates
// differ and a mix-up shows in the numbers.
class WndInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_top.setGeometry(50, 60, 300, 200);
    m_pChildWidget = new QWidget(&m_top);
    m_pChildWidget->setGeometry(40, 30, 100, 80);
    ASSERT_TRUE(m_child.Attach(m_pChildWidget));
    m_top.show();
    QCoreApplication::processEvents();
    // Drops what attaching and showing produced, because the tests index the record from 0.
    m_child.seen.clear();
  }
  void TearDown() override { m_child.Detach(); }

  QWidget m_top;
  // Owned by m_top through the Qt parent. m_child is declared after m_top and therefore goes
  // first, while the widget still exists.
  QWidget* m_pChildWidget = nullptr;
  CInputWnd m_child;
};

TEST_F(WndInputTest, MouseButtonsAndMovesArriveInClientCoordinatesWithFlags) {
  QTest::mousePress(m_pChildWidget, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
  QTest::mouseMove(m_pChildWidget, QPoint(15, 22));
  EXPECT_TRUE(m_child.bLeftHeld);  // the button state of the input being handled
  // The released button no longer counts as held, so the expected flags are MK_CONTROL alone,
  // without MK_LBUTTON.
  QTest::mouseRelease(m_pChildWidget, Qt::LeftButton, Qt::ControlModifier, QPoint(16, 23));
  // A position left of the widget checks that a negative coordinate survives the packing into 16
  // bits.
  QTest::mousePress(m_pChildWidget, Qt::RightButton, Qt::NoModifier, QPoint(-3, 5));
  QTest::mouseRelease(m_pChildWidget, Qt::RightButton, Qt::NoModifier, QPoint(-3, 5));
  QTest::mouseDClick(m_pChildWidget, Qt::LeftButton, Qt::NoModifier, QPoint(7, 8));

  const std::vector<Seen> expected = {
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 20)},
      {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(15, 22)},
      {WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(16, 23)},
      {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(static_cast<WORD>(-3), 5)},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(7, 8)},
  };
  EXPECT_EQ(Without(m_child.seen, WM_SETCURSOR), expected);
}

TEST_F(WndInputTest, SetCursorComesBeforePressesAndMovesAndItsCursorIsApplied) {
  QTest::mousePress(m_pChildWidget, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
  QTest::mouseRelease(m_pChildWidget, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
  // Stops the test before the fixed indexes below could run past the end of the record.
  ASSERT_GE(m_child.seen.size(), 3u);
  EXPECT_EQ(m_child.seen[0], (Seen{WM_SETCURSOR, static_cast<WPARAM>(HTCLIENT), WM_LBUTTONDOWN}));
  EXPECT_EQ(m_child.seen[1].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(m_child.seen[2].message,
            static_cast<UINT>(WM_LBUTTONUP));  // no cursor before a release
  EXPECT_EQ(m_pChildWidget->cursor().shape(), Qt::SizeVerCursor);
}

TEST_F(WndInputTest, QtHandlesInputOnlyWhenTheHandlerAsksForDefaultProcessing) {
  auto* pButton = new QPushButton("ok", &m_top);
  CInputWnd button;
  ASSERT_TRUE(button.SubclassWindow(pButton));
  int nClicks = 0;
  QObject::connect(pButton, &QPushButton::clicked, [&] { ++nClicks; });
  // With bDefault off the press is recorded and goes no further, so Qt never sets the button down
  // and the release cannot click it.
  QTest::mouseClick(pButton, Qt::LeftButton);
  EXPECT_EQ(nClicks, 0);  // the handlers consumed press and release
  EXPECT_FALSE(button.bDownAfterDefault);
  // Now Default() hands press and release to Qt. The press makes isDown() true before the handler
  // returns, and the release produces the one click.
  button.bDefault = true;
  QTest::mouseClick(pButton, Qt::LeftButton);
  EXPECT_EQ(nClicks, 1);
  EXPECT_TRUE(button.bDownAfterDefault);
  button.Detach();
}

TEST_F(WndInputTest, KeysAndSystemKeysWithTheKeyboardState) {
  m_pChildWidget->setFocusPolicy(Qt::StrongFocus);
  QTest::keyClick(m_pChildWidget, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(m_child.bControlHeld);
  QTest::keyClick(m_pChildWidget, Qt::Key_S, Qt::AltModifier);
  QTest::keyClick(m_pChildWidget, Qt::Key_Escape);
  EXPECT_FALSE(m_child.bControlHeld);
  // QTest presses the modifier keys themselves first: Ctrl as a key, Alt as a system key.
  ASSERT_EQ(m_child.seen.size(), 5u);
  // The key data is compared with itself, so only the message and the key code are really checked.
  EXPECT_EQ(m_child.seen[0], (Seen{WM_KEYDOWN, VK_CONTROL, m_child.seen[0].lParam}));
  EXPECT_EQ(m_child.seen[2], (Seen{WM_SYSKEYDOWN, VK_MENU, m_child.seen[2].lParam}));
  // Index 2 goes before index 0 so that the first removal does not shift the second. Return, S and
  // Escape remain at 0, 1 and 2.
  m_child.seen.erase(m_child.seen.begin() + 2);
  m_child.seen.erase(m_child.seen.begin());
  EXPECT_EQ(m_child.seen[0].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(m_child.seen[0].wParam, static_cast<WPARAM>(VK_RETURN));
  EXPECT_EQ(m_child.seen[1].message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(m_child.seen[1].wParam, static_cast<WPARAM>('S'));
  EXPECT_TRUE(HIWORD(m_child.seen[1].lParam) & (1u << 13));  // Alt held: bit 29 of the key data
  EXPECT_EQ(m_child.seen[2].wParam, static_cast<WPARAM>(VK_ESCAPE));
}

TEST_F(WndInputTest, ContextMenuCarriesTheScreenPosition) {
  // Computed because the window's place on the screen is not certain to be the one asked for.
  const QPoint global = m_pChildWidget->mapToGlobal(QPoint(5, 6));
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 6), global);
  QCoreApplication::sendEvent(m_pChildWidget, &event);
  ASSERT_EQ(m_child.seen.size(), 1u);
  // The window handle is the widget's own address, so the pointer can be compared with wParam.
  EXPECT_EQ(m_child.seen[0],
            (Seen{WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_pChildWidget),
                  MAKELPARAM(static_cast<WORD>(global.x()), static_cast<WORD>(global.y()))}));
}

TEST(WndClose, CloseWithoutDefaultKeepsTheWindowWithDefaultDestroysIt) {
  // Allocated with new because the default handling of WM_CLOSE deletes the widget.
  auto* pWidget = new QWidget();
  CInputWnd wnd;
  ASSERT_TRUE(wnd.Attach(pWidget));
  pWidget->show();
  // Becomes null when the widget is deleted, so the test can ask about it without touching freed
  // memory.
  QPointer<QWidget> guard(pWidget);
  pWidget->close();
  EXPECT_EQ(wnd.seen, (std::vector<Seen>{{WM_CLOSE, 0, 0}}));
  EXPECT_TRUE(pWidget->isVisible());
  wnd.bDefault = true;
  pWidget->close();
  EXPECT_FALSE(wnd.IsWindow());
  // The window stops being one at once, but the widget's deletion is deferred. No event loop runs
  // here, so the deletion is delivered by hand before the guard is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
}

// A dialog-like window that looks at its controls' keys first.
class CPreTranslatingWnd : public CWnd {
 public:
  std::vector<MSG> seen;
  // Stores a copy of the message before deciding. TRUE, given only for Ctrl+Enter, stops the key
  // before the control gets it; other keys go on.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    seen.push_back(*pMsg);
    return pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && GetKeyState(VK_CONTROL) < 0;
  }
};

TEST(WndPreTranslate, TheWindowSeesItsChildsKeysOnceAndCanConsumeThem) {
  QWidget top;
  auto* pPanel = new QWidget(&top);  // keys the editor ignores travel up through the panel
  auto* pEdit = new QTextEdit(pPanel);
  CPreTranslatingWnd wnd;
  ASSERT_TRUE(wnd.Attach(&top));
  top.show();

  QTest::keyClick(pEdit, Qt::Key_X);
  QTest::keyClick(pEdit, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(pEdit, Qt::Key_F5);    // QTextEdit ignores it: it propagates to the parents
  EXPECT_EQ(pEdit->toPlainText(), "x");  // Ctrl+Enter never reached the editor
  // X, Ctrl, Return and F5 make four. F5 climbs through two parents, so asking the window again at
  // each step would lengthen the list.
  ASSERT_EQ(wnd.seen.size(), 4u);        // with the Ctrl key's own press
  EXPECT_EQ(wnd.seen[1].wParam, static_cast<WPARAM>(VK_CONTROL));
  wnd.seen.erase(wnd.seen.begin() + 1);
  // The message names the editor the key was meant for, not the window that is asked about it.
  EXPECT_EQ(wnd.seen[0].hwnd, pEdit);
  EXPECT_EQ(wnd.seen[0].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(wnd.seen[0].wParam, static_cast<WPARAM>('X'));
  EXPECT_EQ(wnd.seen[1].wParam, static_cast<WPARAM>(VK_RETURN));
  EXPECT_EQ(wnd.seen[2].wParam, static_cast<WPARAM>(0x74));  // F5
  wnd.Detach();
}

// An editor whose handler of one key types another key into it before leaving its own key to
// default processing.
class CKeyTypingWnd : public CWnd {
 protected:
  void OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == 0x74) QTest::keyClick(GetWidget(), Qt::Key_X);  // F5
    Default();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKeyTypingWnd, CWnd)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST(WndPreTranslate, AKeyTypedWhileAnotherIsDeliveredLeavesTheOtherOneAskedOnce) {
  QWidget top;
  auto* pPanel = new QWidget(&top);
  auto* pEdit = new QTextEdit(pPanel);
  CPreTranslatingWnd wnd;
  CKeyTypingWnd editor;
  ASSERT_TRUE(wnd.Attach(&top));
  ASSERT_TRUE(editor.Attach(pEdit));
  top.show();
  pEdit->setFocus();

  // F5 is typed first; the editor ignores it once the inner X is done, and it goes on to the
  // parents, which must not be asked about it again.
  QTest::keyClick(pEdit, Qt::Key_F5);
  EXPECT_EQ(pEdit->toPlainText(), "x");
  std::vector<WPARAM> asked;
  for (const MSG& msg : wnd.seen) asked.push_back(msg.wParam);
  EXPECT_EQ(asked, (std::vector<WPARAM>{0x74, 'X'}));
  editor.Detach();
  wnd.Detach();
}

// A window with a caption strip at its top (hit test) that hears focus and scroll messages.
class CCaptionWnd : public CWnd {
 public:
  std::vector<Seen> seen;

 protected:
  // The point arrives in screen coordinates and is converted in a copy. The first test point, y =
  // 5, falls in the strip of ten rows and gives HTCAPTION; y = 50 gives HTCLIENT.
  LRESULT OnNcHitTest(CPoint point) {
    CPoint client = point;
    ScreenToClient(&client);
    return client.y < 10 ? HTCAPTION : HTCLIENT;
  }
  void OnNcLButtonDblClk(UINT nHitTest, CPoint) {
    seen.push_back({WM_NCLBUTTONDBLCLK, nHitTest, 0});
  }
  void OnLButtonDblClk(UINT, CPoint) { seen.push_back({WM_LBUTTONDBLCLK, 0, 0}); }
  // A null window is recorded as handle 0. Default() lets the widget's own focus handling go on.
  void OnSetFocus(CWnd* pOld) {
    seen.push_back(
        {WM_SETFOCUS, reinterpret_cast<WPARAM>(pOld ? pOld->GetSafeHwnd() : nullptr), 0});
    Default();
  }
  void OnKillFocus(CWnd* pNew) {
    seen.push_back(
        {WM_KILLFOCUS, reinterpret_cast<WPARAM>(pNew ? pNew->GetSafeHwnd() : nullptr), 0});
    Default();
  }
  void OnVScroll(UINT nCode, UINT, CWnd*) {
    seen.push_back({WM_VSCROLL, nCode, 0});
    Default();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCaptionWnd, CWnd)
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_LBUTTONDBLCLK()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

TEST(WndInputHitTest, ADoubleClickWhereTheHitTestSaysCaptionIsANonClientOne) {
  QWidget widget;
  widget.resize(100, 100);
  CCaptionWnd wnd;
  ASSERT_TRUE(wnd.Attach(&widget));
  widget.show();
  QTest::mouseDClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 5));
  QTest::mouseDClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  EXPECT_EQ(wnd.seen, (std::vector<Seen>{{WM_NCLBUTTONDBLCLK, static_cast<WPARAM>(HTCAPTION), 0},
                                         {WM_LBUTTONDBLCLK, 0, 0}}));
  wnd.Detach();
}

TEST(WndInputFocus, FocusMessagesNameTheWindowOnTheOtherSide) {
  QWidget top;
  auto* pFirst = new QWidget(&top);
  auto* pSecond = new QWidget(&top);
  pFirst->setFocusPolicy(Qt::StrongFocus);
  pSecond->setFocusPolicy(Qt::StrongFocus);
  CCaptionWnd first, second;
  ASSERT_TRUE(first.Attach(pFirst));
  ASSERT_TRUE(second.Attach(pSecond));
  top.show();
  top.activateWindow();
  // Focus events reach a widget only in the active window; before that, setFocus() would merely be
  // remembered.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
  pFirst->setFocus();
  // Removes the first widget's own WM_SETFOCUS, so that only the loss of focus remains to be
  // compared.
  first.seen.clear();
  // The result is the window that had the focus before, given as the attached object itself.
  EXPECT_EQ(second.SetFocus(), &first);
  EXPECT_EQ(CWnd::GetFocus(), &second);
  EXPECT_EQ(first.seen, (std::vector<Seen>{{WM_KILLFOCUS, reinterpret_cast<WPARAM>(pSecond), 0}}));
  EXPECT_EQ(second.seen, (std::vector<Seen>{{WM_SETFOCUS, reinterpret_cast<WPARAM>(pFirst), 0}}));
  first.Detach();
  second.Detach();
}

TEST(WndInputScroll, OperatingAScrollBarOfAnEditorSendsItScrollMessages) {
  QTextEdit edit;
  edit.resize(200, 60);
  // 200 lines in a widget 60 pixels high give the scroll bar a range; without one the actions
  // below would have nothing to move.
  edit.setPlainText(QString("line\n").repeated(200));
  CCaptionWnd wnd;
  ASSERT_TRUE(wnd.Attach(&edit));
  edit.show();
  QCoreApplication::processEvents();
  wnd.seen.clear();  // the focus it took on showing
  // A single step down arrives as code 1, a page up as 2 and the jump to the end as 7.
  edit.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  edit.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
  edit.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(wnd.seen,
            (std::vector<Seen>{{WM_VSCROLL, 1, 0}, {WM_VSCROLL, 2, 0}, {WM_VSCROLL, 7, 0}}));
  wnd.Detach();
}

class CRestoreWatcher : public CWnd {
 public:
  // One entry for each restore command, so its length counts the commands and its values tell the
  // state at that moment.
  std::vector<bool> zoomedAtRestore;

 protected:
  LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam) {
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // comparing. IsZoomed() is read before the default processing below can change the state.
    if ((wParam & 0xFFF0) == SC_RESTORE) zoomedAtRestore.push_back(IsZoomed() != FALSE);
    return DefWindowProc(WM_SYSCOMMAND, wParam, lParam);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRestoreWatcher, CWnd)
ON_MESSAGE(WM_SYSCOMMAND, OnSysCommand)
END_MESSAGE_MAP()

TEST(WndInputRestore, ARestoreByTheWindowingSystemArrivesAsTheRestoreCommandWhileStillMaximized) {
  QWidget widget;
  CRestoreWatcher wnd;
  ASSERT_TRUE(wnd.Attach(&widget));
  widget.showMaximized();
  widget.showMinimized();  // not from maximized to normal: no command
  widget.showMaximized();
  // The one step from maximized straight to normal, and so the source of the single entry expected
  // below.
  widget.showNormal();
  EXPECT_EQ(wnd.zoomedAtRestore, (std::vector<bool>{true}));
  EXPECT_FALSE(wnd.IsZoomed());
  wnd.Detach();
}

}  // namespace
