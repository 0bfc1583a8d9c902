// Drawing contexts drawing into images: fills, rectangles, AND copies of glyphs, focus
// rectangles, text laid out in rectangles, icons, selection and saved state, fonts and metrics.
#include "platform/ui/gdi/DC.h"
#include "platform/ui/resources/ResourceSource.h"
#include "tests/support/FakeResourceModule.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Opaque white in the form that At() returns, which sets the alpha byte of the pixel it reads.
constexpr QRgb kWhite = 0xFFFFFFFF;

// An image filled with white, drawn into by a memory context.
class ImageDC : public ::testing::Test {
 protected:
  // Drawing goes straight into m_image. A test that ends the drawing or replaces the image calls
  // CreateForDevice again before it draws more.
  void SetUp() override {
    m_image = QImage(60, 40, QImage::Format_RGB32);
    m_image.fill(Qt::white);
    ASSERT_TRUE(m_dc.CreateForDevice(&m_image));
  }
  // Ends the drawing and gives the pixels.
  const QImage& Finish() {
    // The context has to let go of the image before its pixels are read, and it cannot draw again
    // until CreateForDevice.
    m_dc.DeleteDC();
    return m_image;
  }
  // The top byte of a Format_RGB32 pixel carries no meaning, so it is set to 0xFF to make the
  // value comparable with qRgb.
  QRgb At(int x, int y) { return m_image.pixel(x, y) | 0xFF000000; }
  // Pixels of the image that are not white, as the smallest rectangle holding them.
  QRect Ink() {
    // A null rectangle united with another gives that other one, so the first pixel found sets the
    // start. An image that is all white returns the null rectangle, for which isEmpty() holds.
    QRect ink;
    for (int y = 0; y < m_image.height(); ++y) {
      for (int x = 0; x < m_image.width(); ++x) {
        if (At(x, y) != kWhite) ink |= QRect(x, y, 1, 1);
      }
    }
    return ink;
  }

  // Declared before m_dc and so destroyed after it: the context must not outlive the image it
  // draws into.
  QImage m_image;
  CDC m_dc;
};

TEST_F(ImageDC, FillSolidRectCoversExactlyTheRectangleWithRightAndBottomExclusive) {
  const RECT rc{10, 5, 20, 15};
  m_dc.FillSolidRect(&rc, RGB(255, 0, 0));
  m_dc.FillSolidRect(30, 5, 4, 3, RGB(0, 0, 255));
  Finish();
  // The first fill covers columns 10 to 19 and rows 5 to 14, the second columns 30 to 33 and rows
  // 5 to 7. Together they span 10 to 33, 24 columns, and 10 rows.
  EXPECT_EQ(Ink(), QRect(10, 5, 24, 10));
  EXPECT_EQ(At(10, 5), qRgb(255, 0, 0));
  EXPECT_EQ(At(19, 14), qRgb(255, 0, 0));
  EXPECT_EQ(At(20, 14), kWhite);
  EXPECT_EQ(At(19, 15), kWhite);
  EXPECT_EQ(At(33, 7), qRgb(0, 0, 255));  // red in the low byte of the colour
  EXPECT_EQ(At(34, 7), kWhite);
}

TEST_F(ImageDC, FillRectUsesTheBrushAndIgnoresNullOrEmptyInput) {
  CBrush green(RGB(0, 128, 0));
  const RECT rc{2, 2, 6, 6};
  const RECT empty{8, 8, 8, 20};
  const RECT inverted{20, 20, 10, 10};
  // Only this call may leave ink. The empty and inverted rectangles lie outside rc, so drawing
  // either of them would enlarge the 4 × 4 area checked below.
  m_dc.FillRect(&rc, &green);
  m_dc.FillRect(&empty, &green);
  m_dc.FillRect(&inverted, &green);
  m_dc.FillRect(nullptr, &green);
  // These last two calls aim at the area that is already green, and the pixel at (5, 5) shows that
  // neither a missing brush nor the null brush painted over it.
  m_dc.FillRect(&rc, nullptr);
  m_dc.FillRect(&rc, CBrush::FromHandle(GetStockObject(NULL_BRUSH)));
  Finish();
  EXPECT_EQ(Ink(), QRect(2, 2, 4, 4));
  EXPECT_EQ(At(5, 5), qRgb(0, 128, 0));
}

