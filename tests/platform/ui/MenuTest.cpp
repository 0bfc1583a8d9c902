// Menus: loaded from a document and built in code, their items' states, owner-drawn items measured
// and drawn through the menu object, and tracking that sends the chosen command to a window.
#include "platform/ui/dialogs/Menu.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/kernel/Wnd.h"
#include "platform/ui/resources/ResourceSource.h"
#include "tests/support/FakeResourceModule.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

// The tests use its positions as well as its ids. In the first pop-up 0 and 1 are plain items, 2
// the separator, 3 a grey item and 4 a pop-up with one checked item; the second pop-up is empty.
// Moving an entry changes what the tests by position look at.
const char kEditMenu[] = R"xml(<menu>
  <popup text="编辑">
    <item id="57635" text="剪切(&amp;T)"/>
    <item id="57634" text="复制(&amp;C)"/>
    <separator/>
    <item id="57856" text="插入对象" grayed="true"/>
    <popup text="更多">
      <item id="40029" text="大图标" checked="true"/>
    </popup>
  </popup>
  <popup text="查看"/>
</menu>)xml";

// Records the commands that reach it, and whether a menu was still open when they came.
class CCommandWnd : public CWnd {
 public:
  // In the order of arrival, so a command sent twice would show up as two entries.
  std::vector<UINT> commands;
  bool bMenuOpenAtCommand = false;

  // Takes WM_COMMAND for itself, with the command in the low word of wParam, and leaves the other
  // messages to CWnd.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      commands.push_back(LOWORD(wParam));
      // Once set it stays set, so one command that came too early is not hidden by a later one.
      bMenuOpenAtCommand |= QApplication::activePopupWidget() != nullptr;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Null when no pop-up is open or when the open one is not a QMenu.
QMenu* OpenMenu() {
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Runs what once the tracked menu is up; closes the menu afterwards if it is still open, so that a
// test never hangs on a menu nobody answers. A menu that never opened leaves nothing behind: the
// action goes with pContext.
void WhenMenuOpens(QObject* pContext, std::function<void(QMenu*)> what) {
  // With a delay of 0 the timer fires once events are processed again. TrackPopupMenu does not
  // return before the menu is closed, so this must be called before it; the callback then runs
  // while the menu is up.
  QTimer::singleShot(0, pContext, [what] {
    QMenu* pMenu = OpenMenu();
    if (pMenu == nullptr) return;
    // The callback may close the menu or cause its deletion, so the pointer is checked again
    // before use.
    QPointer<QMenu> guard(pMenu);
    what(pMenu);
    if (guard && guard->isVisible()) guard->close();
  });
}

// Clicks the middle of the item with this command. The assertion ends only this helper, not the
// test that called it, but still marks the test as failed.
void Click(QMenu* pMenu, UINT nID, Qt::MouseButton button = Qt::LeftButton) {
  QAction* pAction = MenuItemAction(pMenu, nID, MF_BYCOMMAND);
  ASSERT_NE(pAction, nullptr) << nID;
  QTest::mouseClick(pMenu, button, {}, pMenu->actionGeometry(pAction).center());
}

class MenuTest : public testing::Test {
 protected:
  void SetUp() override {
    m_module.Add(RT_MENU, 152, kEditMenu);
    m_module.Add(RT_MENU, 153, "<menu><popup text=\"p\"><item text=\"no id\"/></popup></menu>");
    ASSERT_TRUE(m_wnd.Attach(&m_widget));
  }
  void TearDown() override { m_wnd.Detach(); }

  pvtest::CFakeResourceModule m_module;
  QWidget m_widget;
  CCommandWnd m_wnd;
};

TEST_F(MenuTest, LoadsTheDocumentAsABarOfPopups) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(152));
  EXPECT_EQ(menu.GetMenuItemCount(), 2);
  CMenu* pEdit = menu.GetSubMenu(0);
  ASSERT_NE(pEdit, nullptr);
  EXPECT_EQ(menu.GetSubMenu(0), pEdit);  // the same object each time
  EXPECT_NE(menu.GetSubMenu(1), nullptr);
  EXPECT_EQ(menu.GetSubMenu(2), nullptr);
  EXPECT_EQ(pEdit->GetSubMenu(0), nullptr);  // an item, not a pop-up

