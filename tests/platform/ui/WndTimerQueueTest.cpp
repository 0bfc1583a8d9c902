// Timers by id, and the thread's message queue of modal loops: input taken from Qt while
// GetMessage waits, other work served meanwhile, loss of the capture waking the loop, and the
// cursor clip applied to the positions it reports.
#include "platform/ui/kernel/MessageMap.h"
#include "platform/ui/kernel/Wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <map>
#include <vector>

namespace {

constexpr UINT kPing = WM_USER + 7;

class CTimerWnd : public CWnd {
 public:
  std::map<UINT_PTR, int> fired;
  UINT_PTR nKillOnFire = 0;
  std::vector<UINT> mouse;
  int nPings = 0;
  int nCaptureChanges = 0;
  bool bReleaseOnMove = false;

 protected:
  void OnTimer(UINT_PTR nID) {
    ++fired[nID];
    if (nID == nKillOnFire) {
      EXPECT_TRUE(KillTimer(nID));
      EXPECT_FALSE(KillTimer(nID));  // a second kill is harmless
    }
  }
  void OnMouseMove(UINT, CPoint) {
    mouse.push_back(WM_MOUSEMOVE);
    if (bReleaseOnMove) ReleaseCapture();
  }
  LRESULT OnPing(WPARAM, LPARAM) {
    ++nPings;
    return 0;
  }
  void OnCaptureChanged(CWnd*) { ++nCaptureChanges; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTimerWnd, CWnd)
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_MESSAGE(kPing, OnPing)
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

TEST(WndTimers, FireByIdRestartWithANewPeriodAndStopWhenKilledOrDestroyed) {
  QWidget widget;
  CTimerWnd wnd;
  ASSERT_TRUE(wnd.Attach(&widget));
  EXPECT_EQ(wnd.SetTimer(10, 1), 10u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return wnd.fired[10] >= 2; }));

  // Set again with a long period: the old short one is gone.
  EXPECT_EQ(wnd.SetTimer(10, 3600 * 1000), 10u);
  const int nBefore = wnd.fired[10];
  wnd.nKillOnFire = 11;
  wnd.SetTimer(11, 1);  // kills itself on its first WM_TIMER
  wnd.SetTimer(12, 1);  // the clock of this test
  ASSERT_TRUE(QTest::qWaitFor([&] { return wnd.fired[12] >= 5; }));
  EXPECT_EQ(wnd.fired[10], nBefore);
  EXPECT_EQ(wnd.fired[11], 1);
  EXPECT_FALSE(wnd.KillTimer(99));
  wnd.Detach();

  // A destroyed window's timers stop; another window's keep going.
  auto* pDoomed = new QWidget();
  CTimerWnd doomed;
  ASSERT_TRUE(doomed.Attach(pDoomed));
  doomed.SetTimer(1, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return doomed.fired[1] >= 1; }));
  doomed.DestroyWindow();
  const int nDoomed = doomed.fired[1];
  QWidget clockWidget;
  CTimerWnd clock;
  ASSERT_TRUE(clock.Attach(&clockWidget));
  clock.SetTimer(1, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return clock.fired[1] >= 5; }));
  EXPECT_EQ(doomed.fired[1], nDoomed);
  EXPECT_EQ(doomed.SetTimer(2, 1), 0u);  // no window: no timer
  clock.Detach();
}

class ModalQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_top.setGeometry(100, 100, 300, 200);
    ASSERT_TRUE(m_wnd.Attach(&m_top));
    m_top.show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    CWnd::ReleaseCapture();
    ClipCursor(nullptr);
    m_wnd.Detach();
  }
  // Mouse input that arrives once the loop waits. (Qt's mouse events of one device share their
  // point data, so each is made when it is delivered.)
  static void SendMouseSoon(QWidget* pWidget, QEvent::Type type, QPoint global,
                            Qt::MouseButton button, Qt::MouseButtons buttons) {
    QTimer::singleShot(0, pWidget, [=] {
      QMouseEvent event(type, QPointF(pWidget->mapFromGlobal(global)), QPointF(global), button,
                        buttons, Qt::NoModifier);
      QCoreApplication::sendEvent(pWidget, &event);
    });
  }
  void SendMouseSoon(QEvent::Type type, QPoint local, Qt::MouseButton button,
                     Qt::MouseButtons buttons) {
    SendMouseSoon(&m_top, type, m_top.mapToGlobal(local), button, buttons);
  }

  QWidget m_top;
  CTimerWnd m_wnd;
};

