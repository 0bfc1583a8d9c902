// Font enumeration over the desktop's real fonts, those scripts/install-deps.sh installs: the CJK
// face with its vertical variant, DejaVu's outline faces, the Terminus bitmap faces, and faces
// added to the font database while the program runs.
#include "platform/ui/gdi/FontEnum.h"
#include "tests/support/PrivateHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct Reported {
  std::string face;
  BYTE charSet;
  std::string script;
  DWORD fontType;
  TEXTMETRIC tm;
  BYTE pitchAndFamily;
};

int Record(const LOGFONT* lpelfe, const TEXTMETRIC* lpntme, DWORD fontType, LPARAM lParam) {
  const auto* elf = reinterpret_cast<const ENUMLOGFONTEX*>(lpelfe);
  reinterpret_cast<std::vector<Reported>*>(lParam)->push_back(
      {elf->elfLogFont.lfFaceName, elf->elfLogFont.lfCharSet, elf->elfScript, fontType, *lpntme,
       elf->elfLogFont.lfPitchAndFamily});
  return 1;
}

std::vector<Reported> EnumEx(const std::string& face, BYTE charSet = DEFAULT_CHARSET) {
  LOGFONT lf{};
  lf.lfCharSet = charSet;
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  std::vector<Reported> reports;
  EnumFontFamiliesEx(nullptr, &lf, Record, reinterpret_cast<LPARAM>(&reports), 0);
  return reports;
}

std::vector<BYTE> CharSetsOf(const std::vector<Reported>& reports) {
  std::vector<BYTE> charSets;
  for (const Reported& r : reports) charSets.push_back(r.charSet);
  return charSets;
}

// Western first, then the other sets in the order the system reports them.
bool InReportingOrder(const std::vector<BYTE>& charSets) {
  static const std::vector<BYTE> order = {
      ANSI_CHARSET,   EASTEUROPE_CHARSET,  TURKISH_CHARSET,  BALTIC_CHARSET, VIETNAMESE_CHARSET,
      GREEK_CHARSET,  RUSSIAN_CHARSET,     HEBREW_CHARSET,   ARABIC_CHARSET, THAI_CHARSET,
      GB2312_CHARSET, CHINESEBIG5_CHARSET, SHIFTJIS_CHARSET, HANGUL_CHARSET, SYMBOL_CHARSET};
  auto at = order.begin();
  for (BYTE charSet : charSets) {
    at = std::find(at, order.end(), charSet);
    if (at == order.end()) return false;
    ++at;
  }
  return true;
}

bool Contains(const std::vector<BYTE>& charSets, BYTE charSet) {
  return std::find(charSets.begin(), charSets.end(), charSet) != charSets.end();
}

TEST(SystemFonts, CjkFaceComesOncePerCharacterSetAndAgainAsItsVerticalFace) {
  const std::vector<Reported> reports = EnumEx("WenQuanYi Micro Hei");
  const std::vector<BYTE> charSets = CharSetsOf(reports);
  ASSERT_FALSE(charSets.empty()) << "WenQuanYi Micro Hei (fonts-wqy-microhei) is not installed";
  EXPECT_EQ(std::set<BYTE>(charSets.begin(), charSets.end()).size(), charSets.size());
  EXPECT_TRUE(InReportingOrder(charSets));
  EXPECT_EQ(charSets.front(), ANSI_CHARSET);
  for (BYTE cjk : {GB2312_CHARSET, CHINESEBIG5_CHARSET, SHIFTJIS_CHARSET, HANGUL_CHARSET}) {
    EXPECT_TRUE(Contains(charSets, cjk)) << int(cjk);
  }
  const auto simplified = std::find_if(reports.begin(), reports.end(), [](const Reported& r) {
    return r.charSet == GB2312_CHARSET;
  });
  ASSERT_NE(simplified, reports.end());
  EXPECT_EQ(simplified->script, "Chinese Simplified");
  EXPECT_EQ(simplified->fontType, TRUETYPE_FONTTYPE);

  EXPECT_EQ(CharSetsOf(EnumEx("@WenQuanYi Micro Hei")), charSets);

  // A face without an East Asian set has no vertical face.
  EXPECT_TRUE(EnumEx("@DejaVu Sans").empty());
}

