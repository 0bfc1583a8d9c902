// The loaders over the resource module: what they give for known numbers, that unknown numbers,
// undecodable bytes and a missing module give nothing, strings cut into small buffers, and that
// icons and cursors are made once and stay valid.
#include "platform/ui/resources/ResourceSource.h"
#include "platform/ui/resources/Resources.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

namespace {

std::string Png(int nWidth, int nHeight, QColor color = Qt::blue) {
  QImage image(nWidth, nHeight, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// A resource module holding what a test puts in it.
class CTestResources final : public HostResourceModule {
 public:
  std::map<std::pair<UINT, UINT>, std::string> resources;
  std::map<UINT, std::string> strings;
  std::map<UINT, POINT> hotSpots;

  bool FindResource(UINT type, UINT id, const BYTE** data, UINT* size) override {
    auto found = resources.find({type, id});
    if (found == resources.end()) return false;
    *data = reinterpret_cast<const BYTE*>(found->second.data());
    *size = static_cast<UINT>(found->second.size());
    return true;
  }
  const char* FindString(UINT id) override {
    auto found = strings.find(id);
    return found == strings.end() ? nullptr : found->second.c_str();
  }
  bool GetCursorHotSpot(UINT id, POINT* hotSpot) override {
    auto found = hotSpots.find(id);
    if (found == hotSpots.end()) return false;
    *hotSpot = found->second;
    return true;
  }
};

class ResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    m_module.resources[{RT_ICON, 1}] = Png(32, 32);
    m_module.resources[{RT_ICON, 2}] = "not a picture";
    m_module.resources[{RT_BITMAP, 3}] = Png(112, 15);
    m_module.resources[{RT_BITMAP, 4}] = "not a picture";
    m_module.resources[{RT_CURSOR, 5}] = Png(32, 32);
    m_module.hotSpots[5] = POINT{15, 16};
    m_module.resources[{RT_CURSOR, 6}] = Png(32, 32);  // no hot spot
    m_module.resources[{RT_CURSOR, 7}] = Png(32, 32);
    m_module.hotSpots[7] = POINT{32, 0};  // off the picture
    m_module.strings[8] = "ab粗体";
    AfxSetResourceHandle(&m_module);
  }
  void TearDown() override { AfxSetResourceHandle(nullptr); }

  CTestResources m_module;
};

TEST_F(ResourcesTest, UnknownNumbersAndNoModuleGiveNothing) {
  const BYTE* pData = reinterpret_cast<const BYTE*>("x");
  UINT nSize = 7;
  QPixmap pixmap(3, 3);
  char szBuffer[8] = "kept";
  std::string text = "kept";
  for (bool bModule : {true, false}) {
    SCOPED_TRACE(bModule ? "unknown numbers" : "no module");
    AfxSetResourceHandle(bModule ? &m_module : nullptr);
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
    EXPECT_EQ(pixmap.size(), QSize(3, 3));
  }
  AfxSetResourceHandle(&m_module);
  EXPECT_FALSE(LoadResourceBytes(RT_ICON, 1, nullptr, &nSize));
  EXPECT_FALSE(LoadStringResource(8, nullptr));
  EXPECT_FALSE(LoadBitmapResource(3, nullptr));
}

TEST_F(ResourcesTest, UndecodableBytesGiveNothing) {
  QPixmap pixmap(3, 3);
  EXPECT_EQ(LoadIcon(2), nullptr);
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
  const Case kCases[] = {
      {1, ""},     {2, "a"},    {3, "ab"},     {5, "ab"},
      {6, "ab粗"}, {8, "ab粗"}, {9, "ab粗体"}, {64, "ab粗体"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.nBuffer);
    char szBuffer[64];
    std::fill(std::begin(szBuffer), std::end(szBuffer), '#');
    EXPECT_EQ(LoadString(8, szBuffer, c.nBuffer), static_cast<int>(std::strlen(c.szExpected)));
    EXPECT_STREQ(szBuffer, c.szExpected);
  }
  char cUntouched = '#';
  EXPECT_EQ(LoadString(8, &cUntouched, 0), 0);
  EXPECT_EQ(cUntouched, '#');
  EXPECT_EQ(LoadString(8, nullptr, 8), 0);
  std::string text;
  EXPECT_TRUE(LoadStringResource(8, &text));
  EXPECT_EQ(text, "ab粗体");
}

TEST_F(ResourcesTest, IconsComeInTheSizeAskedForAndAreMadeOnce) {
  auto* pNatural = static_cast<QIcon*>(LoadIcon(1));
  auto* pSmall = static_cast<QIcon*>(LoadIcon(1, kSmallIconSize));
  auto* pBig = static_cast<QIcon*>(LoadIcon(1, kBigIconSize));
  ASSERT_NE(pNatural, nullptr);
  ASSERT_NE(pSmall, nullptr);
  ASSERT_NE(pBig, nullptr);
  EXPECT_EQ(pSmall->availableSizes(), QList<QSize>{QSize(16, 16)});
  EXPECT_EQ(pBig->availableSizes(), QList<QSize>{QSize(32, 32)});
  EXPECT_EQ(pNatural->availableSizes(), QList<QSize>{QSize(32, 32)});
  EXPECT_EQ(LoadIcon(1, kSmallIconSize), pSmall);
  EXPECT_NE(pSmall, pBig);
  EXPECT_EQ(LoadIcon(1, -1), nullptr);
}

TEST_F(ResourcesTest, CursorCarriesTheModulesHotSpotOrIsMissing) {
  auto* pCursor = static_cast<QCursor*>(LoadCursor(5));
  ASSERT_NE(pCursor, nullptr);
  EXPECT_EQ(pCursor->hotSpot(), QPoint(15, 16));
  EXPECT_EQ(pCursor->pixmap().size(), QSize(32, 32));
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
  m_module.resources[{RT_ICON, 1}] = Png(16, 16, Qt::red) + std::string(64, '\0');
  auto* pAfter = static_cast<QIcon*>(LoadIcon(1, kBigIconSize));
  ASSERT_NE(pAfter, nullptr);
  EXPECT_NE(pAfter, pBefore);
  EXPECT_EQ(pAfter->pixmap(32, 32).toImage().pixelColor(8, 8), QColor(Qt::red));
  EXPECT_EQ(pBefore->pixmap(32, 32).toImage().pixelColor(8, 8), QColor(Qt::blue));

  auto* pCursor = static_cast<QCursor*>(LoadCursor(5));
  ASSERT_NE(pCursor, nullptr);
  m_module.hotSpots[5] = POINT{1, 2};
  auto* pMoved = static_cast<QCursor*>(LoadCursor(5));
  ASSERT_NE(pMoved, nullptr);
  EXPECT_EQ(pMoved->hotSpot(), QPoint(1, 2));
  EXPECT_EQ(pCursor->hotSpot(), QPoint(15, 16));
}

}  // namespace
