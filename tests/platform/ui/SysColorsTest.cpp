// System colours come from the application palette as it is at the moment of the call.
#include "platform/ui/gdi/SysColors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

namespace {

struct RoleCase {
  int nIndex;
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

const RoleCase kRoleCases[] = {
    {COLOR_WINDOW, QPalette::Active, QPalette::Base},
    {COLOR_WINDOWTEXT, QPalette::Active, QPalette::Text},
    {COLOR_HIGHLIGHT, QPalette::Active, QPalette::Highlight},
    {COLOR_HIGHLIGHTTEXT, QPalette::Active, QPalette::HighlightedText},
    {COLOR_GRAYTEXT, QPalette::Disabled, QPalette::Text},
    {COLOR_BTNFACE, QPalette::Active, QPalette::Button},
};

// Gives every role of the cases its own colour, derived from a seed, and puts the previous
// palette back afterwards.
class PaletteScope {
 public:
  PaletteScope() : m_previous(QApplication::palette()) {}
  ~PaletteScope() { QApplication::setPalette(m_previous); }
  static QColor ColorFor(int seed, int i) { return QColor(seed + i, 200 - 3 * i, 17 * i); }
  void Apply(int seed) {
    QPalette palette = m_previous;
    int i = 0;
    for (const RoleCase& c : kRoleCases) palette.setColor(c.group, c.role, ColorFor(seed, i++));
    QApplication::setPalette(palette);
  }

 private:
  QPalette m_previous;
};

TEST(SysColors, FollowTheApplicationPaletteAtEachCall) {
  PaletteScope scope;
  for (const int seed : {10, 90}) {
    scope.Apply(seed);
    int i = 0;
    for (const RoleCase& c : kRoleCases) {
      const QColor expected = PaletteScope::ColorFor(seed, i++);
      const COLORREF cr = GetSysColor(c.nIndex);
      EXPECT_EQ(cr, RGB(expected.red(), expected.green(), expected.blue()))
          << "index " << c.nIndex << " seed " << seed;
      EXPECT_EQ(GetRValue(cr), expected.red());  // red in the low byte
    }
  }
}

TEST(SysColors, UnknownIndicesGiveBlackAndNoBrush) {
  for (const int nIndex : {-1, 3, 999}) {
    EXPECT_EQ(GetSysColor(nIndex), 0u) << nIndex;
    EXPECT_EQ(GetSysColorBrush(nIndex), nullptr) << nIndex;
  }
}

TEST(SysColors, ABrushKeepsItsHandleAndTakesTheNewColour) {
  PaletteScope scope;
  scope.Apply(10);
  const HBRUSH hFirst = GetSysColorBrush(COLOR_HIGHLIGHT);
  ASSERT_NE(hFirst, nullptr);
  EXPECT_EQ(ColorRefFromQColor(CBrush::FromHandle(hFirst)->GetQBrush().color()),
            GetSysColor(COLOR_HIGHLIGHT));
  scope.Apply(90);
  const HBRUSH hSecond = GetSysColorBrush(COLOR_HIGHLIGHT);
  EXPECT_EQ(hSecond, hFirst);
  EXPECT_EQ(ColorRefFromQColor(CBrush::FromHandle(hSecond)->GetQBrush().color()),
            GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NE(GetSysColorBrush(COLOR_WINDOW), hFirst);
  // Someone deleting the brush does not leave the next caller without one.
  CBrush::FromHandle(hSecond)->DeleteObject();
  EXPECT_EQ(GetSysColorBrush(COLOR_HIGHLIGHT), hFirst);
  EXPECT_NE(CBrush::FromHandle(hFirst)->GetSafeHandle(), nullptr);
}

}  // namespace