TEST(SystemFonts, DejaVuFacesAreTrueTypeWithTheirAlphabetsPitchAndMetrics) {
  const struct {
    const char* face;
    BYTE pitchAndFamily;
  } cases[] = {
      {"DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
      {"DejaVu Serif", VARIABLE_PITCH | FF_ROMAN},
      {"DejaVu Sans Mono", FIXED_PITCH | FF_MODERN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face);
    const std::vector<Reported> reports = EnumEx(c.face);
    const std::vector<BYTE> charSets = CharSetsOf(reports);
    ASSERT_FALSE(charSets.empty()) << "fonts-dejavu-core is not installed";
    EXPECT_EQ(charSets.front(), ANSI_CHARSET);
    EXPECT_TRUE(InReportingOrder(charSets));
    EXPECT_TRUE(Contains(charSets, GREEK_CHARSET));
    EXPECT_TRUE(Contains(charSets, RUSSIAN_CHARSET));
    // DejaVu has the letters of the Central European, Turkish and Baltic alphabets.
    EXPECT_TRUE(Contains(charSets, EASTEUROPE_CHARSET));
    EXPECT_TRUE(Contains(charSets, TURKISH_CHARSET));
    EXPECT_TRUE(Contains(charSets, BALTIC_CHARSET));
    for (const Reported& r : reports) {
      EXPECT_EQ(r.fontType, TRUETYPE_FONTTYPE);
      EXPECT_EQ(r.pitchAndFamily, c.pitchAndFamily);
      EXPECT_EQ(r.tm.tmCharSet, r.charSet);
    }
    const TEXTMETRIC& tm = reports.front().tm;
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    // Measured at an em of 16 pixels: the cell is taller by the internal leading.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16);
    EXPECT_GT(tm.tmInternalLeading, 0);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    const bool bFixed = (c.pitchAndFamily & 0x0F) == FIXED_PITCH;
    EXPECT_EQ(tm.tmPitchAndFamily, (bFixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                       (c.pitchAndFamily & 0xF0));
  }
}

TEST(SystemFonts, BitmapFaceIsRasterWithItsSizesAscending) {
  const std::vector<Reported> reports = EnumEx("Terminus", ANSI_CHARSET);
  ASSERT_GE(reports.size(), 3u)
      << "Terminus (xfonts-terminus) is not installed, or fontconfig rejects bitmap fonts despite "
         "this test's configuration";
  std::vector<LONG> heights;
  for (const Reported& r : reports) {
    EXPECT_EQ(r.fontType, RASTER_FONTTYPE);
    EXPECT_EQ(r.tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR), 0);
    EXPECT_EQ(r.pitchAndFamily, FIXED_PITCH | FF_MODERN);
    EXPECT_EQ(r.tm.tmAscent + r.tm.tmDescent, r.tm.tmHeight);
    heights.push_back(r.tm.tmHeight);
  }
  // The pixel sizes the package's fonts have (fc-list lists them), of which Qt's rounded point
  // sizes name some twice.
  EXPECT_EQ(heights, (std::vector<LONG>{12, 14, 16, 18, 20, 22, 24, 28, 32}));

  // Every face: the bitmap face once per character set, at its smallest size, never TrueType.
  std::vector<Reported> terminus;
  for (const Reported& r : EnumEx("")) {
    if (r.face == "Terminus") terminus.push_back(r);
  }
  ASSERT_FALSE(terminus.empty());
  for (const Reported& r : terminus) {
    EXPECT_EQ(r.fontType, RASTER_FONTTYPE);
    EXPECT_EQ(r.tm.tmHeight, heights.front());
  }
}

TEST(SystemFonts, EveryRealFamilyComesOnceAndQtsGenericNamesNever) {
  std::vector<Reported> reports;
  ASSERT_EQ(EnumFontFamilies(nullptr, nullptr, Record, reinterpret_cast<LPARAM>(&reports)), 1);
  std::multiset<std::string> faces;
  for (const Reported& r : reports) faces.insert(r.face);
  const QStringList families = QFontDatabase::families();
  for (const std::string& face : faces) {
    EXPECT_EQ(faces.count(face), 1u) << face;
    const std::string family = face.front() == '@' ? face.substr(1) : face;
    EXPECT_TRUE(families.contains(QString::fromStdString(family))) << face;
  }
  // Qt makes these up and loads another family for them.
  for (const char* generic : {"Sans Serif", "Serif", "Monospace"}) {
    EXPECT_EQ(faces.count(generic), 0u) << generic;
  }
  EXPECT_EQ(faces.count("DejaVu Sans"), 1u);
}

// A bitmap font in the text format FreeType reads, of one pixel size, with a glyph for each
// character.
QByteArray BitmapFont(const QByteArray& family, int px, const std::u32string& chars) {
  const int width = px / 2 + 1;
  const int descent = px / 5;
  const QByteArray w = QByteArray::number(width);
  const QByteArray h = QByteArray::number(px);
  const QByteArray d = QByteArray::number(descent);
  QByteArray bdf = "STARTFONT 2.1\nFONT -pv-" + family + "-medium-r-normal--" + h +
                   "-0-75-75-c-0-iso10646-1\nSIZE " + h + " 75 75\nFONTBOUNDINGBOX " + w + " " + h +
                   " 0 -" + d + "\nSTARTPROPERTIES 7\nFAMILY_NAME \"" + family + "\"\nPIXEL_SIZE " +
                   h + "\nFONT_ASCENT " + QByteArray::number(px - descent) + "\nFONT_DESCENT " + d +
                   "\nSPACING \"C\"\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
                   "ENDPROPERTIES\nCHARS " +
                   QByteArray::number(static_cast<int>(chars.size())) + "\n";
  for (char32_t c : chars) {
    bdf += "STARTCHAR c\nENCODING " + QByteArray::number(static_cast<uint>(c)) +
           "\nSWIDTH 500 0\nDWIDTH " + w + " 0\nBBX " + w + " " + h + " 0 -" + d + "\nBITMAP\n";
    for (int row = 0; row < px; ++row) bdf += row % 2 ? "80\n" : "F0\n";
    bdf += "ENDCHAR\n";
  }
  return bdf + "ENDFONT\n";
}

TEST(SystemFonts, FacesAddedAndRemovedWhileRunningAreSeenAtTheNextEnumeration) {
  std::u32string latin;
  for (char32_t c = U'A'; c <= U'Z'; ++c) latin += {c, c + (U'a' - U'A')};
  ASSERT_TRUE(EnumEx("Pv Added Letters").empty());  // the list is read and kept first

  // 10 and 11 pixels are the same point size at 96 dots per inch.
  std::vector<int> ids;
  for (int px : {13, 10, 11}) {
    ids.push_back(
        QFontDatabase::addApplicationFontFromData(BitmapFont("Pv Added Letters", px, latin)));
  }
  ids.push_back(QFontDatabase::addApplicationFontFromData(
      BitmapFont("Pv Added Marks", 12, U"0123456789←↑→↓")));
  for (int id : ids) ASSERT_GE(id, 0);

  std::vector<Reported> letters = EnumEx("Pv Added Letters");
  std::vector<LONG> heights;
  for (const Reported& r : letters) {
    EXPECT_EQ(r.fontType, RASTER_FONTTYPE);
    // Qt knows no language of 52 letters, yet they are the Latin alphabet.
    EXPECT_EQ(r.charSet, ANSI_CHARSET);
    EXPECT_EQ(r.tm.tmInternalLeading, 0);
    heights.push_back(r.tm.tmHeight);
  }
  EXPECT_EQ(heights, (std::vector<LONG>{10, 11, 13}));
  ASSERT_FALSE(letters.empty());
  EXPECT_EQ(letters[0].tm.tmAscent, 8);

  const std::vector<Reported> marked = EnumEx("Pv Added Marks");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0].charSet, SYMBOL_CHARSET);
  EXPECT_EQ(marked[0].script, "Symbol");

  ASSERT_TRUE(QFontDatabase::removeApplicationFont(ids[0]));
  letters = EnumEx("Pv Added Letters");
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_EQ(letters[1].tm.tmHeight, 11);
  for (int id : ids) QFontDatabase::removeApplicationFont(id);
  EXPECT_TRUE(EnumEx("Pv Added Letters").empty());
  EXPECT_TRUE(EnumEx("Pv Added Marks").empty());
}

}  // namespace

// Debian's fontconfig rejects bitmap fonts; the test's configuration accepts them, and it must be
// in place before the application object starts Qt's font database. The program's own home
// comes first, as in every test's main.
int main(int argc, char** argv) {
  const pvtest::CPrivateHome home;
  if (!home.Made()) return 1;
  setenv("FONTCONFIG_FILE", PV_SYSTEMFONTS_CONFIG, 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
