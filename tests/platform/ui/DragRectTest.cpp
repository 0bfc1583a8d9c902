// The inverted drag rectangle on a window: drawn, moved and erased, as the overlay shows it.
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/DragRect.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QWidget>

#include <memory>

namespace {

// Each rectangle's expected area is counted by hand. A 50 by 40 frame 2 wide and 3 high at its
// edges leaves 46 by 34 inside, so 2000 - 1564 = 436 pixels belong to it.
TEST(DragFrameRegion, IsTheFrameOfTheThicknessOrTheWholeRectangle) {
  struct Case {
    QRect rect;
    SIZE size;
    int area;
  };
  // The inside is what remains after taking the thickness off both sides. With {1, 2} on a height
  // of 4 that is 4 - 2 * 2 = 0, so the frame becomes the full rectangle. A zero or negative
  // thickness gives an empty region instead.
  const Case cases[] = {
      {QRect(10, 10, 50, 40), {2, 3}, 50 * 40 - 46 * 34},
      {QRect(10, 10, 50, 4), {50, 4}, 50 * 4},  // a bar-sized frame: all of it
      {QRect(10, 10, 50, 4), {1, 2}, 50 * 4},   // nothing left inside
      {QRect(10, 10, 50, 40), {0, 0}, 0},
      {QRect(10, 10, 50, 40), {-1, 2}, 0},
      {QRect(), {2, 2}, 0},
  };
  for (const Case& c : cases) {
    const QRegion region = DragFrameRegion(c.rect, c.size);
    int area = 0;
    // The rectangles of a QRegion do not overlap, so adding up their areas counts no pixel twice.
    for (const QRect& part : region) area += part.width() * part.height();
    EXPECT_EQ(area, c.area) << c.size.cx << "x" << c.size.cy;
    if (area != 0) {
      EXPECT_EQ(region.boundingRect(), c.rect);
    }
  }
}

// The window is declared before the context, so the context is destroyed first. The window is
// shown up front because a child widget reports itself visible only while its parents are.
class WindowDragRect : public ::testing::Test {
 protected:
  void SetUp() override {
    m_window.resize(200, 150);
    m_window.show();
    m_pDC.reset(CDC::CreateForWindow(&m_window));
    ASSERT_NE(m_pDC, nullptr);
  }
  // Looked up anew at each use, since there is no overlay until something has been drawn.
  QWidget* Overlay() { return FindDragRectOverlay(&m_window); }

