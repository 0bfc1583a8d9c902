// The loaders over the resource module: what they give for known numbers, that unknown numbers,
// undecodable bytes and a missing module give nothing, strings cut into small buffers, and that
// icons and cursors are made once and stay valid.
#include "platform/ui/resources/ResourceSource.h"
#include "platform/ui/resources/Resources.h"
#include "tests/support/FakeResourceModule.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

using pvtest::CFakeResourceModule;
using pvtest::SolidPng;

class ResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    m_module.Add(RT_ICON, 1, SolidPng(32, 32, Qt::blue));
    m_module.Add(RT_ICON, 2, "not a picture");
    m_module.Add(RT_BITMAP, 3, SolidPng(112, 15, Qt::blue));
    m_module.Add(RT_BITMAP, 4, "not a picture");
    m_module.Add(RT_CURSOR, 5, SolidPng(32, 32, Qt::blue));
    m_module.SetCursorHotSpot(5, POINT{15, 16});
    m_module.Add(RT_CURSOR, 6, SolidPng(32, 32, Qt::blue));  // no hot spot
    m_module.Add(RT_CURSOR, 7, SolidPng(32, 32, Qt::blue));
    m_module.SetCursorHotSpot(7, POINT{32, 0});  // off the picture
    m_module.AddString(8, "ab粗体");
  }

  CFakeResourceModule m_module;
};

