// The resource module over a folder of its own making: what it serves, what it refuses (with a
// report naming the file or line), and that one bad file costs only its own resource.
#include "host/HostResources.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Picture(int nWidth, int nHeight, const char* szFormat) {
  QImage image(nWidth, nHeight, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, szFormat);
  return bytes.toStdString();
}

std::string Png(int nWidth, int nHeight) {
  return Picture(nWidth, nHeight, "PNG");
}

// True when the process has loaded one of Qt's image format plug-ins.
bool ImagePluginLoaded() {
  return dl_iterate_phdr(
             [](dl_phdr_info* pInfo, size_t, void*) {
               return pInfo->dlpi_name && std::strstr(pInfo->dlpi_name, "/imageformats/") ? 1 : 0;
             },
             nullptr) != 0;
}

const char kForm[] = "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"f\"/></ui>";
const char kMenu[] = "<menu><popup text=\"p\"><item id=\"7\" text=\"i\"/></popup></menu>";

class ResourceFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    m_folder =
        fs::temp_directory_path() / ("parlavox-resources-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override { fs::remove_all(m_folder); }

  void Write(const std::string& name, const std::string& bytes) {
    const fs::path path = m_folder / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  static bool Serves(CHostResources& module, UINT type, UINT nID) {
    const BYTE* pData = nullptr;
    UINT nSize = 0;
    return module.FindResource(type, nID, &pData, &nSize) && pData && nSize > 0;
  }

  // True when exactly one problem names what (a file or a line).
  static bool Reported(const CHostResources& module, const std::string& what) {
    return std::count_if(module.Problems().begin(), module.Problems().end(),
                         [&](const std::string& line) { return line.rfind(what + ":", 0) == 0; }) ==
           1;
  }

  fs::path m_folder;
};

TEST_F(ResourceFolderTest, ServesEachKindAndRefusesWhatDoesNotParse) {
  Write("dialogs/1.ui", kForm);
  Write("dialogs/2.ui", "<ui><widget>");                     // cut short
  Write("dialogs/3.ui", "<form/>");                          // not a Designer form
  Write("dialogs/4.ui", "");                                 // empty
  Write("dialogs/5.txt", kForm);                             // not a template's kind of file
  Write("dialogs/README.md", "notes beside the templates");  // not a resource: ignored
  Write("menus/1.menu", kMenu);
  Write("menus/2.menu", "<menu><popup text=\"p\"><entry/></popup></menu>");
  Write("icons/1.png", Png(32, 32));
  Write("icons/1.xpm", Png(32, 32));  // a second file for the same number
  Write("icons/2.png", "not a picture");
  Write("icons/3.bmp", Png(16, 16));  // not of its extension: still read
  Write("bitmaps/1.png", Png(112, 15));
  Write("bitmaps/2.png", Png(16, 5000));  // larger than a bitmap may be

  CHostResources module(m_folder.string());
  struct Case {
    UINT type;
    UINT nID;
    bool bServed;
    const char* szReported;  // the file the report names, or null
  };
  const Case kCases[] = {
      {RT_DIALOG, 1, true, nullptr},          {RT_DIALOG, 2, false, "dialogs/2.ui"},
      {RT_DIALOG, 3, false, "dialogs/3.ui"},  {RT_DIALOG, 4, false, "dialogs/4.ui"},
      {RT_DIALOG, 5, false, "dialogs/5.txt"}, {RT_MENU, 1, true, nullptr},
      {RT_MENU, 2, false, "menus/2.menu"},    {RT_ICON, 1, true, "icons/1.xpm"},
      {RT_ICON, 2, false, "icons/2.png"},     {RT_ICON, 3, true, nullptr},
      {RT_BITMAP, 1, true, nullptr},
      {RT_BITMAP, 2, false, "bitmaps/2.png"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " id " << c.nID);
    EXPECT_EQ(Serves(module, c.type, c.nID), c.bServed);
    if (c.szReported) {
      EXPECT_TRUE(Reported(module, c.szReported));
    }
  }
  EXPECT_EQ(module.Problems().size(), 8u);
  // A type the module has nothing of, a number it lacks, and no place to put the answer.
  EXPECT_FALSE(Serves(module, RT_CURSOR, 1));
  EXPECT_FALSE(Serves(module, 99, 1));
  EXPECT_FALSE(Serves(module, RT_DIALOG, 6));
  EXPECT_FALSE(module.FindResource(RT_DIALOG, 1, nullptr, nullptr));
  // The bytes served are the file's.
  const BYTE* pData = nullptr;
  UINT nSize = 0;
  ASSERT_TRUE(module.FindResource(RT_MENU, 1, &pData, &nSize));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pData), nSize), kMenu);
}