  QWidget m_window;
  std::unique_ptr<CDC> m_pDC;
};

TEST_F(WindowDragRect, IsDrawnMovedAndErased) {
  EXPECT_EQ(Overlay(), nullptr);
  const RECT bar{10, 60, 190, 64};
  const SIZE size{180, 4};
  m_pDC->DrawDragRect(&bar, size, nullptr, size);
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_TRUE(Overlay()->isVisible());
  EXPECT_EQ(Overlay()->geometry(), QRect(10, 60, 180, 4));

  // Moved down by 2 (overlapping the old place), then by 30.
  RECT last = bar;
  // Both offsets count from the original bar, giving tops of 62 and 90. In the first move rows 62
  // and 63 belong to the old and the new place, and they must stay in the region instead of
  // cancelling out.
  for (const int dy : {2, 30}) {
    RECT moved = bar;
    moved.top += dy;
    moved.bottom += dy;
    m_pDC->DrawDragRect(&moved, size, &last, size);
    EXPECT_EQ(DragRectRegion(&m_window), QRegion(QRect(10, 60 + dy, 180, 4))) << dy;
    EXPECT_EQ(Overlay()->geometry(), QRect(10, 60 + dy, 180, 4)) << dy;
    last = moved;
  }

  // Drawing the last one again takes it away; a second window context sees the same state.
  std::unique_ptr<CDC> other(CDC::CreateForWindow(&m_window));
  // The drawn state belongs to the window, not to the context that drew it. The overlay is hidden
  // here but still found, which the last check relies on.
  other->DrawDragRect(&last, size, nullptr, size);
  EXPECT_TRUE(DragRectRegion(&m_window).isEmpty());
  EXPECT_FALSE(Overlay()->isVisible());
}

TEST_F(WindowDragRect, InvertsWhatLiesBelowWithTheHalftonePattern) {
  m_window.setAutoFillBackground(true);
  QPalette palette = m_window.palette();
  palette.setColor(QPalette::Window, Qt::white);
  m_window.setPalette(palette);
  const RECT rc{20, 20, 30, 24};
  // A thickness as large as the rectangle leaves no inside, so all 10 by 4 pixels take part in the
  // pattern.
  m_pDC->DrawDragRect(&rc, SIZE{10, 4}, nullptr, SIZE{0, 0});
  const QImage shot = m_window.grab().toImage();
  int nBlack = 0;
  int nWhite = 0;
  for (int y = 20; y < 24; ++y) {
    for (int x = 20; x < 30; ++x) {
      // Setting the alpha byte makes the comparison depend on colour alone.
      const QRgb p = shot.pixel(x, y) | 0xFF000000;
      nBlack += p == qRgb(0, 0, 0) ? 1 : 0;
      nWhite += p == qRgb(255, 255, 255) ? 1 : 0;
    }
  }
  EXPECT_EQ(nBlack, 20);  // half of the 40 pixels inverted
  EXPECT_EQ(nWhite, 20);
  // The right edge is exclusive: columns 20 to 29 are drawn, so 19 and 30 are the nearest
  // untouched neighbours.
  EXPECT_EQ(shot.pixel(19, 20) | 0xFF000000, qRgb(255, 255, 255));
  EXPECT_EQ(shot.pixel(30, 23) | 0xFF000000, qRgb(255, 255, 255));
}

TEST_F(WindowDragRect, DoesNotTakeTheMouseFromTheControlsBelow) {
  auto* button = new QPushButton(QStringLiteral("below"), &m_window);
  button->setGeometry(10, 10, 80, 30);
  button->show();
  // The rectangle covers the whole window, button included, so childAt finds the button only if
  // the overlay is passed over in the mouse lookup.
  const RECT rc{0, 0, 200, 150};
  m_pDC->DrawDragRect(&rc, SIZE{200, 150}, nullptr, SIZE{0, 0});
  ASSERT_TRUE(Overlay()->isVisible());
  EXPECT_EQ(m_window.childAt(20, 20), button);
}

TEST_F(WindowDragRect, AContextOfAWindowThatIsGoneDrawsNothing) {
  auto* window = new QWidget;
  std::unique_ptr<CDC> dc(CDC::CreateForWindow(window));
  // The context outlives its window on purpose; drawing must then do nothing.
  delete window;
  const RECT rc{0, 0, 10, 10};
  dc->DrawDragRect(&rc, SIZE{10, 10}, nullptr, SIZE{0, 0});
  EXPECT_FALSE(dc->CanDraw());
}

TEST(ImageDragRect, InvertingTwiceLeavesTheImageAsItWas) {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(qRgb(30, 60, 90));
  const QImage before = image;
  CDC dc;
  ASSERT_TRUE(dc.CreateForDevice(&image));
  const RECT rc{5, 5, 35, 9};
  // Inverting 30, 60, 90 gives 225, 195, 165, the colour counted below. The pattern touches 60 of
  // the 120 pixels, and the second drawing must hit the same 60 to restore the image.
  dc.DrawDragRect(&rc, SIZE{30, 4}, nullptr, SIZE{0, 0});
  dc.DeleteDC();
  int nInverted = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      nInverted += (image.pixel(x, y) | 0xFF000000) == qRgb(225, 195, 165) ? 1 : 0;
    }
  }
  EXPECT_EQ(nInverted, 30 * 4 / 2);
  ASSERT_TRUE(dc.CreateForDevice(&image));
  dc.DrawDragRect(&rc, SIZE{30, 4}, nullptr, SIZE{0, 0});
  dc.DeleteDC();
  EXPECT_EQ(image, before);
}

}  // namespace