TEST_F(ImageDC, RectangleOutlinesWithThePenInsideAndFillsWithTheBrush) {
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CBrush blue(RGB(0, 0, 255));
  CPen* pOldPen = m_dc.SelectObject(&red);
  CBrush* pOldBrush = m_dc.SelectObject(&blue);
  // A new context starts with the black pen and the white brush, and SelectObject returns the
  // object it replaces.
  EXPECT_EQ(pOldPen, CPen::FromHandle(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(pOldBrush, CBrush::FromHandle(GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(m_dc.Rectangle(10, 10, 20, 16));
  Finish();
  // Right and bottom are exclusive for the outline too: it runs along columns 10 and 19 and rows
  // 10 and 15, and the brush fills from (11, 11) to (18, 14).
  EXPECT_EQ(Ink(), QRect(10, 10, 10, 6));
  for (const QPoint p : {QPoint(10, 10), QPoint(19, 10), QPoint(10, 15), QPoint(19, 15),
                         QPoint(14, 10), QPoint(10, 13)}) {
    EXPECT_EQ(At(p.x(), p.y()), qRgb(255, 0, 0)) << p.x() << "," << p.y();
  }
  EXPECT_EQ(At(11, 11), qRgb(0, 0, 255));
  EXPECT_EQ(At(18, 14), qRgb(0, 0, 255));
}

// With the pen the same call covers 10 × 6 pixels. Without it the last column and row are left
// out, which gives 9 × 5.
TEST_F(ImageDC, RectangleWithoutAPenFillsOnePixelLessRightAndBottom) {
  CBrush blue(RGB(0, 0, 255));
  m_dc.SelectStockObject(NULL_PEN);
  m_dc.SelectObject(&blue);
  EXPECT_TRUE(m_dc.Rectangle(10, 10, 20, 16));
  Finish();
  EXPECT_EQ(Ink(), QRect(10, 10, 9, 5));
}

TEST_F(ImageDC, RectangleWithTheNullBrushDrawsOnlyTheOutline) {
  m_dc.SelectStockObject(NULL_BRUSH);
  const RECT rc{5, 5, 15, 15};
  EXPECT_TRUE(m_dc.Rectangle(&rc));
  Finish();
  // The outline comes from the black pen that a new context starts with; no pen is selected here.
  EXPECT_EQ(At(5, 5), qRgb(0, 0, 0));
  EXPECT_EQ(At(14, 14), qRgb(0, 0, 0));
  EXPECT_EQ(At(10, 10), kWhite);
}

// A source whose pixels show AND apart from copy: black, white and a colour that keeps some
// bits of the destination.
QImage GlyphSource() {
  QImage source(3, 1, QImage::Format_RGB32);
  source.setPixel(0, 0, qRgb(0, 0, 0));
  source.setPixel(1, 0, qRgb(255, 255, 255));
  source.setPixel(2, 0, qRgb(0x80, 0xFF, 0x0F));
  return source;
}

TEST_F(ImageDC, BitBltCopiesOrAndsTheSourceIntoTheDestination) {
  struct Case {
    DWORD dwRop;
    QRgb expected[3];
  };
  const QRgb dest = qRgb(0xFF, 0x00, 0xF0);
  // The AND of the third pixel goes channel by channel: 0x80 & 0xFF = 0x80, 0xFF & 0x00 = 0x00 and
  // 0x0F & 0xF0 = 0x00. Black gives black and white leaves the destination.
  for (const Case& c : {Case{SRCCOPY, {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0x80, 0xFF, 0x0F)}},
                        Case{SRCAND, {qRgb(0, 0, 0), dest, qRgb(0x80, 0x00, 0x00)}}}) {
    m_image.fill(dest);
    // Finish() ended the context in the round before, so it is made anew for the refilled image.
    ASSERT_TRUE(m_dc.CreateForDevice(&m_image));
    QImage source = GlyphSource();
    CDC sourceDC;
    ASSERT_TRUE(sourceDC.CreateForDevice(&source));
    EXPECT_TRUE(m_dc.BitBlt(4, 2, 3, 1, &sourceDC, 0, 0, c.dwRop));
    Finish();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(At(4 + i, 2), c.expected[i]) << c.dwRop << " " << i;
    // The copy is three pixels wide, columns 4 to 6, so column 7 keeps the background.
    EXPECT_EQ(At(7, 2), dest);
  }
}

TEST_F(ImageDC, BitBltFromABitmapSelectedIntoAMemoryContext) {
  // A 32 × 15 glyph strip, the mark at x = 16: black where it draws, white elsewhere.
  QPixmap strip(32, 15);
  strip.fill(Qt::white);
  {
    // The block ends the painter before the strip is handed to the bitmap.
    QPainter painter(&strip);
    painter.fillRect(QRect(16 + 4, 3, 8, 9), Qt::black);
  }
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateFromPixmap(strip));
  CDC memoryDC;
  ASSERT_TRUE(memoryDC.CreateCompatibleDC(&m_dc));
  // Here nullptr means that no bitmap was selected before, not that the selection failed; the copy
  // below depends on its having worked.
  EXPECT_EQ(memoryDC.SelectObject(&bitmap), nullptr);
  m_image.fill(qRgb(0, 0, 255));
  // The copy starts at column 16 of the strip, so the mark at columns 20 to 27 and rows 3 to 11
  // lands at columns 10 + 4 = 14 to 21 and rows 13 to 21. That makes (21, 20) its last column and
  // (22, 20) background.
  EXPECT_TRUE(m_dc.BitBlt(10, 10, 16, 15, &memoryDC, 16, 0, SRCAND));
  Finish();
  EXPECT_EQ(At(10, 10), qRgb(0, 0, 255));  // white leaves the background
  EXPECT_EQ(At(14, 13), qRgb(0, 0, 0));    // the mark
  EXPECT_EQ(At(21, 20), qRgb(0, 0, 0));
  EXPECT_EQ(At(22, 20), qRgb(0, 0, 255));
}

TEST_F(ImageDC, BitBltOnlyTakesThePartOfTheSourceThatExists) {
  QImage source(4, 4, QImage::Format_RGB32);
  source.fill(qRgb(255, 0, 0));
  CDC sourceDC;
  ASSERT_TRUE(sourceDC.CreateForDevice(&source));
  // Asks for 8 × 8 from (-2, -2): only the source's 4 × 4 arrive, shifted by 2.
  EXPECT_TRUE(m_dc.BitBlt(10, 10, 8, 8, &sourceDC, -2, -2, SRCCOPY));
  Finish();
  EXPECT_EQ(Ink(), QRect(12, 12, 4, 4));
}

TEST_F(ImageDC, BitBltRefusesUnknownOperationsAndSourcesWithoutASurface) {
  QImage source = GlyphSource();
  CDC sourceDC;
  ASSERT_TRUE(sourceDC.CreateForDevice(&source));
  CDC screenDC;
  ASSERT_TRUE(screenDC.CreateScreenDC());
  CDC emptyMemoryDC;
  ASSERT_TRUE(emptyMemoryDC.CreateCompatibleDC(nullptr));
  // Each call breaks one condition and keeps the others valid: the operation code, a screen as
  // source, a memory context with no bitmap, no source at all, and a negative width.
  EXPECT_FALSE(m_dc.BitBlt(0, 0, 3, 1, &sourceDC, 0, 0, 0x00EE0086));  // SRCPAINT
  EXPECT_FALSE(m_dc.BitBlt(0, 0, 3, 1, &screenDC, 0, 0, SRCCOPY));
  EXPECT_FALSE(m_dc.BitBlt(0, 0, 3, 1, &emptyMemoryDC, 0, 0, SRCCOPY));
  EXPECT_FALSE(m_dc.BitBlt(0, 0, 3, 1, nullptr, 0, 0, SRCCOPY));
  EXPECT_FALSE(m_dc.BitBlt(0, 0, -3, 1, &sourceDC, 0, 0, SRCCOPY));
  Finish();
  // Two of the three source pixels are not white, so a copy that went ahead would show as ink.
  EXPECT_TRUE(Ink().isEmpty());
}

// Both source pixels have black colour bits and differ in alpha alone. A plain AND of the colours
// would turn both black; the transparent one has to count as white.
TEST_F(ImageDC, ATransparentPixelOfAPictureLeavesTheDestinationUnderAnd) {
  QImage source(2, 1, QImage::Format_ARGB32);
  source.setPixel(0, 0, qRgba(0, 0, 0, 0));
  source.setPixel(1, 0, qRgba(0, 0, 0, 255));
  CDC sourceDC;
  ASSERT_TRUE(sourceDC.CreateForDevice(&source));
  m_image.fill(qRgb(10, 200, 30));
  EXPECT_TRUE(m_dc.BitBlt(0, 0, 2, 1, &sourceDC, 0, 0, SRCAND));
  Finish();
  EXPECT_EQ(At(0, 0), qRgb(10, 200, 30));
  EXPECT_EQ(At(1, 0), qRgb(0, 0, 0));
}

TEST_F(ImageDC, FocusRectangleInvertsEveryOtherBorderPixelAndASecondOneTakesItAway) {
  // The fill is not a grey of 0x80, whose inverse 0x7F would hardly differ. Here 0x20, 0x40 and
  // 0x60 turn into 0xDF, 0xBF and 0x9F.
  m_image.fill(qRgb(0x20, 0x40, 0x60));
  ASSERT_TRUE(m_dc.CreateForDevice(&m_image));
  const RECT rc{10, 10, 20, 15};
  m_dc.DrawFocusRect(&rc);
  Finish();
  const QRgb inverted = qRgb(0xDF, 0xBF, 0x9F);
  const QRgb plain = qRgb(0x20, 0x40, 0x60);
  int nInverted = 0;
  // The loop goes one pixel beyond the rectangle on each side, so dots outside it would fail as
  // well.
  for (int y = 9; y <= 15; ++y) {
    for (int x = 9; x <= 20; ++x) {
      const bool bBorder =
          x >= 10 && x <= 19 && y >= 10 && y <= 14 && (x == 10 || x == 19 || y == 10 || y == 14);
      // The dots are counted from the top left corner: (10, 10) is inverted, (11, 10) is not, and
      // (19, 10) is not, since 9 + 0 is odd. A corner belongs to two edges and must be inverted
      // once, or the second time would undo the first.
      const bool bDot = bBorder && ((x - 10) + (y - 10)) % 2 == 0;
      EXPECT_EQ(At(x, y), bDot ? inverted : plain) << x << "," << y;
      nInverted += bDot ? 1 : 0;
    }
  }
  EXPECT_EQ(nInverted, 13);  // 26 border pixels, each counted once, half of them dotted

  // The image is not refilled, so the second rectangle falls on the dots of the first and inverts
  // them back to the plain colour.
  ASSERT_TRUE(m_dc.CreateForDevice(&m_image));
  m_dc.DrawFocusRect(&rc);
  Finish();
  for (int y = 0; y < m_image.height(); ++y) {
    for (int x = 0; x < m_image.width(); ++x) ASSERT_EQ(At(x, y), plain) << x << "," << y;
  }
}

TEST_F(ImageDC, FocusRectanglesReachingOffTheSurfaceDrawTheirVisibleDotsInPhase) {
  const LONG kFar = 1000000000;
  struct Case {
    RECT rc;
    int nDots;  // dots on the 60 × 40 image
  };
  // In the first case the top edge has its dots at the odd columns 1 to 19, ten of them, the
  // bottom edge at row 11 has the same ten, and the right edge adds rows 7 and 9. In the second,
  // columns 5 to 59 hold 28 dots on each of two rows, and the left edge adds row 7.
  const Case cases[] = {
      {{-3, 5, 20, 12}, 10 + 10 + 2},   // top and bottom from x = 0, and the right edge
      {{5, 5, kFar, 10}, 28 + 28 + 1},  // top and bottom across, left edge
      {{-kFar, -kFar, kFar, kFar}, 0},  // every edge far outside
  };
  for (const Case& c : cases) {
    m_image.fill(Qt::white);
    ASSERT_TRUE(m_dc.CreateForDevice(&m_image));
    m_dc.DrawFocusRect(&c.rc);
    Finish();
    int nDots = 0;
    for (int y = 0; y < m_image.height(); ++y) {
      for (int x = 0; x < m_image.width(); ++x) {
        if (At(x, y) == kWhite) continue;
        ++nDots;
        // Inverted white is black, so a dot drawn twice would be white again and missing from the
        // count.
        EXPECT_EQ(At(x, y), qRgb(0, 0, 0));
        // The phase is that of the whole rectangle, whatever part is seen.
        EXPECT_EQ((x - c.rc.left + y - c.rc.top) % 2, 0) << x << "," << y;
      }
    }
    EXPECT_EQ(nDots, c.nDots) << c.rc.left << "," << c.rc.top;
  }
}

// Coordinates at the far end of an int draw what lies on the surface and nothing else, without
// a width or an end point running past the range.
TEST_F(ImageDC, FarCoordinatesDrawOnlyWhatLiesOnTheSurface) {
  QPixmap red(16, 16);
  red.fill(Qt::red);
  QIcon icon(red);
  QImage source(20, 20, QImage::Format_RGB32);
  source.fill(qRgb(0, 0, 255));
  CDC sourceDC;
  ASSERT_TRUE(sourceDC.CreateForDevice(&source));
  struct Case {
    const char* name;
    std::function<BOOL(CDC&)> draw;
    QRect ink;
  };
  const Case cases[] = {
      {"TextOut", [](CDC& dc) { return dc.TextOut(INT_MAX - 1, INT_MAX - 1, "abc"); }, QRect()},
      {"DrawIconEx",
       [&icon](CDC& dc) { return dc.DrawIconEx(INT_MAX - 5, INT_MAX - 5, &icon, 32, 32); },
       QRect()},
      {"DrawText far corner",
       [](CDC& dc) {
         // Even one line of text below or one word to the right of this corner would pass INT_MAX.
         RECT rc{INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX};
         return dc.DrawText("abc def", -1, &rc, DT_WORDBREAK) > 0 ? TRUE : FALSE;
       },
       QRect()},
      // The source's part from (10, 10) on, whatever the size asked for.
      {"BitBlt huge size",
       [&sourceDC](CDC& dc) {
         // The source is 20 × 20, so 10 columns and rows are left from (10, 10) on. The end of the
         // area asked for, 10 + INT_MAX, does not fit in an int.
         return dc.BitBlt(0, 0, INT_MAX, INT_MAX, &sourceDC, 10, 10, SRCCOPY);
       },
       QRect(0, 0, 10, 10)},
      // The source's first columns and rows land about 2^31 pixels away: off the surface.
      {"BitBlt far source",
       [&sourceDC](CDC& dc) {
         // INT_MIN + 5 + INT_MAX is 4, so columns 0 to 3 of the source are within the area asked
         // for. Column 0 would land at 10 + 2147483643 = 2147483653, just past INT_MAX; wrapped
         // round or cut short, it could appear on the image.
         return dc.BitBlt(10, 10, INT_MAX, INT_MAX, &sourceDC, INT_MIN + 5, INT_MIN + 5, SRCCOPY);
       },
       QRect()},
      {"BitBlt far destination",
       [&sourceDC](CDC& dc) {
         return dc.BitBlt(INT_MAX - 5, INT_MAX - 5, 20, 20, &sourceDC, 0, 0, SRCCOPY);
       },
       QRect()},
  };
  for (const Case& c : cases) {
    m_image.fill(Qt::white);
    ASSERT_TRUE(m_dc.CreateForDevice(&m_image));
    m_dc.SetBkColor(RGB(0, 255, 0));  // opaque: text fills its cell
    // Drawing that falls wholly off the surface still counts as success, so TRUE is expected in
    // each case.
    EXPECT_TRUE(c.draw(m_dc)) << c.name;
    Finish();
    EXPECT_EQ(Ink(), c.ink) << c.name;
  }
}

TEST_F(ImageDC, OneLineWithEllipsisStaysInsideTheRectangleWhereThePlainTextRunsOver) {
  const std::string text = "A rather long line of text that cannot fit";
  RECT measure{0, 0, 0, 0};
  // With DT_CALCRECT the text is measured, not drawn, and the rectangle grows to its width; as
  // left is 0, right is that width.
  m_dc.DrawText(text, &measure, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  ASSERT_GT(measure.right, 60) << "the text must be wider than the image for this test";

  RECT rc{2, 2, 40, 30};
  // DT_NOCLIP is set here as well, so the text stays inside because it was shortened, not because
  // it was clipped.
  m_dc.DrawText(text, &rc, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_END_ELLIPSIS);
  Finish();
  const QRect withEllipsis = Ink();
  EXPECT_FALSE(withEllipsis.isEmpty());
  // Right is exclusive at 40, while QRect::right() names the last column covered, so 39 is the
  // most allowed.
  EXPECT_LE(withEllipsis.right(), 39);
  EXPECT_GE(withEllipsis.right(), 20);  // the rest of the width is used, not left empty

  m_image.fill(Qt::white);
  ASSERT_TRUE(m_dc.CreateForDevice(&m_image));
  m_dc.DrawText(text, &rc, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  Finish();
  EXPECT_GT(Ink().right(), 40);
}

TEST_F(ImageDC, TextIsClippedToTheRectangleUnlessToldNotTo) {
  RECT rc{2, 2, 20, 30};
  m_dc.DrawText("WWWWWWWWWWWWWWWW", -1, &rc, DT_SINGLELINE);
  Finish();
  // Sixteen wide letters run far past column 20, and without DT_NOCLIP the last column that may
  // hold ink is 19.
  EXPECT_LE(Ink().right(), 19);
}

TEST_F(ImageDC, WordBreakMeasuresSeveralLinesWithinTheWidth) {
  TEXTMETRIC tm{};
  ASSERT_TRUE(m_dc.GetTextMetrics(&tm));
  const std::string text = "one two three four five six seven eight nine ten";
  const CSize whole = m_dc.GetTextExtent(text);
  // Two lines of this width hold at most two thirds of the text plus 20 pixels, so breaking
  // between words takes at least three lines.
  const LONG width = whole.cx / 3 + 10;
  // The rectangle starts one pixel high. Measuring keeps its top and sets the bottom to 7 plus the
  // height returned.
  RECT rc{5, 7, 5 + width, 8};
  const int height = m_dc.DrawText(text, &rc, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GE(height, 3 * tm.tmHeight);
  EXPECT_EQ(height % tm.tmHeight, 0);
  EXPECT_EQ(rc.bottom, 7 + height);
  EXPECT_LE(rc.right, 5 + width);
  EXPECT_GT(rc.right, 5);
  // Measuring draws nothing.
  Finish();
  EXPECT_TRUE(Ink().isEmpty());
}

TEST_F(ImageDC, MeasuringOneLineGivesTheTextExtent) {
  TEXTMETRIC tm{};
  ASSERT_TRUE(m_dc.GetTextMetrics(&tm));
  struct Case {
    const char* text;
    UINT nFormat;
    const char* shown;  // what is measured
  };
  // A single & marks the next letter and takes no width, && shows as one &, and DT_NOPREFIX keeps
  // the & as text. On a single line a line feed measures like a space.
  const Case cases[] = {
      {"Hello", DT_SINGLELINE, "Hello"},
      {"&Open", DT_SINGLELINE, "Open"},
      {"Save && Close", DT_SINGLELINE, "Save & Close"},
      {"&Open", DT_SINGLELINE | DT_NOPREFIX, "&Open"},
      {"two\nlines", DT_SINGLELINE, "two lines"},
  };
  for (const Case& c : cases) {
    // The rectangle starts empty and away from the origin, so its width and height afterwards come
    // from the measuring alone.
    RECT rc{3, 4, 3, 4};
    EXPECT_EQ(m_dc.DrawText(c.text, -1, &rc, c.nFormat | DT_CALCRECT), tm.tmHeight) << c.text;
    EXPECT_EQ(rc.right - rc.left, m_dc.GetTextExtent(c.shown).cx) << c.text;
    EXPECT_EQ(rc.bottom - rc.top, tm.tmHeight) << c.text;
  }
  // Without DT_SINGLELINE the line feed starts a second line, so the height doubles; an empty text
  // has no lines and returns 0.
  RECT rc{0, 0, 100, 0};
  EXPECT_EQ(m_dc.DrawText("two\nlines", -1, &rc, DT_CALCRECT), 2 * tm.tmHeight);
  EXPECT_EQ(m_dc.DrawText("", -1, &rc, DT_CALCRECT), 0);
}

TEST_F(ImageDC, VerticalCentringPlacesTheLineInTheMiddle) {
  TEXTMETRIC tm{};
  ASSERT_TRUE(m_dc.GetTextMetrics(&tm));
  // The image is three lines high, so a centred line has to lie in the middle third, from tmHeight
  // up to 2 * tmHeight. The assignment replaces the image that the context was made for, hence the
  // CreateForDevice that follows.
  m_image = QImage(60, 3 * tm.tmHeight, QImage::Format_RGB32);
  m_image.fill(Qt::white);
  ASSERT_TRUE(m_dc.CreateForDevice(&m_image));
  m_dc.SetBkMode(TRANSPARENT);
  RECT rc{0, 0, 60, 3 * tm.tmHeight};
  m_dc.DrawText("Xg", -1, &rc, DT_SINGLELINE | DT_VCENTER);
  Finish();
  const QRect ink = Ink();
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.top(), tm.tmHeight);
  EXPECT_LT(ink.bottom(), 2 * tm.tmHeight);
}

TEST_F(ImageDC, TextOutFillsItsCellOnlyInOpaqueMode) {
  const CSize extent = m_dc.GetTextExtent("ab");
  for (const int nMode : {OPAQUE, TRANSPARENT}) {
    m_image.fill(Qt::white);
    ASSERT_TRUE(m_dc.CreateForDevice(&m_image));
    m_dc.SetBkColor(RGB(0, 255, 0));
    m_dc.SetTextColor(RGB(255, 0, 0));
    m_dc.SetBkMode(nMode);
    EXPECT_TRUE(m_dc.TextOut(5, 5, "ab"));
    Finish();
    // The cell's corners hold no glyph: background colour or nothing.
    const QRgb corner = nMode == OPAQUE ? qRgb(0, 255, 0) : kWhite;
    // The cell starts at (5, 5) and has the size of the measured extent, so its last pixel is at 5
    // + cx - 1 and 5 + cy - 1; beyond its right side the image stays white in both modes.
    EXPECT_EQ(At(5, 5), corner) << nMode;
    EXPECT_EQ(At(5 + extent.cx - 1, 5 + extent.cy - 1), corner) << nMode;
    EXPECT_EQ(At(5 + extent.cx + 1, 5), kWhite) << nMode;
    // Somewhere the glyphs are drawn in (nearly) the text colour.
    bool bRed = false;
    for (int y = 5; y < 5 + extent.cy; ++y) {
      for (int x = 5; x < 5 + extent.cx; ++x) {
        // Glyph edges may be blended with the background, so the colour is compared within bounds
        // rather than exactly.
        const QRgb p = At(x, y);
        bRed = bRed || (qRed(p) > 200 && qGreen(p) < 100 && qBlue(p) < 100);
      }
    }
    EXPECT_TRUE(bRed) << nMode;
  }
}

TEST_F(ImageDC, IconsAreDrawnAtTheirLargeSizeOrTheSizeAskedFor) {
  QPixmap red(16, 16);
  red.fill(Qt::red);
  QIcon icon(red);
  EXPECT_TRUE(m_dc.DrawIcon(2, 3, &icon));
  EXPECT_TRUE(m_dc.DrawIconEx(40, 3, &icon, 10, 12));
  QIcon empty;
  EXPECT_FALSE(m_dc.DrawIcon(0, 0, &empty));
  EXPECT_FALSE(m_dc.DrawIcon(0, 0, nullptr));
  Finish();
  // The 16 × 16 picture is enlarged to 32 × 32 by DrawIcon and covers columns 2 to 33 and rows 3
  // to 34. The second one covers columns 40 to 49 and rows 3 to 14, so together they span 48 × 32,
  // and column 34 between them stays white.
  EXPECT_EQ(Ink(), QRect(2, 3, 48, 32));
  EXPECT_EQ(At(33, 34), qRgb(255, 0, 0));
  EXPECT_EQ(At(49, 14), qRgb(255, 0, 0));
  EXPECT_EQ(At(49, 15), kWhite);
  EXPECT_EQ(At(34, 3), kWhite);
}

TEST_F(ImageDC, SaveAndRestoreBringBackObjectsColoursAndMode) {
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  const int level = m_dc.SaveDC();
  EXPECT_EQ(level, 1);
  m_dc.SelectObject(&red);
  m_dc.SetTextColor(RGB(1, 2, 3));
  m_dc.SetBkColor(RGB(4, 5, 6));
  m_dc.SetBkMode(TRANSPARENT);
  EXPECT_EQ(m_dc.SaveDC(), 2);
  m_dc.SetTextColor(RGB(9, 9, 9));
  // -1 takes back the latest save, level 2, in which the text colour was (1, 2, 3). Level 1 then
  // brings back the state the context started with.
  EXPECT_TRUE(m_dc.RestoreDC(-1));
  EXPECT_EQ(m_dc.GetTextColor(), RGB(1, 2, 3));
  EXPECT_TRUE(m_dc.RestoreDC(level));
  EXPECT_EQ(m_dc.GetCurrentPen(), CPen::FromHandle(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(m_dc.GetTextColor(), RGB(0, 0, 0));
  EXPECT_EQ(m_dc.GetBkColor(), RGB(255, 255, 255));
  EXPECT_EQ(m_dc.GetBkMode(), OPAQUE);
  // Both levels have been used up, so neither the latest save nor a level that was never reached
  // can be restored.
  EXPECT_FALSE(m_dc.RestoreDC(-1));
  EXPECT_FALSE(m_dc.RestoreDC(5));
  // 7 is no background mode: the call returns 0 in place of the old mode and leaves OPAQUE set.
  EXPECT_EQ(m_dc.SetBkMode(7), 0);
  EXPECT_EQ(m_dc.GetBkMode(), OPAQUE);
}

TEST_F(ImageDC, AnObjectDeletedWhileSelectedLeavesTheContextDrawingWithItsCopy) {
  auto brush = std::make_unique<CBrush>(RGB(0, 0, 255));
  m_dc.SelectObject(brush.get());
  brush.reset();
  // Without a pen the fill covers 4 × 4 pixels, so (2, 2) shows the colour of the deleted brush
  // and no outline.
  m_dc.SelectStockObject(NULL_PEN);
  EXPECT_TRUE(m_dc.Rectangle(0, 0, 5, 5));
  Finish();
  EXPECT_EQ(At(2, 2), qRgb(0, 0, 255));
}

TEST_F(ImageDC, SelectingRefusesEmptyObjectsAndKeepsTheCurrentOne) {
  CPen empty;
  CFont emptyFont;
  // The pen and the font were never created. A nullptr here is a refusal, not a previous object,
  // which is why the current pen is checked afterwards.
  EXPECT_EQ(m_dc.SelectObject(&empty), nullptr);
  EXPECT_EQ(m_dc.SelectObject(&emptyFont), nullptr);
  EXPECT_EQ(m_dc.SelectStockObject(99), nullptr);
  EXPECT_EQ(m_dc.GetCurrentPen(), CPen::FromHandle(GetStockObject(BLACK_PEN)));
  // A bitmap goes only into a memory context without a surface of its own.
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(4, 4));
  EXPECT_EQ(m_dc.SelectObject(&bitmap), nullptr);
  // The overload for the base class has to find out the kind of object and refuse the bitmap just
  // the same.
  EXPECT_EQ(m_dc.SelectObject(static_cast<CGdiObject*>(&bitmap)), nullptr);
}

TEST(MemoryDC, ABitmapDrawsIntoOneContextAtATimeAndLeavesItWhenDeleted) {
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(8, 8));
  CDC first;
  CDC second;
  ASSERT_TRUE(first.CreateCompatibleDC(nullptr));
  ASSERT_TRUE(second.CreateCompatibleDC(nullptr));
  // A memory context has nothing to draw on until a bitmap is selected into it.
  EXPECT_FALSE(first.CanDraw());
  first.SelectObject(&bitmap);
  EXPECT_TRUE(first.CanDraw());
  // SelectObject returns nullptr for a refusal and also when no bitmap was selected before, so
  // CanDraw is what tells the two apart.
  EXPECT_EQ(second.SelectObject(&bitmap), nullptr);
  EXPECT_FALSE(second.CanDraw());
  first.FillSolidRect(0, 0, 8, 8, RGB(255, 0, 0));
  // Taking the bitmap out ends the drawing: the picture holds what was drawn.
  EXPECT_EQ(first.SelectObject(static_cast<CBitmap*>(nullptr)), &bitmap);
  EXPECT_EQ(bitmap.GetPixmap()->toImage().pixel(3, 3) | 0xFF000000, qRgb(255, 0, 0));
  second.SelectObject(&bitmap);
  EXPECT_TRUE(second.CanDraw());
  second.FillSolidRect(0, 0, 2, 2, RGB(0, 0, 255));
  // Deleting the bitmap takes it out of the context that holds it, which is then without a surface
  // again.
  bitmap.DeleteObject();
  EXPECT_FALSE(second.CanDraw());
  second.FillSolidRect(0, 0, 2, 2, RGB(0, 0, 255));  // nothing to draw on, and no crash
}

TEST(PainterDC, OwnerDrawingLeavesThePaintersStateAsItWas) {
  QImage image(30, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font = painter.font();
  font.setPixelSize(17);
  painter.setFont(font);
  painter.setPen(QColor(1, 2, 3));
  painter.setBrush(QColor(4, 5, 6));
  painter.setBackground(QColor(7, 8, 9));
  {
    // The context borrows the painter and does not end it. It has to be gone before the painter's
    // state is checked, hence the inner block.
    CDC dc(&painter);
    EXPECT_TRUE(dc.CanDraw());
    // The first colours come from the painter: the text colour from its pen, the background colour
    // from its background brush.
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetBkColor(), RGB(7, 8, 9));
    TEXTMETRIC tm{};
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_GE(tm.tmHeight, 17);  // the painter's font is the context's first font
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush green(RGB(0, 255, 0));
    // The calls from here on cover pen, brush, text, inverted dots and a plain fill, so that a
    // setting which any of them leaves behind shows in the checks after the block.
    dc.SelectObject(&red);
    dc.SelectObject(&green);
    dc.Rectangle(1, 1, 10, 10);
    dc.TextOut(1, 12, "x");
    const RECT focus{12, 1, 20, 9};
    dc.DrawFocusRect(&focus);
    CBrush blue(RGB(0, 0, 255));
    dc.FillRect(&focus, &blue);
  }
  EXPECT_EQ(painter.pen().color(), QColor(1, 2, 3));
  EXPECT_EQ(painter.brush().color(), QColor(4, 5, 6));
  EXPECT_EQ(painter.font().pixelSize(), 17);
  EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
  EXPECT_FALSE(painter.hasClipping());
  // The painter is ended before the image is read. The pixel at (5, 5) lies inside the rectangle,
  // so it has the colour of the green brush.
  painter.end();
  EXPECT_EQ(image.pixel(5, 5) | 0xFF000000, qRgb(0, 255, 0));
}

TEST(ContextsWithoutASurface, DrawNothingAndSayso) {
  QWidget window;
  std::unique_ptr<CDC> windowDC(CDC::CreateForWindow(&window));
  ASSERT_NE(windowDC, nullptr);
  EXPECT_EQ(CDC::CreateForWindow(nullptr), nullptr);
  CDC screenDC;
  ASSERT_TRUE(screenDC.CreateScreenDC());
  CDC emptyDC;
  // The three differ in how they were made, for a window, for the screen and not at all, yet
  // drawing has to fail in the same way for them. The calls that return nothing only need to come
  // back.
  for (CDC* pDC : {windowDC.get(), &screenDC, &emptyDC}) {
    EXPECT_FALSE(pDC->CanDraw());
    EXPECT_EQ(pDC->GetPainter(), nullptr);
    EXPECT_FALSE(pDC->Rectangle(0, 0, 5, 5));
    EXPECT_FALSE(pDC->TextOut(0, 0, "x"));
    RECT rc{0, 0, 10, 10};
    EXPECT_EQ(pDC->DrawText("x", -1, &rc, DT_SINGLELINE), 0);
    pDC->FillSolidRect(&rc, RGB(1, 1, 1));
    pDC->DrawFocusRect(&rc);
  }
  EXPECT_FALSE(emptyDC.GetTextMetrics(nullptr));
  TEXTMETRIC tm{};
  // A context that was never made has no device to measure for and fails even with a valid record.
  EXPECT_FALSE(emptyDC.GetTextMetrics(&tm));
  // A window and the screen measure all the same.
  EXPECT_TRUE(windowDC->GetTextMetrics(&tm));
  EXPECT_TRUE(screenDC.GetTextMetrics(&tm));
  RECT rc{0, 0, 0, 0};
  // The same call returned 0 above when it had to draw; with DT_CALCRECT it needs no surface and
  // returns the height of the line.
  EXPECT_EQ(screenDC.DrawText("x", -1, &rc, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
}

// Made during static initialisation, before the application object, as module-wide objects are.
CDC g_earlyScreenDC;
// Objects of one source file are initialised in the order they are declared, so the context exists
// when this runs. The result is kept because no test is running yet that could check it.
const bool g_bEarlyScreenDC = g_earlyScreenDC.CreateScreenDC();
CBitmap g_earlyBitmap;
CFont g_earlyFont;

// The early objects go back to what static initialisation made of them when a run of the test
// ends, however it ends: the next run (a repeat) finds them as the first did, and no pixmap
// outlives the application object.
class EarlyObjectsScope {
 public:
  EarlyObjectsScope() : m_nSaved(g_earlyScreenDC.SaveDC()) {}
  ~EarlyObjectsScope() {
    g_earlyScreenDC.RestoreDC(m_nSaved);
    g_earlyBitmap.DeleteObject();
  }
  EarlyObjectsScope(const EarlyObjectsScope&) = delete;
  EarlyObjectsScope& operator=(const EarlyObjectsScope&) = delete;

 private:
  int m_nSaved;
};

TEST(ScreenDC, MadeBeforeTheApplicationObjectItMeasuresOnceThereIsOne) {
  EXPECT_TRUE(g_bEarlyScreenDC);
  EarlyObjectsScope scope;
  g_earlyScreenDC.SelectStockObject(DEFAULT_GUI_FONT);
  TEXTMETRIC tm{};
  ASSERT_TRUE(g_earlyScreenDC.GetTextMetrics(&tm));
  EXPECT_GT(tm.tmHeight, 0);
  EXPECT_EQ(g_earlyBitmap.GetPixmap(), nullptr);
  EXPECT_TRUE(g_earlyBitmap.CreateBitmap(2, 2));
  EXPECT_EQ(g_earlyScreenDC.SelectObject(&g_earlyFont), nullptr);  // never made
}

TEST(ScreenDC, TextMetricsOfTheDefaultFontAreSane) {
  CDC dc;
  ASSERT_TRUE(dc.CreateScreenDC());
  dc.SelectStockObject(DEFAULT_GUI_FONT);
  TEXTMETRIC tm{};
  ASSERT_TRUE(dc.GetTextMetrics(&tm));
  EXPECT_GT(tm.tmAscent, 0);
  EXPECT_GE(tm.tmDescent, 0);
  // The height is exactly ascent plus descent; the external leading is not part of it.
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_GE(tm.tmInternalLeading, 0);
  EXPECT_LT(tm.tmInternalLeading, tm.tmHeight);
  EXPECT_GE(tm.tmExternalLeading, 0);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  EXPECT_LT(tm.tmAveCharWidth, tm.tmHeight * 2);
  EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
  // The weight is that of the font Qt really found, which QFontInfo gives, and not the one that
  // was asked for.
  EXPECT_EQ(tm.tmWeight, QFontInfo(QApplication::font()).weight());
  const CSize one = dc.GetTextExtent("W");
  const CSize two = dc.GetTextExtent("WW");
  EXPECT_GT(one.cx, 0);
  EXPECT_GT(two.cx, one.cx);
  EXPECT_EQ(one.cy, tm.tmHeight);
  // The second argument limits the measuring to that many characters, so one W of the two is
  // counted.
  EXPECT_EQ(dc.GetTextExtent("WW", 1).cx, one.cx);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY),
            qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
  // An index that is not known gives 0.
  EXPECT_EQ(dc.GetDeviceCaps(12345), 0);
}

// Sets the application font for a test and puts the previous one back.
class AppFontScope {
 public:
  explicit AppFontScope(const QFont& font) : m_previous(QApplication::font()) {
    QApplication::setFont(font);
  }
  // Runs as well when a failed ASSERT leaves the test early, so the changed font does not reach
  // later tests.
  ~AppFontScope() { QApplication::setFont(m_previous); }

 private:
  QFont m_previous;
};

TEST(StockFonts, TheDefaultUiFontFollowsTheApplicationFont) {
  QFont font = QApplication::font();
  font.setPixelSize(23);
  font.setItalic(true);
  // The font is changed before the stock object is asked for, and the stock font has to show the
  // new size rather than one fixed earlier.
  AppFontScope scope(font);
  CFont* pGuiFont = CFont::FromHandle(GetStockObject(DEFAULT_GUI_FONT));
  ASSERT_NE(pGuiFont, nullptr);
  EXPECT_EQ(pGuiFont->GetQFont().pixelSize(), 23);
  LOGFONT lf{};
  EXPECT_EQ(pGuiFont->GetLogFont(&lf), static_cast<int>(sizeof(LOGFONT)));
  // A negative height gives the size of the characters without the internal leading, so 23 pixels
  // come back as -23. The metrics below agree: tmHeight less tmInternalLeading is 23.
  EXPECT_EQ(lf.lfHeight, -23);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(std::string(lf.lfFaceName), font.family().toStdString());
  EXPECT_FALSE(pGuiFont->DeleteObject());  // stock objects stay
  CDC dc;
  ASSERT_TRUE(dc.CreateScreenDC());
  dc.SelectObject(pGuiFont);
  TEXTMETRIC tm{};
  ASSERT_TRUE(dc.GetTextMetrics(&tm));
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 23);
  EXPECT_EQ(tm.tmItalic, 1);
}

TEST(Fonts, LogicalFontRecordsBecomeFontsAndComeBack) {
  // The record starts as zeros, so the bytes after the end of the face name are defined and the
  // memcmp below can compare the whole of it.
  LOGFONT lf{};
  lf.lfHeight = -30;
  lf.lfWeight = FW_BOLD;
  lf.lfUnderline = 1;
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::strcpy(lf.lfFaceName, "Monospace");
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(&lf));
  const QFont qfont = font.GetQFont();
  EXPECT_EQ(qfont.pixelSize(), 30);
  EXPECT_EQ(qfont.weight(), QFont::Bold);
  EXPECT_TRUE(qfont.underline());
  EXPECT_FALSE(qfont.italic());
  EXPECT_EQ(qfont.family(), QStringLiteral("Monospace"));
  LOGFONT back{};
  EXPECT_EQ(font.GetLogFont(&back), static_cast<int>(sizeof(LOGFONT)));
  // The record comes back byte for byte, with the character set and the pitch, for which QFont has
  // no field of their own.
  EXPECT_EQ(std::memcmp(&back, &lf, sizeof(LOGFONT)), 0);

  CDC dc;
  ASSERT_TRUE(dc.CreateScreenDC());
  dc.SelectObject(&font);
  TEXTMETRIC tm{};
  ASSERT_TRUE(dc.GetTextMetrics(&tm));
  EXPECT_EQ(tm.tmCharSet, GB2312_CHARSET);
  EXPECT_GE(tm.tmWeight, 600);  // the face may come a little lighter than asked
  EXPECT_EQ(tm.tmUnderlined, 1);

  // A positive height asks for the cell: the font comes out about that tall in all.
  lf.lfHeight = 30;
  CFont cell;
  ASSERT_TRUE(cell.CreateFontIndirect(&lf));
  dc.SelectObject(&cell);
  ASSERT_TRUE(dc.GetTextMetrics(&tm));
  EXPECT_NEAR(tm.tmHeight, 30, 2);
  // The 30 pixels of the cell include the internal leading, so the characters themselves have to
  // be smaller than that.
  EXPECT_LT(cell.GetQFont().pixelSize(), 30);

  EXPECT_FALSE(font.CreateFontIndirect(nullptr));
  EXPECT_EQ(font.GetLogFont(nullptr), 0);
  EXPECT_TRUE(font.DeleteObject());
  EXPECT_EQ(font.GetLogFont(&back), 0);
}

TEST(Fonts, FaceNamesAreReadOnlyWithinTheRecord) {
  struct Case {
    std::string bytes;  // exactly 32 bytes, no terminator
    std::string face;
  };
  // 10 three-byte characters and two more bytes: the name is cut after the tenth character.
  std::string chinese;
  for (int i = 0; i < 10; ++i) chinese += "宋";
  // The field holds 32 bytes and the last is kept for the terminator, so 31 remain. Ten characters
  // of three bytes make 30, the A is the 31st, and the B is dropped.
  const Case cases[] = {
      {std::string(32, 'A'), std::string(31, 'A')},
      {chinese + "AB", chinese + "A"},
  };
  for (const Case& c : cases) {
    // Checked before the copy below, which reads 32 bytes from the string whatever its length.
    ASSERT_EQ(c.bytes.size(), 32u);
    LOGFONT lf{};
    lf.lfHeight = -12;
    std::memcpy(lf.lfFaceName, c.bytes.data(), 32);
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    EXPECT_EQ(font.GetQFont().family().toStdString(), c.face);
    LOGFONT back{};
    font.GetLogFont(&back);
    EXPECT_EQ(std::string(back.lfFaceName), c.face);
  }
}

TEST(Fonts, HeightsAndWeightsOutOfRangeAreBounded) {
  struct Case {
    LONG lfHeight;
    LONG lfWeight;
    int pixelSize;
    int weight;
  };
  // The lowest 32-bit height has no positive counterpart, so it cannot simply be negated; it ends
  // at the largest size, 2048. Weights are held to 1 to 1000, the range QFont takes, and
  // FW_DONTCARE, which is 0, means normal rather than 1.
  const Case cases[] = {
      {-12, FW_DONTCARE, 12, QFont::Normal},
      {-2147483647 - 1, 5000, 2048, 1000},
      {-12, -7, 12, 1},
  };
  for (const Case& c : cases) {
    LOGFONT lf{};
    lf.lfHeight = c.lfHeight;
    lf.lfWeight = c.lfWeight;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    EXPECT_EQ(font.GetQFont().pixelSize(), c.pixelSize) << c.lfHeight;
    EXPECT_EQ(font.GetQFont().weight(), c.weight) << c.lfWeight;
  }
}

TEST(Bitmaps, AreMadeOnlyOfASizeThatCanBeHeld) {
  CBitmap bitmap;
  EXPECT_FALSE(bitmap.CreateBitmap(0, 5));
  EXPECT_FALSE(bitmap.CreateBitmap(5, -1));
  // 100000 × 100000 is 10^10 pixels, more than 32 bits can count, and 32767 × 32767 is still over
  // 10^9. 4096 × 4096, about 16.8 million, has to work.
  EXPECT_FALSE(bitmap.CreateBitmap(100000, 100000));
  EXPECT_FALSE(bitmap.CreateBitmap(32767, 32767));
  EXPECT_EQ(bitmap.GetPixmap(), nullptr);
  ASSERT_TRUE(bitmap.CreateBitmap(4096, 4096));
  EXPECT_EQ(bitmap.GetSize(), CSize(4096, 4096));
}

TEST(Pens, UnknownStylesAndNegativeWidthsAreRefused) {
  CPen pen;
  EXPECT_FALSE(pen.CreatePen(42, 1, RGB(0, 0, 0)));
  EXPECT_FALSE(pen.CreatePen(PS_SOLID, -1, RGB(0, 0, 0)));
  // After the refused calls the pen is still empty, with no half-made object in it.
  EXPECT_EQ(pen.GetSafeHandle(), nullptr);
  EXPECT_TRUE(pen.CreatePen(PS_DOT, 0, RGB(0, 0, 255)));
  EXPECT_EQ(pen.GetQPen().style(), Qt::DotLine);
  EXPECT_EQ(pen.GetQPen().color(), QColor(0, 0, 255));
  // Creating a pen in an object that already has one replaces it, here the dotted pen with one
  // that draws nothing.
  EXPECT_TRUE(pen.CreatePen(PS_NULL, 1, 0));
  EXPECT_EQ(pen.GetQPen().style(), Qt::NoPen);
  // The stock pen is shared by all who ask for it, so it refuses to be made into another one.
  EXPECT_FALSE(CPen::FromHandle(GetStockObject(BLACK_PEN))->CreatePen(PS_SOLID, 1, 0));
}

TEST(Bitmaps, LoadFromTheResourceModuleByNumber) {
  pvtest::CFakeResourceModule module;
  module.Add(RT_BITMAP, 113, pvtest::SolidPng(32, 15));
  module.Add(RT_BITMAP, 114, "not an image at all");
  module.Add(RT_ICON, 115, pvtest::SolidPng(32, 15));
  AfxSetResourceHandle(nullptr);
  CBitmap bitmap;
  EXPECT_FALSE(bitmap.LoadBitmap(113));  // no module
  AfxSetResourceHandle(module.Handle());
  EXPECT_FALSE(bitmap.LoadBitmap(999));
  EXPECT_FALSE(bitmap.LoadBitmap(114));
  EXPECT_EQ(bitmap.GetPixmap(), nullptr);
  EXPECT_FALSE(bitmap.LoadBitmap(115)) << "an icon is no bitmap";
  ASSERT_TRUE(bitmap.LoadBitmap(113));
  BITMAP bm{};
  EXPECT_EQ(bitmap.GetBitmap(&bm), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 32);
  EXPECT_EQ(bm.bmHeight, 15);
  EXPECT_EQ(bitmap.GetSize(), CSize(32, 15));
  EXPECT_EQ(static_cast<HBITMAP>(bitmap), bitmap.GetPixmap());
}

}  // namespace