  // A separator answers 0 and a pop-up -1. A position past the end also gives -1, so that value
  // alone does not prove a pop-up.
  const UINT kIds[] = {57635, 57634, 0, 57856, static_cast<UINT>(-1)};
  ASSERT_EQ(pEdit->GetMenuItemCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pEdit->GetMenuItemID(i), kIds[i]) << i;
  EXPECT_EQ(pEdit->GetMenuItemID(5), static_cast<UINT>(-1));
  EXPECT_EQ(pEdit->GetMenuString(57634, MF_BYCOMMAND), "复制(&C)");
  EXPECT_EQ(pEdit->GetMenuString(4, MF_BYPOSITION), "更多");
  EXPECT_EQ(pEdit->GetMenuState(57856, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(pEdit->GetMenuState(2, MF_BYPOSITION), MF_SEPARATOR);
  // By command the pop-ups are searched too, from the bar down.
  EXPECT_EQ(menu.GetMenuState(40029, MF_BYCOMMAND), MF_CHECKED);
  // The item lies two levels below the bar, so the search has to go down through both pop-ups.
  EXPECT_EQ(menu.GetMenuString(40029, MF_BYCOMMAND), "大图标");
}

TEST_F(MenuTest, UnknownOrMalformedResourceLoadsNothing) {
  CMenu menu;
  // No document has the number 999, and 153 is malformed. Both have to leave the object without a
  // menu.
  EXPECT_FALSE(menu.LoadMenu(999));
  EXPECT_FALSE(menu.LoadMenu(153));
  EXPECT_EQ(menu.m_hMenu, nullptr);
  // -1 means that there is no menu, as opposed to 0 for one without entries.
  EXPECT_EQ(menu.GetMenuItemCount(), -1);
  EXPECT_EQ(menu.GetSubMenu(0), nullptr);
  AfxSetResourceHandle(nullptr);
  EXPECT_FALSE(menu.LoadMenu(152));
  // A menu already held is not replaced.
  AfxSetResourceHandle(&m_module);
  ASSERT_TRUE(menu.LoadMenu(152));
  // The refusal comes even for the same document; a menu has to be destroyed or detached before
  // the object can take another.
  EXPECT_FALSE(menu.LoadMenu(152));
  EXPECT_FALSE(menu.CreatePopupMenu());
}

TEST_F(MenuTest, StatesChangeAndReportWhatTheyWere) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(152));
  CMenu* pEdit = menu.GetSubMenu(0);
  ASSERT_NE(pEdit, nullptr);
  // Each call returns the state before the change, so the expected value of a line is what the
  // line before it set.
  EXPECT_EQ(pEdit->EnableMenuItem(57635, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED), MF_ENABLED);
  EXPECT_EQ(pEdit->EnableMenuItem(57635, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED | MF_DISABLED);
  // Position 0 is the same item as 57635. MF_DISABLED without MF_GRAYED is enough to disable the
  // Qt action.
  EXPECT_EQ(pEdit->EnableMenuItem(0, MF_BYPOSITION | MF_DISABLED), MF_ENABLED);
  EXPECT_FALSE(MenuItemAction(*pEdit, 57635, MF_BYCOMMAND)->isEnabled());
  // MF_ENABLED is 0, so a call without a state flag enables the item. CheckMenuItem works alike:
  // no flag means unchecked.
  EXPECT_EQ(pEdit->EnableMenuItem(57856, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_TRUE(MenuItemAction(*pEdit, 57856, MF_BYCOMMAND)->isEnabled());
  EXPECT_EQ(pEdit->CheckMenuItem(57634, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(pEdit->CheckMenuItem(57634, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(menu.CheckMenuItem(40029, MF_BYCOMMAND), MF_CHECKED);  // found in the pop-up
  // Entries that are not there, or are no items.
  const UINT kNone = static_cast<UINT>(-1);
  EXPECT_EQ(pEdit->EnableMenuItem(12345, MF_BYCOMMAND), kNone);
  EXPECT_EQ(pEdit->EnableMenuItem(9, MF_BYPOSITION), kNone);
  EXPECT_EQ(pEdit->EnableMenuItem(2, MF_BYPOSITION), kNone);  // the separator
  EXPECT_EQ(pEdit->CheckMenuItem(4, MF_BYPOSITION), kNone);   // the pop-up
  EXPECT_EQ(pEdit->GetMenuState(12345, MF_BYCOMMAND), kNone);
  EXPECT_EQ(pEdit->GetMenuString(12345, MF_BYCOMMAND), "");
}

// Follows a pop-up from its own CMenu into a parent, up to its destruction along with that parent.
TEST_F(MenuTest, BuiltInCodeWithPopupsThatGoWithTheirParent) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  CMenu sub;
  ASSERT_TRUE(sub.CreatePopupMenu());
  ASSERT_TRUE(sub.AppendMenu(MF_STRING, 7, "seven"));
  EXPECT_TRUE(menu.AppendMenu(MF_STRING | MF_CHECKED, 1, "one"));
  EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
  EXPECT_TRUE(
      menu.AppendMenu(MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(sub.m_hMenu), "sub"));
  // Detach makes sub let go of the handle, so that it has one owner only. The QPointer turns null
  // when the menu is destroyed, which is checked at the end.
  QPointer<QMenu> pSubMenu = static_cast<QMenu*>(sub.Detach());  // the parent holds it now
  EXPECT_EQ(menu.GetMenuItemCount(), 3);
  EXPECT_EQ(menu.GetMenuState(0, MF_BYPOSITION), MF_CHECKED);
  EXPECT_EQ(menu.GetMenuState(2, MF_BYPOSITION), MF_POPUP | MF_GRAYED);
  EXPECT_EQ(menu.GetMenuString(2, MF_BYPOSITION), "sub");
  EXPECT_EQ(menu.GetSubMenu(2)->m_hMenu, pSubMenu.data());
  EXPECT_EQ(menu.GetMenuItemID(2), static_cast<UINT>(-1));

  // Refused: a menu into itself, a handle the layer did not make, a command over 16 bits.
  EXPECT_FALSE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(menu.m_hMenu), "self"));
  // The submenu would contain its own parent, and a search or a destruction going down the tree
  // would find no end.
  EXPECT_FALSE(
      menu.GetSubMenu(2)->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(menu.m_hMenu), "loop"));
  // A QMenu made directly through Qt: the right type, but unknown to the layer, so FromHandle does
  // not give an object for it either.
  QMenu foreign;
  EXPECT_FALSE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(&foreign), "foreign"));
  EXPECT_EQ(CMenu::FromHandle(&foreign), nullptr);
  EXPECT_FALSE(menu.AppendMenu(MF_STRING, 0x10000, "too big"));
  // Still the three entries from before, so none of the refused calls left a part behind.
  EXPECT_EQ(menu.GetMenuItemCount(), 3);

  menu.DestroyMenu();
  // The pop-up went with its parent although it had been created separately.
  EXPECT_TRUE(pSubMenu.isNull());
  EXPECT_EQ(menu.m_hMenu, nullptr);
  EXPECT_EQ(menu.GetMenuItemCount(), -1);
  EXPECT_FALSE(menu.DestroyMenu());  // twice is harmless
}

TEST_F(MenuTest, DeleteDestroysAPopupAndRemoveHandsItBack) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(152));
  // Both are watched through QPointers, since a plain pointer could not show whether its menu
  // still exists.
  QPointer<QMenu> pEdit = static_cast<QMenu*>(menu.GetSubMenu(0)->m_hMenu);
  QPointer<QMenu> pView = static_cast<QMenu*>(menu.GetSubMenu(1)->m_hMenu);
  // By command the search goes into the pop-ups: the bar keeps its two entries, while the first
  // pop-up goes from five to four.
  EXPECT_TRUE(menu.DeleteMenu(57634, MF_BYCOMMAND));  // an item inside the first pop-up
  EXPECT_EQ(menu.GetMenuState(57634, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(pEdit->actions().size(), 4);
  // RemoveMenu takes the entry out of the bar but leaves the pop-up alive. DeleteMenu below
  // destroys it.
  EXPECT_TRUE(menu.RemoveMenu(1, MF_BYPOSITION));
  ASSERT_FALSE(pView.isNull());
  EXPECT_EQ(menu.GetMenuItemCount(), 1);
  EXPECT_TRUE(menu.DeleteMenu(0, MF_BYPOSITION));
  EXPECT_TRUE(pEdit.isNull());
  EXPECT_EQ(menu.GetMenuItemCount(), 0);
  EXPECT_FALSE(menu.DeleteMenu(0, MF_BYPOSITION));
  // The removed pop-up is whoever takes its handle's.
  CMenu view;
  ASSERT_TRUE(view.Attach(pView.data()));
  // A handle has one holder at a time. The refused temporary must not destroy the menu when it
  // goes away at the end of the line.
  EXPECT_FALSE(CMenu().Attach(pView.data()));  // held already
  EXPECT_EQ(CMenu::FromHandlePermanent(pView.data()), &view);
  view.DestroyMenu();
  EXPECT_TRUE(pView.isNull());
}

TEST_F(MenuTest, MenuStringIsCutAtACharacterBoundary) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(152));
  char szText[6];
  // "复制(&C)" is 10 bytes; 5 fit, which would end inside the second character.
  EXPECT_EQ(menu.GetMenuString(57634, szText, sizeof(szText), MF_BYCOMMAND), 3);
  EXPECT_STREQ(szText, "复");
  // Without a buffer nothing is copied, whatever size is given.
  EXPECT_EQ(menu.GetMenuString(57634, nullptr, 8, MF_BYCOMMAND), 0);
}