TEST_F(ResourcesTest, UnknownNumbersAndNoModuleGiveNothing) {
  // The outputs start out filled, so the checks can see which of them a failing loader clears and
  // which it leaves alone.
  const BYTE* pData = reinterpret_cast<const BYTE*>("x");
  UINT nSize = 7;
  QPixmap pixmap(3, 3);
  char szBuffer[8] = "kept";
  std::string text = "kept";
  for (bool bModule : {true, false}) {
    SCOPED_TRACE(bModule ? "unknown numbers" : "no module");
    AfxSetResourceHandle(bModule ? &m_module : nullptr);
    // Without a module the loop asks for numbers that m_module does hold (1, 8, 5 and 3), so a
    // failure there can only come from the missing module.
    const UINT nID = bModule ? 999 : 1;
    EXPECT_FALSE(LoadResourceBytes(RT_ICON, nID, &pData, &nSize));
    EXPECT_EQ(pData, nullptr);
    EXPECT_EQ(nSize, 0u);
    EXPECT_FALSE(LoadStringResource(bModule ? nID : 8, &text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(LoadString(bModule ? nID : 8, szBuffer, sizeof(szBuffer)), 0);
    EXPECT_STREQ(szBuffer, "");
    EXPECT_EQ(LoadIcon(nID), nullptr);
    EXPECT_EQ(LoadCursor(bModule ? nID : 5), nullptr);
    EXPECT_FALSE(LoadBitmapResource(bModule ? nID : 3, &pixmap));
    // A failed bitmap load keeps the caller's pixmap, unlike the byte, string and buffer loaders,
    // which reset their outputs.
    EXPECT_EQ(pixmap.size(), QSize(3, 3));
  }
  // With the module back and the numbers known, the null output pointer is the only reason left to
  // fail.
  AfxSetResourceHandle(&m_module);
  EXPECT_FALSE(LoadResourceBytes(RT_ICON, 1, nullptr, &nSize));
  EXPECT_FALSE(LoadStringResource(8, nullptr));
  EXPECT_FALSE(LoadBitmapResource(3, nullptr));
}

TEST_F(ResourcesTest, UndecodableBytesGiveNothing) {
  QPixmap pixmap(3, 3);
  EXPECT_EQ(LoadIcon(2), nullptr);
  // The sized request has to fail as well, not give an empty icon of the size asked for.
  EXPECT_EQ(LoadIcon(2, kSmallIconSize), nullptr);
  EXPECT_FALSE(LoadBitmapResource(4, &pixmap));
  EXPECT_EQ(pixmap.size(), QSize(3, 3));
}

// "ab粗体" is 8 bytes: two letters and two three-byte characters.
TEST_F(ResourcesTest, StringIntoABufferIsCutAtACharacterBoundary) {
  struct Case {
    int nBuffer;
    const char* szExpected;
  };
  // The buffer size counts the closing zero. Size 5 leaves 4 bytes: "ab" and two of the three
  // bytes of the next character, so the cut falls back to "ab". Size 6 leaves 5 and takes the
  // whole character; size 8 leaves 7, again too few for the last one; size 9 is the first that
  // fits all 8 bytes.
  const Case kCases[] = {
      {1, ""},     {2, "a"},    {3, "ab"},     {5, "ab"},
      {6, "ab粗"}, {8, "ab粗"}, {9, "ab粗体"}, {64, "ab粗体"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.nBuffer);
    char szBuffer[64];
    // Filling the buffer with '#' makes a missing closing zero show up as a longer string.
    std::fill(std::begin(szBuffer), std::end(szBuffer), '#');
    EXPECT_EQ(LoadString(8, szBuffer, c.nBuffer), static_cast<int>(std::strlen(c.szExpected)));
    EXPECT_STREQ(szBuffer, c.szExpected);
  }
  char cUntouched = '#';
  // A size of 0 has no room even for the closing zero, so the byte must stay untouched.
  EXPECT_EQ(LoadString(8, &cUntouched, 0), 0);
  EXPECT_EQ(cUntouched, '#');
  EXPECT_EQ(LoadString(8, nullptr, 8), 0);
  std::string text;
  EXPECT_TRUE(LoadStringResource(8, &text));
  EXPECT_EQ(text, "ab粗体");
}

TEST_F(ResourcesTest, IconsComeInTheSizeAskedForAndAreMadeOnce) {
  // Without a size the icon keeps the dimensions of its picture, here 32x32.
  auto* pNatural = static_cast<QIcon*>(LoadIcon(1));
  auto* pSmall = static_cast<QIcon*>(LoadIcon(1, kSmallIconSize));
  auto* pBig = static_cast<QIcon*>(LoadIcon(1, kBigIconSize));
  ASSERT_NE(pNatural, nullptr);
  ASSERT_NE(pSmall, nullptr);
  ASSERT_NE(pBig, nullptr);
  // The stored picture is 32x32, so the small icon has to be scaled down and must offer only that
  // one size.
  EXPECT_EQ(pSmall->availableSizes(), QList<QSize>{QSize(16, 16)});
  EXPECT_EQ(pBig->availableSizes(), QList<QSize>{QSize(32, 32)});
  EXPECT_EQ(pNatural->availableSizes(), QList<QSize>{QSize(32, 32)});
  // Asking again for the same number and size gives the very same object, while each size has an
  // object of its own.
  EXPECT_EQ(LoadIcon(1, kSmallIconSize), pSmall);
  EXPECT_NE(pSmall, pBig);
  EXPECT_EQ(LoadIcon(1, -1), nullptr);
}

TEST_F(ResourcesTest, CursorCarriesTheModulesHotSpotOrIsMissing) {
  auto* pCursor = static_cast<QCursor*>(LoadCursor(5));
  ASSERT_NE(pCursor, nullptr);
  EXPECT_EQ(pCursor->hotSpot(), QPoint(15, 16));
  EXPECT_EQ(pCursor->pixmap().size(), QSize(32, 32));
  // The same handle comes back as long as neither the bytes nor the hot spot change.
  EXPECT_EQ(LoadCursor(5), pCursor);
  EXPECT_EQ(LoadCursor(6), nullptr);  // the module knows no hot spot
  EXPECT_EQ(LoadCursor(7), nullptr);  // the hot spot lies off the picture
}

TEST_F(ResourcesTest, BitmapDecodes) {
  QPixmap pixmap;
  ASSERT_TRUE(LoadBitmapResource(3, &pixmap));
  EXPECT_EQ(pixmap.size(), QSize(112, 15));
}

// A module that serves other bytes under the same number, or another module at the same address,
// gets new pictures; handles given out before stay valid.
TEST_F(ResourcesTest, OtherBytesUnderTheSameNumberMakeANewIconAndKeepTheOld) {
  auto* pBefore = static_cast<QIcon*>(LoadIcon(1, kBigIconSize));
  ASSERT_NE(pBefore, nullptr);
  m_module.Add(RT_ICON, 1, SolidPng(16, 16, Qt::red) + QByteArray(64, '\0'));
  auto* pAfter = static_cast<QIcon*>(LoadIcon(1, kBigIconSize));
  ASSERT_NE(pAfter, nullptr);
  EXPECT_NE(pAfter, pBefore);
  EXPECT_EQ(pAfter->pixmap(32, 32).toImage().pixelColor(8, 8), QColor(Qt::red));
  EXPECT_EQ(pBefore->pixmap(32, 32).toImage().pixelColor(8, 8), QColor(Qt::blue));

  auto* pCursor = static_cast<QCursor*>(LoadCursor(5));
  ASSERT_NE(pCursor, nullptr);
  m_module.SetCursorHotSpot(5, POINT{1, 2});
  auto* pMoved = static_cast<QCursor*>(LoadCursor(5));
  ASSERT_NE(pMoved, nullptr);
  EXPECT_EQ(pMoved->hotSpot(), QPoint(1, 2));
  EXPECT_EQ(pCursor->hotSpot(), QPoint(15, 16));
}

}  // namespace
