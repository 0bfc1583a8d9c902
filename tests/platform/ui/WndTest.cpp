// The window object: message maps and their base maps, sending and posting, rectangles, moving
// and sizing with flags, the minimum size, destruction order.
#include "platform/ui/gdi/DC.h"
#include "platform/ui/kernel/MessageMap.h"
#include "platform/ui/kernel/Wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Checks CWnd as an object placed over a QWidget: message lookup, delivery, handles, destruction,
// geometry, styles and text. Handlers record what they receive, and the tests compare those
// records with the widget's real state. Sent messages can be checked at once, posted ones only
// after Settle() has run the queue. A window object and its widget may end at different times, so
// several tests remove one while the other, or its old handle, is still in use.
constexpr UINT kPing = WM_USER + 1;
constexpr UINT kPong = WM_USER + 2;
constexpr UINT kOnlyBase = WM_USER + 3;

// Delivers the posted events first and then handles whatever else is pending, including what those
// events caused.
void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// A base window whose map the derived one falls back to.
class CBaseWnd : public CWnd {
 public:
  std::vector<std::string> log;

 protected:
  // The ping handlers and OnOnlyBase return 1, 2 and 3, so a result alone tells which one ran.
  LRESULT OnPing(WPARAM wParam, LPARAM) {
    log.push_back("base ping " + std::to_string(wParam));
    return 1;
  }
  LRESULT OnOnlyBase(WPARAM, LPARAM) {
    log.push_back("base only");
    return 3;
  }
  DECLARE_MESSAGE_MAP()
};

// The second name is the class whose map is searched when this one has no entry. The derived map
// names CBaseWnd in the same way, which forms the chain.
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_MESSAGE(kPing, OnPing)
ON_MESSAGE(kOnlyBase, OnOnlyBase)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
 public:
  std::vector<UINT> commands;

 protected:
  // This is not a virtual override. The derived map is searched first and its entry ends the
  // search, so the base handler of the same name does not run.
  LRESULT OnPing(WPARAM wParam, LPARAM lParam) {
    log.push_back("derived ping " + std::to_string(wParam) + " " + std::to_string(lParam));
    return 2;
  }
  // A range handler is told the id, while OnBold gets no argument and has to record its own
  // number.
  void OnColour(UINT nID) { commands.push_back(nID); }
  void OnBold() { commands.push_back(32799); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
ON_MESSAGE(kPing, OnPing)
ON_COMMAND(32799, OnBold)
ON_COMMAND_RANGE(32782, 32798, OnColour)
END_MESSAGE_MAP()

TEST(WndMessageMap, DerivedEntryWinsAndBaseEntriesStillServe) {
  QWidget widget;
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.Attach(&widget));
  EXPECT_EQ(wnd.SendMessage(kPing, 7, 9), 2);
  // Not in the derived map, so the lookup goes on to the base map and finds the handler that
  // returns 3.
  EXPECT_EQ(wnd.SendMessage(kOnlyBase), 3);
  EXPECT_EQ(wnd.SendMessage(kPong), 0);  // no entry anywhere: default processing
  EXPECT_EQ(wnd.log, (std::vector<std::string>{"derived ping 7 9", "base only"}));
  wnd.Detach();
}

TEST(WndMessageMap, CommandsByIdAndRangeIncludingItsEnds) {
  QWidget widget;
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.Attach(&widget));
  // Both ends of the range and a value inside it match. 32799 has its own entry, and 32781 and
  // 32800 lie just outside and leave no record.
  for (UINT nID : {32782u, 32790u, 32798u, 32799u, 32781u, 32800u})
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
  EXPECT_EQ(wnd.commands, (std::vector<UINT>{32782, 32790, 32798, 32799}));
  // Only the menu/accelerator and BN_CLICKED code reaches ON_COMMAND entries.
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(32799, CBN_DROPDOWN), 0);
  // CBN_DROPDOWN puts a nonzero notification code in the high word, so the count stays at 4
  // although the id is a known one.
  EXPECT_EQ(wnd.commands.size(), 4u);
  wnd.Detach();
}