// ---- owner drawing -----------------------------------------------------------------------------

// Owner-drawn items 50 × 16, each drawn in a colour of its own; records what it was asked.
class CSwatchMenu : public CMenu {
 public:
  // Copies taken on entry, before the size is filled in, so they show what the menu passed.
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;

  // The red part is 40 times the id: 40, 80 and 120 for the items used here. From 7 on the product
  // no longer fits a byte and wraps, 280 becoming 24.
  static COLORREF ColourOf(UINT nID) { return RGB(static_cast<BYTE>(nID * 40), 0, 200); }

  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override {
    measured.push_back(*lpMIS);
    lpMIS->itemWidth = 50;
    lpMIS->itemHeight = 16;
  }
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
    drawn.push_back(*lpDIS);
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    // Full green without blue is a colour ColourOf cannot give, as its blue is fixed at 200. A
    // pixel therefore tells selected from unselected.
    const COLORREF colour =
        (lpDIS->itemState & ODS_SELECTED) ? RGB(0, 255, 0) : ColourOf(lpDIS->itemID);
    pDC->FillSolidRect(&lpDIS->rcItem, colour);
  }
  // Searches from the back for the latest draw of the item. The result points into drawn and is
  // valid only until the next draw is recorded.
  const DRAWITEMSTRUCT* LastDrawOf(UINT nID) const {
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
      if (it->itemID == nID) return &*it;
    return nullptr;
  }
};

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredOnceAndDrawnByTheirMenu) {
  // The address itself becomes the item data, so the array must outlive the menu.
  static const char kData[] = "data";
  CSwatchMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW, 1));
  ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW, 2, kData));
  ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 3));
  EXPECT_EQ(menu.GetMenuState(0, MF_BYPOSITION), MF_OWNERDRAW);
  auto* pMenu = static_cast<QMenu*>(menu.m_hMenu);
  // popup() returns at once, unlike TrackPopupMenu, so the test can go on while the menu is open.
  pMenu->popup(QPoint(100, 100));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pMenu));

  // Item data: the command when no data was given, else the data.
  EXPECT_EQ(MenuItemData(MenuItemAction(pMenu, 1, MF_BYCOMMAND)), 1u);
  EXPECT_EQ(MenuItemData(MenuItemAction(pMenu, 2, MF_BYCOMMAND)),
            reinterpret_cast<UINT_PTR>(kData));
  ASSERT_EQ(menu.measured.size(), 3u);
  // Relies on the items being measured in the order they were added: id 1 is at index 0.
  for (UINT nID = 1; nID <= 3; ++nID) {
    SCOPED_TRACE(nID);
    const MEASUREITEMSTRUCT& mis = menu.measured[nID - 1];
    EXPECT_EQ(mis.CtlType, ODT_MENU);
    EXPECT_EQ(mis.itemID, nID);
    QAction* pAction = MenuItemAction(pMenu, nID, MF_BYCOMMAND);
    EXPECT_EQ(mis.itemData, MenuItemData(pAction));
    const QRect rect = pMenu->actionGeometry(pAction);
    // The height is taken exactly as measured, while the menu may make an item wider than it asked
    // for.
    EXPECT_EQ(rect.height(), 16);
    EXPECT_GE(rect.width(), 50);
  }

  // Drawn in their colours; the one under the pointer drawn selected.
  QImage picture = pMenu->grab().toImage();
  // The picture is in device pixels but the geometry in logical ones. At a ratio of 2 the point
  // (25, 8) is found at (50, 16).
  const double dpr = picture.devicePixelRatio();
  // Takes picture by reference, so after the second grab the same lambda reads the new image.
  auto PixelAt = [&](UINT nID) {
    const QPoint centre = pMenu->actionGeometry(MenuItemAction(pMenu, nID, MF_BYCOMMAND)).center();
    const QColor colour = picture.pixelColor(centre * dpr);
    return RGB(static_cast<BYTE>(colour.red()), static_cast<BYTE>(colour.green()),
               static_cast<BYTE>(colour.blue()));
  };
  EXPECT_EQ(PixelAt(1), CSwatchMenu::ColourOf(1));
  EXPECT_EQ(PixelAt(2), CSwatchMenu::ColourOf(2));
  // This pointer and pFirst lead into drawn, so they are read before the hover and the second grab
  // can add draws and move the vector's contents.
  const DRAWITEMSTRUCT* pGrey = menu.LastDrawOf(3);
  ASSERT_NE(pGrey, nullptr);
  EXPECT_EQ(pGrey->itemState & (ODS_GRAYED | ODS_DISABLED), ODS_GRAYED | ODS_DISABLED);
  const DRAWITEMSTRUCT* pFirst = menu.LastDrawOf(2);
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(pFirst->CtlType, ODT_MENU);
  EXPECT_EQ(pFirst->hwndItem, menu.m_hMenu);
  EXPECT_EQ(pFirst->itemData, reinterpret_cast<UINT_PTR>(kData));
  EXPECT_EQ(pFirst->itemState & ODS_SELECTED, 0u);
  EXPECT_EQ(CRect(pFirst->rcItem).Height(), 16);

  // The hover is handed to the menu itself: without a button held, QTest moves the system's
  // pointer instead, which a windowing system reports only some time later.
  const QPoint ptItem = pMenu->actionGeometry(MenuItemAction(pMenu, 2, MF_BYCOMMAND)).center();
  QMouseEvent hover(QEvent::MouseMove, QPointF(ptItem), QPointF(pMenu->mapToGlobal(ptItem)),
                    Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers before it returns, so the active item can be checked on the next line.
  QApplication::sendEvent(pMenu, &hover);
  EXPECT_EQ(pMenu->activeAction(), MenuItemAction(pMenu, 2, MF_BYCOMMAND));
  picture = pMenu->grab().toImage();
  EXPECT_EQ(PixelAt(2), RGB(0, 255, 0));
  EXPECT_EQ(PixelAt(1), CSwatchMenu::ColourOf(1));
  // Looked up anew, because pFirst may no longer be valid after the second grab.
  EXPECT_NE(menu.LastDrawOf(2)->itemState & ODS_SELECTED, 0u);
  EXPECT_EQ(menu.measured.size(), 3u);  // measured once, whatever is drawn since
  pMenu->close();
}