TEST_F(ModalQueueTest, GetMessageTakesMouseInputFromQtAndDispatchHandsItToTheWindow) {
  SendMouseSoon(QEvent::MouseMove, QPoint(30, 40), Qt::NoButton, Qt::LeftButton);
  SendMouseSoon(QEvent::MouseButtonRelease, QPoint(31, 41), Qt::LeftButton, Qt::NoButton);
  m_wnd.PostMessage(kPing);

  MSG msg{};
  ASSERT_TRUE(GetMessage(&msg));
  EXPECT_EQ(msg.hwnd, &m_top);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(GET_X_LPARAM(msg.lParam), 30);
  EXPECT_EQ(GET_Y_LPARAM(msg.lParam), 40);
  const QPoint global = m_top.mapToGlobal(QPoint(30, 40));
  EXPECT_EQ(CPoint(msg.pt), CPoint(global.x(), global.y()));
  EXPECT_TRUE(m_wnd.mouse.empty());  // the window's own translation never saw it
  EXPECT_EQ(m_wnd.nPings, 1);        // posted messages were served meanwhile

  DispatchMessage(&msg);
  EXPECT_EQ(m_wnd.mouse, (std::vector<UINT>{WM_MOUSEMOVE}));
  ASSERT_TRUE(GetMessage(&msg));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_FALSE(PeekMessage(&msg, TRUE));  // nothing left
}

TEST_F(ModalQueueTest, KeysAreQueuedTimersKeepRunningWhileTheLoopWaits) {
  m_wnd.nKillOnFire = 5;
  m_wnd.SetTimer(5, 1);
  // The key arrives only after the timer has had its turn inside the wait.
  QTimer::singleShot(5, &m_top, [this] {
    QCoreApplication::postEvent(&m_top,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  MSG msg{};
  ASSERT_TRUE(GetMessage(&msg));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_ESCAPE));
  EXPECT_EQ(m_wnd.fired[5], 1);
}

// A queued key carries what the window's own translation gives it: the system message for Alt,
// the scan code, the Alt bit and the repeat bit.
TEST_F(ModalQueueTest, QueuedKeysCarryTheirScanCodeAltAndRepeat) {
  struct Case {
    const char* name;
    int nKey;
    Qt::KeyboardModifiers modifiers;
    quint32 nScanCode;
    bool bRepeat;
    UINT nExpectedMessage;
    LPARAM nExpectedParam;
  };
  const Case cases[] = {
      {"repeated letter", Qt::Key_A, Qt::NoModifier, 0x1E, true, WM_KEYDOWN,
       static_cast<LPARAM>(1 | (0x1Eu << 16) | (1u << 30))},
      {"Alt itself", Qt::Key_Alt, Qt::NoModifier, 0x38, false, WM_SYSKEYDOWN,
       static_cast<LPARAM>(1 | (0x38u << 16) | (1u << 29))},
      {"Alt+F", Qt::Key_F, Qt::AltModifier, 0x21, false, WM_SYSKEYDOWN,
       static_cast<LPARAM>(1 | (0x21u << 16) | (1u << 29))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTimer::singleShot(0, &m_top, [&] {
      QCoreApplication::postEvent(&m_top, new QKeyEvent(QEvent::KeyPress, c.nKey, c.modifiers,
                                                        c.nScanCode, 0, 0, QString(), c.bRepeat));
    });
    MSG msg{};
    ASSERT_TRUE(GetMessage(&msg));
    EXPECT_EQ(msg.message, c.nExpectedMessage);
    EXPECT_EQ(msg.lParam, c.nExpectedParam);
  }
}

TEST_F(ModalQueueTest, LosingTheCaptureWakesTheLoop) {
  QWidget otherWidget;
  CTimerWnd other;
  ASSERT_TRUE(other.Attach(&otherWidget));
  EXPECT_EQ(m_wnd.SetCapture(), nullptr);
  EXPECT_EQ(CWnd::GetCapture(), &m_wnd);
  QTimer::singleShot(0, &otherWidget, [&] { other.SetCapture(); });
  MSG msg{};
  ASSERT_TRUE(GetMessage(&msg));
  EXPECT_EQ(msg.hwnd, &m_top);
  EXPECT_EQ(CWnd::GetCapture(), &other);
  EXPECT_EQ(m_wnd.nCaptureChanges, 1);

  // Lost while the loop dispatches a message: the next wait still ends.
  MSG move{};
  SendMouseSoon(QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::LeftButton);
  ASSERT_TRUE(GetMessage(&move));
  EXPECT_EQ(move.message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(move.hwnd, &otherWidget);
  EXPECT_EQ(CWnd::GetCapture(), &other);
  other.bReleaseOnMove = true;
  DispatchMessage(&move);
  EXPECT_EQ(other.mouse, (std::vector<UINT>{WM_MOUSEMOVE}));
  QTimer safety;  // without the wake-up the wait would last for ever: fail instead
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout,
                   [this] { SendMouseSoon(QEvent::MouseMove, {}, {}, {}); });
  safety.start(5000);
  ASSERT_TRUE(GetMessage(&msg));
  safety.stop();
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_NULL));
  EXPECT_EQ(msg.hwnd, &otherWidget);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  other.SetCapture();

  // Released, and hidden: the holder hears of it each time.
  EXPECT_TRUE(CWnd::ReleaseCapture());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(other.nCaptureChanges, 2);
  m_wnd.SetCapture();
  m_top.hide();
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(m_wnd.nCaptureChanges, 2);
  other.Detach();
}

