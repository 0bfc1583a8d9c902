// A window's WM_PAINT handler draws through CPaintDC on the window's widget.
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/DragRect.h"
#include "platform/ui/kernel/MessageMap.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

namespace {

// Counts the paints and keeps what CanDraw said inside the handler, so a test can tell a handler
// that never ran from one that ran without a surface to draw on.
class CPaintedWnd : public CWnd {
 public:
  int m_nPaints = 0;
  bool m_bCouldDraw = false;
  void OnPaint() {
    CPaintDC dc(this);
    ++m_nPaints;
    m_bCouldDraw = dc.CanDraw();
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, RGB(255, 255, 255));
    CBrush blue(RGB(0, 0, 255));
    dc.SelectObject(&blue);
    // With the null pen no outline is drawn and the fill stops one pixel earlier on the right and
    // at the bottom: (10, 10, 31, 21) turns blue from (10, 10) to (29, 19), and (30, 19) stays
    // white.
    dc.SelectStockObject(NULL_PEN);
    dc.Rectangle(10, 10, 31, 21);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(PaintDC, TheWindowsPaintHandlerDrawsOnItsWidget) {
  QWidget widget;
  widget.resize(60, 40);
  CPaintedWnd wnd;
  ASSERT_TRUE(wnd.Attach(&widget));
  // grab() renders the widget, which delivers a paint event even though the widget is never shown.
  const QImage shot = widget.grab().toImage();
  EXPECT_GE(wnd.m_nPaints, 1);
  EXPECT_TRUE(wnd.m_bCouldDraw);
  // Setting the alpha bits on the sampled pixel leaves only red, green and blue to decide the
  // comparison.
  EXPECT_EQ(shot.pixel(10, 10) | 0xFF000000, qRgb(0, 0, 255));
  EXPECT_EQ(shot.pixel(29, 19) | 0xFF000000, qRgb(0, 0, 255));
  EXPECT_EQ(shot.pixel(30, 19) | 0xFF000000, qRgb(255, 255, 255));
  EXPECT_EQ(shot.pixel(5, 5) | 0xFF000000, qRgb(255, 255, 255));
  wnd.Detach();
}

TEST(PaintDC, OutsideAPaintEventItCannotDraw) {
  QWidget widget;
  widget.resize(20, 20);
  CWnd wnd;
  ASSERT_TRUE(wnd.Attach(&widget));
  // The widget is attached, but no paint event is running, so the context has nothing to paint on.
  CPaintDC dc(&wnd);
  EXPECT_FALSE(dc.CanDraw());
  EXPECT_FALSE(dc.Rectangle(0, 0, 5, 5));
  wnd.Detach();
  CPaintDC none(nullptr);
  EXPECT_FALSE(none.CanDraw());
}

TEST(WindowDC, AWindowsContextDrawsTheDragRectangleOnItAndIsGivenBack) {
  QWidget widget;
  widget.resize(100, 80);
  widget.show();
  CWnd wnd;
  ASSERT_TRUE(wnd.Attach(&widget));
  CDC* pDC = wnd.GetDC();
  ASSERT_NE(pDC, nullptr);
  const RECT bar{0, 30, 100, 34};
  pDC->DrawDragRect(&bar, SIZE{100, 4}, nullptr, SIZE{100, 4});
  EXPECT_EQ(wnd.ReleaseDC(pDC), 1);
  QWidget* overlay = FindDragRectOverlay(&widget);
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->isVisible());
  // The bar runs from y = 30 to the exclusive bottom 34, which gives a height of 4.
  EXPECT_EQ(overlay->geometry(), QRect(0, 30, 100, 4));
  // The overlay is no control of the window's: asking for children by id does not find it.
  EXPECT_EQ(wnd.GetDlgItem(0), nullptr);
  wnd.Detach();
}

}  // namespace