// ---- tracking ----------------------------------------------------------------------------------

TEST_F(MenuTest, ChosenCommandReachesTheWindowAfterTheMenuCloses) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(152));
  // Has to be set up before tracking starts, as the next call blocks until the menu is closed.
  WhenMenuOpens(&m_widget, [](QMenu* pMenu) { Click(pMenu, 57634); });
  EXPECT_TRUE(menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, 120, 80, &m_wnd));
  EXPECT_EQ(m_wnd.commands, std::vector<UINT>{57634});
  // The command may only be sent once the menu is gone, so that a handler can open a window or
  // another menu.
  EXPECT_FALSE(m_wnd.bMenuOpenAtCommand);
  EXPECT_EQ(OpenMenu(), nullptr);
}

TEST_F(MenuTest, ReturnCommandGivesTheChoiceAndSendsNothing) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(152));
  WhenMenuOpens(&m_widget, [](QMenu* pMenu) { Click(pMenu, 57635); });
  // The choice comes back as the return value, and the window is left out even though one was
  // given.
  EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 120, 80, &m_wnd), 57635);
  EXPECT_TRUE(m_wnd.commands.empty());
}

TEST_F(MenuTest, GreyItemsAndDismissalChooseNothing) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(152));
  CMenu* pEdit = menu.GetSubMenu(0);
  pEdit->EnableMenuItem(57635, MF_BYCOMMAND | MF_DISABLED);
  bool bStayedOpen = false;
  WhenMenuOpens(&m_widget, [&bStayedOpen](QMenu* pMenu) {
    // Neither click may choose anything or close the menu. WhenMenuOpens closes it afterwards,
    // which counts as a dismissal.
    Click(pMenu, 57856);  // grey in the document
    Click(pMenu, 57635);  // disabled just now
    bStayedOpen = pMenu->isVisible();
  });
  EXPECT_FALSE(pEdit->TrackPopupMenu(TPM_LEFTBUTTON, 120, 80, &m_wnd));
  EXPECT_TRUE(bStayedOpen);
  EXPECT_TRUE(m_wnd.commands.empty());
  WhenMenuOpens(&m_widget, [](QMenu* pMenu) { QTest::keyClick(pMenu, Qt::Key_Escape); });
  // 0 stands for no choice, which is unambiguous because a menu document cannot contain the id 0.
  EXPECT_EQ(pEdit->TrackPopupMenu(TPM_RETURNCMD, 120, 80, &m_wnd), 0);
}