TEST_F(ModalQueueTest, TheCursorClipBoundsReportedPositionsAndTheCaptureGetsTheInput) {
  QWidget otherWidget;
  otherWidget.setGeometry(500, 100, 100, 100);
  otherWidget.show();
  const QPoint origin = m_top.mapToGlobal(QPoint(0, 0));
  const RECT clip{origin.x() + 10, origin.y() + 20, origin.x() + 50, origin.y() + 60};
  ClipCursor(&clip);
  RECT read{};
  ASSERT_TRUE(GetClipCursor(&read));
  EXPECT_EQ(CRect(read), CRect(clip));
  m_wnd.SetCapture();

  // A move far right and below, over another widget: it comes to the capture, clamped.
  const QPoint far = origin + QPoint(400, 300);
  SendMouseSoon(&otherWidget, QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
  MSG msg{};
  ASSERT_TRUE(GetMessage(&msg));
  EXPECT_EQ(msg.hwnd, &m_top);
  EXPECT_EQ(CPoint(msg.pt), CPoint(clip.right - 1, clip.bottom - 1));
  EXPECT_EQ(GET_X_LPARAM(msg.lParam), 49);
  EXPECT_EQ(GET_Y_LPARAM(msg.lParam), 59);

  QCursor::setPos(origin - QPoint(30, 30));
  POINT pt{};
  ASSERT_TRUE(GetCursorPos(&pt));
  EXPECT_EQ(CPoint(pt), CPoint(clip.left, clip.top));

  ClipCursor(nullptr);
  ASSERT_TRUE(GetClipCursor(&read));
  EXPECT_FALSE(CRect(read) == CRect(clip));  // the whole screen again
}

// The capture goes after the loop's last message, by the loop's own code or after the loop has
// ended, with no return to Qt before the next loop: that loop's first message is its own input.
TEST_F(ModalQueueTest, ACaptureLostOutsideTheLoopsCallsWakesNoLaterLoop) {
  const struct {
    const char* szHow;
    void (*lose)(QWidget* pHolder);
  } cases[] = {
      {"released", [](QWidget*) { CWnd::ReleaseCapture(); }},
      {"hidden", [](QWidget* pHolder) { pHolder->hide(); }},
      {"destroyed", [](QWidget* pHolder) { delete pHolder; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szHow);
    auto* pHolder = new QWidget(&m_top);
    pHolder->setGeometry(0, 0, 50, 50);
    pHolder->show();
    const QPointer<QWidget> guard(pHolder);
    CTimerWnd holder;
    ASSERT_TRUE(holder.Attach(pHolder));
    holder.SetCapture();
    SendMouseSoon(QEvent::MouseMove, QPoint(3, 4), Qt::NoButton, Qt::LeftButton);
    MSG msg{};
    ASSERT_TRUE(GetMessage(&msg));
    EXPECT_EQ(msg.hwnd, pHolder);
    c.lose(pHolder);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    if (guard.isNull()) {
      EXPECT_EQ(CWnd::FromHandle(pHolder), nullptr);  // nothing of the gone holder is kept
    }

    SendMouseSoon(QEvent::MouseMove, QPoint(70, 80), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(GetMessage(&msg));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(msg.hwnd, &m_top);
    EXPECT_EQ(GET_X_LPARAM(msg.lParam), 70);
    holder.Detach();
    delete guard.data();
  }
}

// A key dispatched from the queue whose handler takes messages itself (a loop of its own).
class CNestingWnd : public CWnd {
 public:
  std::vector<UINT> innerKeys;

 protected:
  void OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == 'A') {
      QTimer::singleShot(0, GetWidget(), [this] { QTest::keyClick(GetWidget(), Qt::Key_B); });
      MSG msg{};
      for (int i = 0; i < 1000 && innerKeys.empty(); ++i)
        if (PeekMessage(&msg, TRUE) && msg.message == WM_KEYDOWN) innerKeys.push_back(msg.wParam);
    }
    Default();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNestingWnd, CWnd)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST(ModalQueueNesting, ALoopInsideADispatchedKeyGetsItsOwnInput) {
  QLineEdit edit;
  CNestingWnd wnd;
  ASSERT_TRUE(wnd.Attach(&edit));
  edit.show();
  QTimer::singleShot(0, &edit, [&] { QTest::keyClick(&edit, Qt::Key_A); });
  MSG msg{};
  ASSERT_TRUE(GetMessage(&msg));
  ASSERT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
  DispatchMessage(&msg);  // the key handed back to Qt outlives the inner loop
  EXPECT_EQ(wnd.innerKeys, (std::vector<UINT>{'B'}));
  EXPECT_EQ(edit.text(), "a");
  while (PeekMessage(&msg, TRUE)) {
  }
  wnd.Detach();
}

// While a loop waits, a timer opens a modal dialog and runs a nested event loop: both get their
// own input, and the waiting loop gets the input that comes after them.
TEST_F(ModalQueueTest, ADialogOpenedWhileTheLoopWaitsGetsItsInput) {
  bool bDialogClosed = false;
  QString typed;
  QTimer::singleShot(0, &m_top, [&] {
    QDialog dialog;
    auto* pOk = new QPushButton("OK", &dialog);
    QObject::connect(pOk, &QPushButton::clicked, &dialog, &QDialog::accept);
    QTimer::singleShot(0, pOk, [pOk] { QTest::mouseClick(pOk, Qt::LeftButton); });
    QTimer guard;  // ends a dialog that never got its click, so that the case fails
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &dialog, &QDialog::reject);
    guard.start(5000);
    bDialogClosed = dialog.exec() == QDialog::Accepted;

    QLineEdit box;
    box.show();
    QEventLoop inner;
    QTimer::singleShot(0, &box, [&] {
      QTest::keyClicks(&box, "ok");
      inner.quit();
    });
    inner.exec();
    typed = box.text();
    SendMouseSoon(QEvent::MouseButtonRelease, QPoint(3, 4), Qt::LeftButton, Qt::NoButton);
  });
  MSG msg{};
  ASSERT_TRUE(GetMessage(&msg));
  EXPECT_TRUE(bDialogClosed);
  EXPECT_EQ(typed, "ok");
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_FALSE(PeekMessage(&msg, TRUE));
}

// The user lets go and types at once: what came after the loop's last message goes back to Qt,
// to a widget still there, and nothing of the finished loop reaches the next one.
TEST_F(ModalQueueTest, InputLeftWhenTheLoopEndsGoesBackToQtAndNoWakeUpOutlivesIt) {
  auto* pEdit = new QLineEdit(&m_top);
  auto* pDoomed = new QWidget(&m_top);
  pDoomed->setGeometry(0, 100, 50, 50);
  pEdit->show();
  pDoomed->show();
  pEdit->setFocus();
  m_wnd.SetCapture();
  QTimer::singleShot(0, &m_top, [&] {
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(1, 1),
                   QPointF(m_top.mapToGlobal(QPoint(1, 1))), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(&m_top, &up);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(pEdit, &key);
    const QPoint pt = pDoomed->mapToGlobal(QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(pt), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(pDoomed, &move);
  });
  MSG msg{};
  ASSERT_TRUE(GetMessage(&msg));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONUP));
  delete pDoomed;  // its move is left in the queue
  CWnd::ReleaseCapture();
  QCoreApplication::processEvents();  // control is back in Qt: the loop is over
  EXPECT_EQ(pEdit->text(), "a");
  EXPECT_TRUE(m_wnd.mouse.empty());  // the gone widget's move went nowhere else

  // The next loop's first message is its own input, not a leftover nor a wake-up.
  m_wnd.SetCapture();
  CWnd::ReleaseCapture();
  EXPECT_FALSE(PeekMessage(&msg, TRUE));
  SendMouseSoon(QEvent::MouseMove, QPoint(7, 8), Qt::NoButton, Qt::NoButton);
  ASSERT_TRUE(GetMessage(&msg));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(GET_X_LPARAM(msg.lParam), 7);
}

}  // namespace