// Pictures of the formats Qt decodes itself are read without any image plug-in: asked to guess a
// format, Qt loads them all, which the host's start would pay for. The pictures are bytes made
// here, since Qt's writers may load the plug-ins themselves.
TEST_F(ResourceFolderTest, PicturesOfTheirExtensionLoadNoImagePlugin) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, nothing loaded before
  // 2 × 2 red pixels.
  static const char kPng[] =
      "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x02\x08\x02\0\0\0\xfd\xd4\x9a\x73\0\0\0\x10"
      "IDAT\x78\x9c\x63\xf8\xcf\xc0\0\x44\x0c\x10\x0a\0\x1f\xee\x03\xfd\x8b\x5f\x14\xd4\0\0\0\0"
      "IEND\xae\x42\x60\x82";
  static const char kXpm[] =
      "/* XPM */\nstatic const char* p[] = {\"2 2 1 1\", \"r c #FF0000\", \"rr\", \"rr\"};\n";
  Write("icons/1.png", std::string(kPng, sizeof kPng - 1));
  Write("cursors/1.xpm", kXpm);
  Write("cursors/hotspots.txt", "1 0 0\n");
  EXPECT_EXIT(
      {
        CHostResources module(m_folder.string());
        const bool bServed = Serves(module, RT_ICON, 1) && Serves(module, RT_CURSOR, 1) &&
                             module.Problems().empty();
        std::_Exit(!bServed ? 1 : ImagePluginLoaded() ? 2 : 0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(ResourceFolderTest, StringTableLinesStandOrFallAlone) {
  std::string table =
      "# a comment\n"
      "\n"
      "1\tplain\n"
      "2\t换行\\n制表\\t反斜\\\\回车\\r\n"
      "3\twindows line end\r\n"
      "4\t\n"
      "abc\tnot a number\n"
      "70000\tout of range\n"
      "5\tan unknown \\q escape\n"
      "6\ta backslash at the end \\\n"
      "7\tnot \xff UTF-8\n"
      "8 no tab\n"
      "1\tthe same number again\n";
  table += "9\t" + std::string(CHostResources::kMaxStringBytes + 1, 'x') + "\n";
  table += "10\t" + std::string(CHostResources::kMaxStringBytes, 'x') + "\n";
  Write("strings.txt", table);

  CHostResources module(m_folder.string());
  struct Case {
    UINT nID;
    const char* szText;  // null: missing
  };
  const Case kCases[] = {
      {1, "plain"},
      {2, "换行\n制表\t反斜\\回车\r"},
      {3, "windows line end"},
      {4, ""},
      {5, nullptr},
      {6, nullptr},
      {7, nullptr},
      {8, nullptr},
      {9, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.nID);
    const char* szText = module.FindString(c.nID);
    if (c.szText == nullptr) {
      EXPECT_EQ(szText, nullptr);
    } else {
      ASSERT_NE(szText, nullptr);
      EXPECT_STREQ(szText, c.szText);
    }
  }
  EXPECT_EQ(module.FindString(10), std::string(CHostResources::kMaxStringBytes, 'x'));
  for (int nLine : {7, 8, 9, 10, 11, 12, 13, 14})
    EXPECT_TRUE(Reported(module, "strings.txt:" + std::to_string(nLine))) << nLine;
  EXPECT_EQ(module.Problems().size(), 8u);
  EXPECT_EQ(module.StringIds(), (std::vector<UINT>{1, 2, 3, 4, 10}));
}

TEST_F(ResourceFolderTest, CursorIsServedOnlyWithAHotSpotOnItsPicture) {
  Write("cursors/1.png", Png(32, 32));
  Write("cursors/2.png", Png(32, 32));
  Write("cursors/3.png", Png(32, 32));
  Write("cursors/6.png", Png(32, 32));
  Write("cursors/hotspots.txt",
        "# id x y\n"
        "1 15 16\n"
        "3 32 0\n"
        "4 0 0\n"             // a hot spot without a cursor: dropped quietly
        "1 0 0\n"             // the same cursor again
        "5 1\n"               // a field missing
        "6 4294967301 0\n");  // 2^32 + 5: outside, not 5 once cut to 32 bits
  CHostResources module(m_folder.string());
  POINT spot{-1, -1};
  ASSERT_TRUE(module.GetCursorHotSpot(1, &spot));
  EXPECT_EQ(spot.x, 15);
  EXPECT_EQ(spot.y, 16);
  EXPECT_TRUE(Serves(module, RT_CURSOR, 1));
  for (UINT nID : {2u, 3u, 4u, 6u}) {
    EXPECT_FALSE(Serves(module, RT_CURSOR, nID)) << nID;
    EXPECT_FALSE(module.GetCursorHotSpot(nID, &spot)) << nID;
  }
  EXPECT_TRUE(Reported(module, "cursor 2"));  // no hot spot
  EXPECT_TRUE(Reported(module, "cursor 3"));  // outside the picture
  EXPECT_TRUE(Reported(module, "cursor 6"));
  EXPECT_TRUE(Reported(module, "cursors/hotspots.txt:5"));
  EXPECT_TRUE(Reported(module, "cursors/hotspots.txt:6"));
  EXPECT_EQ(module.Problems().size(), 5u);
  EXPECT_FALSE(module.GetCursorHotSpot(1, nullptr));
}

TEST_F(ResourceFolderTest, MissingFolderGivesAnEmptyModule) {
  CHostResources module((m_folder / "absent").string());
  EXPECT_EQ(module.Problems().size(), 1u);
  EXPECT_EQ(module.FindString(1), nullptr);
  EXPECT_FALSE(Serves(module, RT_DIALOG, 110));
  EXPECT_EQ(module.Folder().back(), '/');
}

TEST_F(ResourceFolderTest, OversizedFileIsRefused) {
  Write("strings.txt", "1\tok\n" + std::string(CHostResources::kMaxFileBytes, '#'));
  CHostResources module(m_folder.string());
  EXPECT_EQ(module.FindString(1), nullptr);
  EXPECT_TRUE(Reported(module, "strings.txt"));
}

}  // namespace