TEST_F(MenuTest, RightButtonChoosesOnlyWhenAskedFor) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(152));
  CMenu* pEdit = menu.GetSubMenu(0);
  // The same right click is made twice; only the tracking flag differs, so it alone decides
  // whether the click chooses.
  WhenMenuOpens(&m_widget, [](QMenu* pMenu) { Click(pMenu, 57634, Qt::RightButton); });
  EXPECT_FALSE(pEdit->TrackPopupMenu(TPM_LEFTBUTTON, 120, 80, &m_wnd));
  EXPECT_TRUE(m_wnd.commands.empty());
  WhenMenuOpens(&m_widget, [](QMenu* pMenu) { Click(pMenu, 57634, Qt::RightButton); });
  EXPECT_TRUE(pEdit->TrackPopupMenu(TPM_RIGHTBUTTON, 120, 80, &m_wnd));
  EXPECT_EQ(m_wnd.commands, std::vector<UINT>{57634});
}

// A menu only the left button chooses from still closes on a right click outside it, as on any
// click outside.
TEST_F(MenuTest, ARightClickOutsideClosesTheMenuWhicheverButtonChooses) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(152));
  CMenu* pEdit = menu.GetSubMenu(0);
  for (UINT nButton : {TPM_LEFTBUTTON, TPM_RIGHTBUTTON}) {
    SCOPED_TRACE(nButton == TPM_LEFTBUTTON ? "left button menu" : "right button menu");
    // Starts as true, so a menu that never opened fails the check below instead of passing it.
    bool bOpenAfterClick = true;
    WhenMenuOpens(&m_widget, [&bOpenAfterClick](QMenu* pMenu) {
      QPointer<QMenu> guard(pMenu);
      // The point is relative to the menu, so it lies above and to the left of it. The open menu
      // still gets the click, as pop-ups do for clicks outside them.
      QTest::mouseClick(pMenu, Qt::RightButton, {}, QPoint(-40, -40));
      // Hidden and already destroyed both count as closed.
      bOpenAfterClick = guard && guard->isVisible();
    });
    EXPECT_FALSE(pEdit->TrackPopupMenu(nButton, 120, 80, &m_wnd));
    EXPECT_FALSE(bOpenAfterClick);
    EXPECT_TRUE(m_wnd.commands.empty());
  }
}

