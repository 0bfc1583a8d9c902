#include "platform/ui/controls/PictureScrollBar.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>
#include <QStyleOptionComplex>
#include <QWidget>

#include <memory>

namespace {

// The application's style, counting the scroll bars it draws.
class CountingStyle : public QProxyStyle {
 public:
  CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption,
                          QPainter* pPainter, const QWidget* pWidget) const override {
    if (control == CC_ScrollBar) ++m_nBars;
    QProxyStyle::drawComplexControl(control, pOption, pPainter, pWidget);
  }
  mutable int m_nBars = 0;
};

struct BarState {
  const char* name;
  int nMaximum;
  int nValue;
  bool bEnabled;
};

void Arrange(QScrollBar& bar, const BarState& state, QStyle* pStyle) {
  bar.setStyle(pStyle);
  bar.setRange(0, state.nMaximum);
  bar.setPageStep(200);
  bar.setValue(state.nValue);
  bar.setEnabled(state.bEnabled);
  bar.resize(14, 208);
}

QImage Picture(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class PictureScrollBarTest : public ::testing::Test {
 protected:
  CountingStyle m_style;
  QWidget m_parent;
};

TEST_F(PictureScrollBarTest, LooksAsTheStyleDrawsAQScrollBar) {
  const BarState states[] = {{"at the top", 16, 0, true},
                             {"at the bottom", 16, 16, true},
                             {"half way down a long range", 4000, 2000, true},
                             {"nothing to scroll", 0, 0, true},
                             {"disabled", 16, 8, false}};
  m_parent.resize(60, 220);
  m_parent.show();
  for (const BarState& state : states) {
    SCOPED_TRACE(state.name);
    QScrollBar plain(Qt::Vertical, &m_parent);
    pvui::PictureScrollBar kept(Qt::Vertical, &m_parent);
    Arrange(plain, state, &m_style);
    Arrange(kept, state, &m_style);
    kept.move(20, 0);
    plain.show();
    kept.show();
    const QImage expected = Picture(plain);
    EXPECT_EQ(Picture(kept), expected);
    EXPECT_EQ(Picture(kept), expected) << "drawn again from the kept picture";
  }
}

TEST_F(PictureScrollBarTest, ABarLikeOneDrawnBeforeIsNotDrawnAgain) {
  m_parent.resize(60, 220);
  m_parent.show();
  auto pFirst = std::make_unique<pvui::PictureScrollBar>(Qt::Vertical, &m_parent);
  Arrange(*pFirst, {"first", 16, 0, true}, &m_style);
  pFirst->show();
  static_cast<void>(Picture(*pFirst));
  const int nDrawn = m_style.m_nBars;
  EXPECT_GE(nDrawn, 1);
  pFirst.reset();

  // The next window's bar, alike.
  pvui::PictureScrollBar second(Qt::Vertical, &m_parent);
  Arrange(second, {"second", 16, 0, true}, &m_style);
  second.show();
  const QImage alike = Picture(second);
  EXPECT_EQ(m_style.m_nBars, nDrawn);

  // Scrolled, it is another picture.
  second.setValue(10);
  EXPECT_NE(Picture(second), alike);
  EXPECT_EQ(m_style.m_nBars, nDrawn + 1);

  // Pressed, which part is pressed decides: the style draws it every time.
  QTest::mousePress(&second, Qt::LeftButton, {}, QPoint(7, 200));
  static_cast<void>(Picture(second));
  static_cast<void>(Picture(second));
  EXPECT_EQ(m_style.m_nBars, nDrawn + 3);
  QTest::mouseRelease(&second, Qt::LeftButton, {}, QPoint(7, 200));
  static_cast<void>(Picture(second));
  static_cast<void>(Picture(second));
  EXPECT_LE(m_style.m_nBars, nDrawn + 4) << "kept again once let go";
}

// A display that grows keeps changing its bar's range and position: the pictures kept for bars
// alike stay a handful, however many different bars were drawn.
TEST_F(PictureScrollBarTest, ThePicturesKeptStayAFewWhateverWasDrawn) {
  m_parent.resize(60, 220);
  m_parent.show();
  pvui::PictureScrollBar bar(Qt::Vertical, &m_parent);
  Arrange(bar, {"growing", 16, 0, true}, &m_style);
  bar.show();
  for (int n = 1; n <= 200; ++n) {
    bar.setRange(0, 16 * n);
    bar.setValue(16 * n);
    static_cast<void>(Picture(bar));
  }
  EXPECT_LE(pvui::PictureScrollBar::KeptPictures(), pvui::PictureScrollBar::kMaxKeptPictures);
  EXPECT_GE(pvui::PictureScrollBar::KeptPictures(), 1u);
  // The latest is among them: drawn again, it is not drawn by the style.
  const int nDrawn = m_style.m_nBars;
  static_cast<void>(Picture(bar));
  EXPECT_EQ(m_style.m_nBars, nDrawn);
}

}  // namespace