TEST(WndMessages, SentMessagesRunAtOncePostedOnesLaterAndNotForAGoneWindow) {
  // Held by a pointer so that the test can end the widget while the window object lives on.
  auto pWidget = std::make_unique<QWidget>();
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.Attach(pWidget.get()));
  EXPECT_TRUE(wnd.PostMessage(kPing, 1, 2));
  EXPECT_TRUE(wnd.log.empty());
  Settle();
  EXPECT_EQ(wnd.log, (std::vector<std::string>{"derived ping 1 2"}));

  wnd.log.clear();
  EXPECT_TRUE(wnd.PostMessage(kPing, 3, 4));
  // After the reset this is only a handle value; the test itself does not read through it.
  QWidget* pRaw = pWidget.get();
  pWidget.reset();  // the window goes before the message is delivered
  Settle();
  EXPECT_TRUE(wnd.log.empty());
  EXPECT_FALSE(wnd.IsWindow());
  EXPECT_FALSE(PostMessage(pRaw, kPing, 0, 0));
  EXPECT_EQ(SendMessage(pRaw, kPing, 0, 0), 0);
  EXPECT_TRUE(wnd.log.empty());
}

// Handles the host keeps: one whose widget went long ago (many windows came and went since) is
// refused; a widget Qt made later at a freed address is a live window, even one the layer has
// never seen.
TEST(WndMessages, HandlesFromOutsideAreCheckedAgainstTheLiveWidgets) {
  auto* pOld = new QWidget();
  // Makes the layer acquainted with this widget before it is deleted.
  CWnd::FromHandle(pOld);
  HWND hStale = pOld;
  std::vector<std::unique_ptr<QWidget>> others;
  // The old widget and all the others are alive together, so none of them can take its address.
  for (int i = 0; i < 4200; ++i) {
    others.push_back(std::make_unique<QWidget>());
    CWnd::FromHandle(others.back().get());
  }
  delete pOld;
  others.clear();
  // Each way in gets the stale handle: posting, sending, lookup and the three ways to attach. All
  // have to refuse it.
  EXPECT_FALSE(PostMessage(hStale, kPing, 0, 0));
  EXPECT_EQ(SendMessage(hStale, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_EQ(CWnd::FromHandle(hStale), nullptr);
  CWnd object;
  EXPECT_FALSE(object.Attach(hStale));
  EXPECT_FALSE(object.SubclassWindow(hStale));
  EXPECT_FALSE(object.CreateFromWidget(hStale));
  // Failed attempts must leave the object without a handle.
  EXPECT_EQ(object.m_hWnd, nullptr);

  // The same place for two widgets one after the other, whatever the allocator does.
  alignas(QWidget) unsigned char storage[sizeof(QWidget)];
  // Placement new fixes the address. Such a widget is ended by calling its destructor, since
  // delete would try to free memory that did not come from new.
  auto* pSeen = new (storage) QWidget();
  CWnd::FromHandle(pSeen);
  pSeen->~QWidget();
  // Not passed to FromHandle, unlike the one before it, so SendMessage itself has to recognise it
  // as live.
  auto* pReused = new (storage) QWidget();
  EXPECT_EQ(SendMessage(pReused, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("again")), TRUE);
  EXPECT_EQ(pReused->windowTitle(), "again");
  EXPECT_TRUE(PostMessage(pReused, kPing, 0, 0));
  Settle();
  pReused->~QWidget();
}

// Records the messages of destruction and deletes itself at the end, as windows that own
// themselves do.
class CSelfDeletingWnd : public CWnd {
 public:
  // The log belongs to the test and is read after this object has deleted itself, so it has to
  // outlive the window.
  CSelfDeletingWnd(std::vector<std::string>* pLog, std::string name)
      : m_pLog(pLog), m_name(std::move(name)) {}
  // The log entry comes first because no member may be touched after the deletion. Objects of this
  // class have to be made with new.
  void PostNcDestroy() override {
    m_pLog->push_back(m_name + " PostNcDestroy");
    delete this;
  }

 protected:
  void OnDestroy() {
    m_pLog->push_back(m_name + " WM_DESTROY");
    KillTimer(1);
    // The timer is already gone by this second call, and the child never had one; neither case may
    // disturb the destruction.
    KillTimer(1);
    // Destroying a window from its own WM_DESTROY is refused, so the sequence does not start again
    // inside itself.
    EXPECT_FALSE(DestroyWindow());  // already on its way
  }
  void OnNcDestroy() { m_pLog->push_back(m_name + " WM_NCDESTROY"); }
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<std::string>* m_pLog;
  std::string m_name;
};

BEGIN_MESSAGE_MAP(CSelfDeletingWnd, CWnd)
ON_WM_DESTROY()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

TEST(WndDestroy, ParentHearsDestroyFirstAndFinalStepsLastChildrenInBetween) {
  std::vector<std::string> log;
  auto* pParent = new CSelfDeletingWnd(&log, "parent");
  auto* pTop = new QWidget();
  ASSERT_TRUE(pParent->Attach(pTop));
  auto* pChild = new CSelfDeletingWnd(&log, "child");
  ASSERT_TRUE(pChild->CreateChild(pParent, 1001, CRect(0, 0, 10, 10)));
  // Leaves a timer running, so that the first KillTimer in the parent's OnDestroy has something to
  // stop.
  pParent->SetTimer(1, 1000);
  QPointer<QWidget> guard(pTop);

  EXPECT_TRUE(pParent->DestroyWindow());
  EXPECT_EQ(log, (std::vector<std::string>{"parent WM_DESTROY", "child WM_DESTROY",
                                           "child WM_NCDESTROY", "child PostNcDestroy",
                                           "parent WM_NCDESTROY", "parent PostNcDestroy"}));
  // No events are processed after DestroyWindow(), so the widget has to be deleted within that
  // call.
  EXPECT_TRUE(guard.isNull());
}

TEST(WndDestroy, AWidgetDeletedByQtStillEndsItsObject) {
  std::vector<std::string> log;
  auto* pWidget = new QWidget();
  auto* pWnd = new CSelfDeletingWnd(&log, "w");
  ASSERT_TRUE(pWnd->Attach(pWidget));
  // Nobody calls DestroyWindow() here; the end of the widget alone brings the same three steps.
  // pWnd is dangling from here on.
  delete pWidget;
  EXPECT_EQ(log, (std::vector<std::string>{"w WM_DESTROY", "w WM_NCDESTROY", "w PostNcDestroy"}));
}

TEST(WndRelations, ControlIdsChildrenAndTemporaryObjects) {
  QWidget top;
  auto* pPanel = new QWidget(&top);
  auto* pDeep = new QWidget(pPanel);
  // The id sits two levels below the window, so GetDlgItem has to search beyond its direct
  // children.
  pDeep->setProperty("controlId", 1184);
  CWnd wnd;
  ASSERT_TRUE(wnd.Attach(&top));
  CWnd* pFound = wnd.GetDlgItem(1184);
  ASSERT_NE(pFound, nullptr);
  EXPECT_EQ(pFound->GetSafeHwnd(), pDeep);
  EXPECT_EQ(pFound->GetDlgCtrlID(), 1184);
  EXPECT_EQ(CWnd::FromHandle(pDeep), pFound);  // the same plain object each time
  // The object found is only a temporary one. This lookup answers just for widgets that a window
  // object was attached to.
  EXPECT_EQ(CWnd::FromHandlePermanent(pDeep), nullptr);
  EXPECT_EQ(wnd.GetDlgItem(4242), nullptr);
  EXPECT_TRUE(wnd.IsChild(pFound));
  // For an attached widget the result is the caller's own object, not a temporary one.
  EXPECT_EQ(pFound->GetTopLevelParent(), &wnd);
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
  wnd.Detach();
}

TEST(WndRelations, ControlIdsFollowTheirPropertyWhoeverChangesIt) {
  QWidget top;
  auto* pPanel = new QWidget(&top);
  auto* pFirst = new QWidget(&top);
  auto* pSecond = new QWidget(&top);
  auto* pDeep = new QWidget(pPanel);
  auto* pOwnWindow = new QWidget(&top, Qt::Window);
  CWnd wnd;
  ASSERT_TRUE(wnd.Attach(&top));
  const auto found = [&](int nID) -> QWidget* {
    CWnd* pFound = wnd.GetDlgItem(nID);
    return pFound != nullptr ? pFound->GetWidget() : nullptr;
  };

  pDeep->setProperty("controlId", 7);
  EXPECT_EQ(found(7), pDeep);
  pSecond->setProperty("controlId", 7);
  EXPECT_EQ(found(7), pSecond) << "the nearer level first";
  pFirst->setProperty("controlId", 7);
  EXPECT_EQ(found(7), pFirst) << "on one level, in the order of the children";
  pFirst->setProperty("controlId", 8);
  pSecond->setProperty("controlId", QVariant());
  EXPECT_EQ(found(7), pDeep);
  EXPECT_EQ(found(8), pFirst);
  EXPECT_EQ(CWnd::FromHandle(pFirst)->GetDlgCtrlID(), 8);
  EXPECT_EQ(CWnd::FromHandle(pSecond)->GetDlgCtrlID(), 0);
  CWnd::FromHandle(pSecond)->SetDlgCtrlID(9);
  EXPECT_EQ(found(9), pSecond);
  delete pDeep;
  EXPECT_EQ(found(7), nullptr);
  pOwnWindow->setProperty("controlId", 10);
  EXPECT_EQ(found(10), nullptr) << "a window of its own is not searched";
  wnd.Detach();
}

TEST(WndGeometry, OuterAndClientRectanglesOfAChildInScreenAndClientCoordinates) {
  QWidget top;
  top.setGeometry(100, 80, 300, 200);
  CWnd wnd;
  ASSERT_TRUE(wnd.Attach(&top));
  CWnd child;
  // The rectangle holds edges, not a size: from 10 to 60 and from 20 to 50 gives 50 by 30, as the
  // client rectangle confirms.
  ASSERT_TRUE(child.CreateChild(&wnd, 5, CRect(10, 20, 60, 50)));
  top.show();
  Settle();

  CRect outer;
  child.GetWindowRect(&outer);
  // Taken from the live window because its real place on the screen may differ from the one asked
  // for.
  QPoint origin = top.mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(outer, CRect(origin.x() + 10, origin.y() + 20, origin.x() + 60, origin.y() + 50));
  CRect client;
  child.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 50, 30));

  CRect inParent = outer;
  wnd.ScreenToClient(&inParent);
  EXPECT_EQ(inParent, CRect(10, 20, 60, 50));
  CPoint pt(3, 4);
  child.ClientToScreen(&pt);
  // The child starts at (10, 20) in the window, so (3, 4) becomes (13, 24) from the window's
  // origin.
  EXPECT_EQ(pt, CPoint(origin.x() + 13, origin.y() + 24));
  child.ScreenToClient(&pt);
  EXPECT_EQ(pt, CPoint(3, 4));
}