TEST_F(MenuTest, NoWindowOrAWindowGoneMeanwhileGetsNothing) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(152));
  CMenu* pEdit = menu.GetSubMenu(0);
  WhenMenuOpens(&m_widget, [](QMenu* pMenu) { Click(pMenu, 57634); });
  // With no window to send to, the call still succeeds, since an item was chosen.
  EXPECT_TRUE(pEdit->TrackPopupMenu(TPM_LEFTBUTTON, 120, 80, nullptr));

  auto* pWidget = new QWidget;
  CCommandWnd wnd;
  ASSERT_TRUE(wnd.Attach(pWidget));
  // The context is m_widget and not pWidget, because the callback deletes pWidget while it is
  // running.
  WhenMenuOpens(&m_widget, [pWidget](QMenu* pMenu) {
    delete pWidget;
    Click(pMenu, 57634);
  });
  // Only the window is checked here, not the return value: wnd still exists as an object, but its
  // widget is gone and no command may reach it.
  pEdit->TrackPopupMenu(TPM_LEFTBUTTON, 120, 80, &wnd);
  EXPECT_TRUE(wnd.commands.empty());
}

TEST_F(MenuTest, EmptyOrMissingMenuIsNotShown) {
  CMenu empty;
  ASSERT_TRUE(empty.CreatePopupMenu());
  // No WhenMenuOpens is set up, so these calls have to return on their own; a menu shown here
  // would wait for an answer.
  EXPECT_EQ(empty.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &m_wnd), 0);
  CMenu none;
  EXPECT_EQ(none.TrackPopupMenu(TPM_LEFTBUTTON, 10, 10, &m_wnd), 0);
  EXPECT_EQ(OpenMenu(), nullptr);
  EXPECT_EQ(CMenu::FromHandle(nullptr), nullptr);
  // The address of a plain int stands for a handle that is no menu. Both lookups have to answer
  // null.
  int nNotAMenu = 0;
  EXPECT_EQ(CMenu::FromHandle(&nNotAMenu), nullptr);
  EXPECT_EQ(MenuItemAction(&nNotAMenu, 0, MF_BYPOSITION), nullptr);
}

}  // namespace
