// The colour menu: the colour of each command, and the seventeen swatches as the menu shows them.
#include "plugin/colorlis.h"

#include "platform/ui/gdi/SysColors.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPalette>
#include <QTest>
#include <QWidgetAction>

namespace {

struct ColorCase {
  UINT nID;
  COLORREF color;
};

TEST(ColorMenuTest, FixedCommandsGiveTheirPaletteColours) {
  const ColorCase cases[] = {
      {32782, RGB(0, 0, 0)},     {32783, RGB(128, 0, 0)},     {32786, RGB(0, 0, 128)},
      {32788, RGB(0, 128, 128)}, {32789, RGB(128, 128, 128)}, {32790, RGB(192, 192, 192)},
      {32791, RGB(255, 0, 0)},   {32794, RGB(0, 0, 255)},     {32797, RGB(255, 255, 255)},
  };
  for (const ColorCase& c : cases) EXPECT_EQ(CColorMenu::GetColor(c.nID), c.color) << c.nID;
}

// The automatic colour is read when asked for, so it follows a change of the system's colours;
// numbers that are no colour command give it too.
TEST(ColorMenuTest, AutomaticColourFollowsTheWindowTextColourOfTheMoment) {
  const QPalette before = QApplication::palette();
  QPalette changed = before;
  changed.setColor(QPalette::Text, QColor(12, 34, 56));
  changed.setColor(QPalette::WindowText, QColor(12, 34, 56));
  QApplication::setPalette(changed);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(12, 34, 56));
  EXPECT_EQ(CColorMenu::GetColor(32798), RGB(12, 34, 56));
  EXPECT_EQ(CColorMenu::GetColor(32781), RGB(12, 34, 56));
  EXPECT_EQ(CColorMenu::GetColor(32799), RGB(12, 34, 56));
  EXPECT_EQ(CColorMenu::GetColor(0), RGB(12, 34, 56));
  QApplication::setPalette(before);
  EXPECT_EQ(CColorMenu::GetColor(32798), GetSysColor(COLOR_WINDOWTEXT));
}

TEST(ColorMenuTest, MenuHoldsSeventeenOwnerDrawnColourCommands) {
  CColorMenu menu;
  ASSERT_EQ(menu.GetMenuItemCount(), 17);
  const QList<QAction*> actions = static_cast<QMenu*>(menu.GetSafeHmenu())->actions();
  for (int i = 0; i < 17; ++i) {
    const UINT nID = 32782 + i;
    EXPECT_EQ(menu.GetMenuItemID(i), nID);
    EXPECT_TRUE(menu.GetMenuState(nID, MF_BYCOMMAND) & MF_OWNERDRAW) << nID;
    EXPECT_EQ(MenuItemData(actions[i]), nID);
  }
}

// The menu on screen: every item measured 50 x 16 and drawn as an inset swatch of its colour,
// on the menu's background, or on the highlight while selected.
class ShownColorMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    m_pMenu = static_cast<QMenu*>(m_menu.GetSafeHmenu());
    m_pMenu->popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pMenu));
  }
  void TearDown() override { m_pMenu->close(); }

  // The item's picture as the menu paints it.
  QImage Picture(QAction* pAction) {
    QWidget* pItem = static_cast<QWidgetAction*>(pAction)->defaultWidget();
    return pItem->grab().toImage();
  }
  static COLORREF At(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return RGB(c.red(), c.green(), c.blue());
  }

  CColorMenu m_menu;
  QMenu* m_pMenu = nullptr;
};

TEST_F(ShownColorMenuTest, EveryItemIsASwatchOfItsColour) {
  const COLORREF crBackground = [this] {
    const QColor c = m_pMenu->palette().color(QPalette::Window);
    return RGB(c.red(), c.green(), c.blue());
  }();
  for (QAction* pAction : m_pMenu->actions()) {
    const UINT nID = MenuItemCommand(pAction);
    SCOPED_TRACE(nID);
    EXPECT_EQ(m_pMenu->actionGeometry(pAction).height(), 16);
    const QImage image = Picture(pAction);
    ASSERT_GE(image.width(), 50);
    ASSERT_EQ(image.height(), 16);
    const int w = image.width();
    EXPECT_EQ(At(image, w / 2, 8), CColorMenu::GetColor(nID));  // the swatch's inside
    EXPECT_EQ(At(image, 2, 8), crBackground);                   // left of the inset
    EXPECT_EQ(At(image, w - 2, 8), crBackground);               // right of it
    EXPECT_EQ(At(image, w / 2, 0), crBackground);               // above it
  }
}

TEST_F(ShownColorMenuTest, SelectedItemKeepsItsSwatchOnTheHighlight) {
  QAction* pRed = MenuItemAction(m_menu.GetSafeHmenu(), 32791, MF_BYCOMMAND);
  ASSERT_NE(pRed, nullptr);
  m_pMenu->setActiveAction(pRed);
  const QImage image = Picture(pRed);
  EXPECT_EQ(At(image, 2, 8), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(At(image, image.width() / 2, 8), RGB(255, 0, 0));
  // The outline is the context's pen, just inside the inset.
  EXPECT_NE(At(image, 5, 8), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NE(At(image, 5, 8), RGB(255, 0, 0));
}

}  // namespace