// Records the size and position messages a window receives.
class CGeometryWnd : public CWnd {
 public:
  std::vector<CSize> sizes;
  std::vector<WINDOWPOS> moves;
  // 0 means that the handler leaves the proposed minimum as it is.
  int nMinWidth = 0;

 protected:
  void OnSize(UINT, int cx, int cy) {
    sizes.emplace_back(cx, cy);
    Default();
  }
  // Copies the structure, since the pointer is good only during the call. WM_SIZE is expected in
  // the test even though this handler does not call Default().
  void OnWindowPosChanged(WINDOWPOS* p) { moves.push_back(*p); }
  void OnGetMinMaxInfo(MINMAXINFO* p) {
    if (nMinWidth != 0) p->ptMinTrackSize.x = nMinWidth;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CGeometryWnd, CWnd)
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

TEST(WndGeometry, SetWindowPosHonoursNoMoveNoSizeAndReportsOnce) {
  QWidget top;
  top.resize(400, 300);
  CWnd parent;
  ASSERT_TRUE(parent.Attach(&top));
  auto* pChildWidget = new QWidget(&top);
  pChildWidget->setGeometry(10, 10, 50, 50);
  CGeometryWnd child;
  ASSERT_TRUE(child.Attach(pChildWidget));
  top.show();
  Settle();
  // Attaching and showing may report geometry too, so the recording starts afresh.
  child.sizes.clear();
  child.moves.clear();

  // Applied one after the other: each starts where the one before left the child.
  struct Case {
    CRect asked;  // x, y, x + cx, y + cy
    UINT nFlags;
    QRect expected;
    bool bReported;
  } cases[] = {
      {CRect(20, 30, 90, 70), SWP_NOZORDER | SWP_NOACTIVATE, QRect(20, 30, 70, 40), true},
      {CRect(5, 6, 95, 86), SWP_NOZORDER | SWP_NOSIZE, QRect(5, 6, 70, 40), true},
      {CRect(1, 1, 91, 81), SWP_NOZORDER | SWP_NOMOVE, QRect(5, 6, 90, 80), true},
      {CRect(1, 1, 2, 2), SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE, QRect(5, 6, 90, 80), false},
  };
  // The second case asks for 90 by 80 but SWP_NOSIZE keeps 70 by 40. The third takes that size but
  // SWP_NOMOVE keeps (5, 6). The last changes nothing and reports nothing.
  for (const Case& c : cases) {
    child.moves.clear();
    child.SetWindowPos(nullptr, c.asked.left, c.asked.top, c.asked.Width(), c.asked.Height(),
                       c.nFlags);
    EXPECT_EQ(pChildWidget->geometry(), c.expected) << c.nFlags;
    // Has to stop the test on a wrong count, since moves[0] is read next.
    ASSERT_EQ(child.moves.size(), c.bReported ? 1u : 0u) << c.nFlags;
    if (c.bReported) {
      EXPECT_EQ(child.moves[0].x, c.expected.x());
      EXPECT_EQ(child.moves[0].cx, c.expected.width());
    }
  }
  // Only the first and third cases change the size, so a pure move causes no WM_SIZE.
  EXPECT_EQ(child.sizes, (std::vector<CSize>{CSize(70, 40), CSize(90, 80)}));
}

TEST(WndGeometry, ZOrderChangesOnlyWithoutNoZOrder) {
  QWidget top;
  CWnd parent;
  ASSERT_TRUE(parent.Attach(&top));
  CWnd a, b;
  ASSERT_TRUE(a.CreateChild(&parent, 1, CRect(0, 0, 10, 10)));
  ASSERT_TRUE(b.CreateChild(&parent, 2, CRect(0, 0, 10, 10)));
  // Qt keeps children in stacking order, with later ones drawn above, so comparing two indexes
  // tells which is on top.
  auto stackIndex = [&](CWnd& w) { return top.children().indexOf(w.GetWidget()); };
  ASSERT_GT(stackIndex(b), stackIndex(a));  // b is on top
  a.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_GT(stackIndex(b), stackIndex(a));
  a.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // to the top
  EXPECT_GT(stackIndex(a), stackIndex(b));
  a.SetWindowPos(&b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // behind b
  EXPECT_GT(stackIndex(b), stackIndex(a));
}

TEST(WndGeometry, MinimumTrackSizeHoldsForResizesTheWindowMakesItself) {
  QWidget widget;
  widget.resize(500, 300);
  CGeometryWnd wnd;
  // Set before Attach because attaching already asks for the minimum, as the 390 right after it
  // shows.
  wnd.nMinWidth = 390;
  ASSERT_TRUE(wnd.Attach(&widget));
  EXPECT_EQ(widget.minimumWidth(), 390);
  wnd.MoveWindow(0, 0, 200, 300);
  EXPECT_EQ(widget.width(), 390);
  wnd.nMinWidth = 505;  // the answer changes: the next resize asks again
  wnd.MoveWindow(0, 0, 450, 300);
  EXPECT_EQ(widget.width(), 505);
  wnd.nMinWidth = 390;
  // Shrinking back from 505 to 390 works only if the earlier, larger minimum is given up.
  wnd.MoveWindow(0, 0, 390, 300);
  EXPECT_EQ(widget.width(), 390);
  // A minimum set on the widget by its own code is kept when the window does not answer.
  wnd.nMinWidth = 0;
  widget.setMinimumSize(150, 40);
  wnd.MoveWindow(0, 0, 100, 20);
  EXPECT_EQ(widget.size(), QSize(150, 40));
  wnd.Detach();
}

TEST(WndState, StylesTextAndVisibility) {
  QWidget top;
  CWnd wnd;
  ASSERT_TRUE(wnd.Attach(&top));
  CWnd child;
  ASSERT_TRUE(child.CreateChild(&wnd, 3, CRect(0, 0, 5, 5), WS_CHILD | WS_VISIBLE | LVS_REPORT));
  EXPECT_EQ(child.GetStyle() & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);  // visible itself, though its parent is hidden
  // The style bit describes the child alone, while this also needs its parent to be shown.
  EXPECT_FALSE(child.IsWindowVisible());
  CWnd hidden;
  ASSERT_TRUE(hidden.CreateChild(&wnd, 4, CRect(0, 0, 5, 5), WS_CHILD));
  top.show();
  EXPECT_TRUE(child.IsWindowVisible());
  EXPECT_FALSE(hidden.IsWindowVisible());  // made without WS_VISIBLE: stays hidden with its parent
  EXPECT_EQ(hidden.GetStyle() & WS_VISIBLE, 0u);
  top.hide();
  // Clears the whole type field before setting the new value, since the list view types share
  // these bits.
  EXPECT_TRUE(child.ModifyStyle(LVS_TYPEMASK, LVS_SMALLICON));
  EXPECT_EQ(child.GetStyle() & LVS_TYPEMASK, LVS_SMALLICON);
  EXPECT_FALSE(child.ModifyStyle(0, LVS_SMALLICON));  // nothing changes
  child.ModifyStyle(0, SS_NOTIFY | WS_CLIPCHILDREN);
  EXPECT_EQ(child.GetStyle() & (SS_NOTIFY | WS_CLIPCHILDREN), SS_NOTIFY | WS_CLIPCHILDREN);
  child.ModifyStyle(WS_CLIPCHILDREN, 0);
  EXPECT_EQ(child.GetStyle() & WS_CLIPCHILDREN, 0u);
  // The result tells whether the window was disabled before: FALSE for this first call, TRUE when
  // it is enabled again below.
  EXPECT_FALSE(child.EnableWindow(FALSE));
  EXPECT_TRUE(child.GetStyle() & WS_DISABLED);
  EXPECT_TRUE(child.EnableWindow(TRUE));

  wnd.SetWindowText("讨论 — Parlavox");
  EXPECT_EQ(wnd.GetWindowText(), "讨论 — Parlavox");
  EXPECT_EQ(top.windowTitle(), QString::fromUtf8("讨论 — Parlavox"));
  char buf[5];
  // Five bytes leave four for text beside the terminator. The copy ends at a character boundary
  // and does not add one byte of the next character.
  EXPECT_EQ(wnd.GetWindowText(buf, sizeof buf), 3);  // "讨" is three bytes; "论" would not fit
  EXPECT_STREQ(buf, "讨");
  // With size 0 there is not even room for the terminator.
  EXPECT_EQ(wnd.GetWindowText(buf, 0), 0);
}

TEST(WndState, AWindowContextComesAndGoesOnlyWithAWindow) {
  QWidget widget;
  CWnd wnd;
  EXPECT_EQ(wnd.GetDC(), nullptr);  // not attached
  ASSERT_TRUE(wnd.Attach(&widget));
  CDC* pDC = wnd.GetDC();
  ASSERT_NE(pDC, nullptr);
  EXPECT_EQ(wnd.ReleaseDC(pDC), 1);
  // A null context is refused with 0, while the successful release above gives 1.
  EXPECT_EQ(wnd.ReleaseDC(nullptr), 0);
  wnd.Detach();
}

}  // namespace
