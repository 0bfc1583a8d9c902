// Font enumeration over a fixed catalog: which reports come, in which order, with which records;
// stopping; bad arguments; and the double-byte system metric.
#include "platform/ui/gdi/FontEnum.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Ascent and descent add up to the height whatever the rounding: 19 gives 15 and 4. The average
// width is half the height, so 14 gives the 7 expected later as lfWidth. The character set stays
// zero, which leaves it to the enumeration to fill in the one it reports.
TEXTMETRIC Metrics(LONG height, LONG weight = FW_NORMAL) {
  TEXTMETRIC tm{};
  tm.tmHeight = height;
  tm.tmAscent = height * 4 / 5;
  tm.tmDescent = height - tm.tmAscent;
  tm.tmAveCharWidth = height / 2;
  tm.tmMaxCharWidth = height;
  tm.tmWeight = weight;
  return tm;
}

// 11 ASCII bytes and 20 three-byte characters: the face-name field (31 bytes and its end) and
// the full-name field (63) both end inside a character.
const std::string kLongName = "Long Name " + std::string(1, 'X') + [] {
  std::string s;
  for (int i = 0; i < 20; ++i) s += "字";
  return s;
}();

// The catalog the enumeration reads in place of the system's. Its order is part of the tests,
// since reports are expected in the order of the faces, then of each face's character sets, then
// of its sizes.
class FixedCatalog : public IFontCatalog {
 public:
  std::vector<FontFaceRecord> ListFaces() const override { return faces; }
  // Each record holds a name, a font type, pitch and family, the character sets and one set of
  // metrics per size. Alpha Sans lists its sets as 0, 204, 161, which is not numeric order, so
  // sorting them would show. No Script has no character set and so gives no report in any
  // enumeration here.
  std::vector<FontFaceRecord> faces = {
      {"Alpha Sans",
       TRUETYPE_FONTTYPE,
       VARIABLE_PITCH | FF_SWISS,
       {ANSI_CHARSET, RUSSIAN_CHARSET, GREEK_CHARSET},
       {Metrics(19)}},
      {"Bitmap Fixed",
       RASTER_FONTTYPE,
       FIXED_PITCH | FF_MODERN,
       {ANSI_CHARSET, RUSSIAN_CHARSET},
       {Metrics(12), Metrics(14, FW_BOLD), Metrics(16)}},
      {"No Script", TRUETYPE_FONTTYPE, VARIABLE_PITCH, {}, {Metrics(19)}},
      {"Han Gothic",
       TRUETYPE_FONTTYPE,
       VARIABLE_PITCH,
       {ANSI_CHARSET, GB2312_CHARSET},
       {Metrics(20)}},
      {"@Han Gothic",
       TRUETYPE_FONTTYPE,
       VARIABLE_PITCH,
       {ANSI_CHARSET, GB2312_CHARSET},
       {Metrics(20)}},
      {kLongName, TRUETYPE_FONTTYPE, VARIABLE_PITCH | FF_ROMAN, {SYMBOL_CHARSET}, {Metrics(18)}},
  };
};

// One callback's arguments, copied by value so that the tests can read them after the enumeration
// has returned.
struct Reported {
  ENUMLOGFONTEX elf;
  TEXTMETRIC tm;
  DWORD fontType;
};

// Keeps every report; answers 0 at report number stopAt (counted from 1), else answer.
struct Recorder {
  std::vector<Reported> reports;
  // Zero means never stop, because the count it is compared with is at least 1 once a report has
  // been stored.
  size_t stopAt = 0;
  int answer = 1;

  // Static because the enumeration takes a plain function pointer; the recorder itself travels
  // through lParam. The LOGFONT pointer is read as the larger ENUMLOGFONTEX, whose first member it
  // is, so this callback may only be used with enumerations that pass the full record.
  static int Proc(const LOGFONT* lpelfe, const TEXTMETRIC* lpntme, DWORD fontType, LPARAM lParam) {
    auto* self = reinterpret_cast<Recorder*>(lParam);
    self->reports.push_back({*reinterpret_cast<const ENUMLOGFONTEX*>(lpelfe), *lpntme, fontType});
    return self->reports.size() == self->stopAt ? 0 : self->answer;
  }
  LPARAM Param() { return reinterpret_cast<LPARAM>(this); }

  // "face/charset/height" of each report.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const Reported& r : reports) {
      // The character set is a byte, and std::to_string prints it as a number, such as 204 for
      // Russian, not as a character.
      lines.push_back(std::string(r.elf.elfLogFont.lfFaceName) + "/" +
                      std::to_string(r.elf.elfLogFont.lfCharSet) + "/" +
                      std::to_string(r.elf.elfLogFont.lfHeight));
    }
    return lines;
  }
};

// Copies at most 31 bytes into the zeroed field, so the name always ends in a terminator and a
// longer one is cut. Pitch and family stay zero, which the extended enumeration demands.
LOGFONT Request(const std::string& face, BYTE charSet) {
  LOGFONT lf{};
  lf.lfCharSet = charSet;
  std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return lf;
}

// The catalog is set for the whole process through a pointer to a member of this fixture. TearDown
// must take it back before the member is destroyed, or later enumerations would read a dead
// object.
class FontEnum : public ::testing::Test {
 protected:
  void SetUp() override { SetFontCatalog(&m_catalog); }
  void TearDown() override { SetFontCatalog(nullptr); }

  int EnumEx(const std::string& face, BYTE charSet) {
    const LOGFONT lf = Request(face, charSet);
    return EnumFontFamiliesEx(nullptr, &lf, Recorder::Proc, m_recorder.Param(), 0);
  }

  FixedCatalog m_catalog;
  Recorder m_recorder;
};

// The field has room for 31 bytes: 11 + 6 * 3 = 29 fit, while a seventh character would need 32.
// It is built from kLongName, so it has to stay below it in this file to be initialized after it.
const std::string kLongFaceField = kLongName.substr(0, 29);  // 11 bytes and 6 characters

// One request and the exact lines it must produce, order included; an empty list means no callback
// at all.
struct EnumCase {
  const char* what;
  std::string face;
  BYTE charSet;
  std::vector<std::string> expected;
};

TEST_F(FontEnum, ExtendedEnumerationReportsTheChosenFacesAndCharacterSetsInCatalogOrder) {
  // An empty face name selects every face and DEFAULT_CHARSET every character set. Naming a raster
  // face changes the outcome: Bitmap Fixed gives 2 lines when all faces are listed, but 2 sets
  // times 3 sizes = 6 when asked for by name. The name must match in full apart from case, so
  // Alpha does not find Alpha Sans.
  const EnumCase cases[] = {
      {"every face in every character set; raster faces at their first size",
       "",
       DEFAULT_CHARSET,
       {"Alpha Sans/0/19", "Alpha Sans/204/19", "Alpha Sans/161/19", "Bitmap Fixed/0/12",
        "Bitmap Fixed/204/12", "Han Gothic/0/20", "Han Gothic/134/20", "@Han Gothic/0/20",
        "@Han Gothic/134/20", kLongFaceField + "/2/18"}},
      {"one character set", "", GB2312_CHARSET, {"Han Gothic/134/20", "@Han Gothic/134/20"}},
      {"a scalable face by a name in other case",
       "alpha SANS",
       DEFAULT_CHARSET,
       {"Alpha Sans/0/19", "Alpha Sans/204/19", "Alpha Sans/161/19"}},
      {"a raster face: each size within each character set",
       "Bitmap Fixed",
       DEFAULT_CHARSET,
       {"Bitmap Fixed/0/12", "Bitmap Fixed/0/14", "Bitmap Fixed/0/16", "Bitmap Fixed/204/12",
        "Bitmap Fixed/204/14", "Bitmap Fixed/204/16"}},
      {"a raster face in one character set",
       "Bitmap Fixed",
       RUSSIAN_CHARSET,
       {"Bitmap Fixed/204/12", "Bitmap Fixed/204/14", "Bitmap Fixed/204/16"}},
      {"the vertical face alone", "@Han Gothic", GB2312_CHARSET, {"@Han Gothic/134/20"}},
      {"a long face by the name its record held",
       kLongFaceField,
       DEFAULT_CHARSET,
       {kLongFaceField + "/2/18"}},
      {"a character set the face lacks", "Alpha Sans", GB2312_CHARSET, {}},
      {"a face of no character set", "No Script", DEFAULT_CHARSET, {}},
      {"an unknown face", "Alpha", DEFAULT_CHARSET, {}},
  };
  for (const EnumCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_recorder.reports.clear();
    // The result is 1 even where nothing matches: an enumeration without reports is no failure,
    // unlike the 0 for bad arguments.
    EXPECT_EQ(EnumEx(c.face, c.charSet), 1);
    EXPECT_EQ(m_recorder.Lines(), c.expected);
  }
}

TEST_F(FontEnum, PlainEnumerationReportsEachFaceOnceOrOneFacesFonts) {
  // Unlike the extended form, a named raster face comes here in its first character set only, so
  // Bitmap Fixed gives three lines with 0 and none with 204. The family is a plain string without
  // a field limit, so the long face can be asked for by all its 71 bytes.
  const struct {
    const char* what;
    const char* family;
    std::vector<std::string> expected;
  } cases[] = {
      {"every face once, in its first character set",
       nullptr,
       {"Alpha Sans/0/19", "Bitmap Fixed/0/12", "Han Gothic/0/20", "@Han Gothic/0/20",
        kLongFaceField + "/2/18"}},
      {"a scalable face in each character set",
       "Alpha Sans",
       {"Alpha Sans/0/19", "Alpha Sans/204/19", "Alpha Sans/161/19"}},
      {"a raster face at each size",
       "Bitmap Fixed",
       {"Bitmap Fixed/0/12", "Bitmap Fixed/0/14", "Bitmap Fixed/0/16"}},
      {"a long face by its whole name", kLongName.c_str(), {kLongFaceField + "/2/18"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_recorder.reports.clear();
    EXPECT_EQ(EnumFontFamilies(nullptr, c.family, Recorder::Proc, m_recorder.Param()), 1);
    EXPECT_EQ(m_recorder.Lines(), c.expected);
  }
}

TEST_F(FontEnum, RecordCarriesTheFaceTheCharacterSetItsScriptAndTheSizesMetrics) {
  EnumEx("Bitmap Fixed", RUSSIAN_CHARSET);
  ASSERT_EQ(m_recorder.reports.size(), 3u);
  // With one character set requested the reports differ only by size, so index 1 is the bold one
  // of height 14. Index 0 has normal weight and shows the other style name.
  const Reported& bold = m_recorder.reports[1];
  const LOGFONT& lf = bold.elf.elfLogFont;
  EXPECT_EQ(bold.fontType, RASTER_FONTTYPE);
  EXPECT_EQ(lf.lfHeight, 14);
  EXPECT_EQ(lf.lfWidth, 7);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfCharSet, RUSSIAN_CHARSET);
  EXPECT_EQ(lf.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
  EXPECT_STREQ(bold.elf.elfFullName, "Bitmap Fixed");
  EXPECT_STREQ(bold.elf.elfStyle, "Bold");
  EXPECT_STREQ(bold.elf.elfScript, "Cyrillic");
  // The metrics are the size's, in the character set reported.
  EXPECT_EQ(bold.tm.tmHeight, 14);
  EXPECT_EQ(bold.tm.tmWeight, FW_BOLD);
  EXPECT_EQ(bold.tm.tmCharSet, RUSSIAN_CHARSET);
  EXPECT_STREQ(m_recorder.reports[0].elf.elfStyle, "Regular");

  m_recorder.reports.clear();
  EnumEx("Han Gothic", GB2312_CHARSET);
  ASSERT_EQ(m_recorder.reports.size(), 1u);
  EXPECT_STREQ(m_recorder.reports[0].elf.elfScript, "Chinese Simplified");
  EXPECT_EQ(m_recorder.reports[0].fontType, TRUETYPE_FONTTYPE);
}

TEST_F(FontEnum, NamesLongerThanTheirFieldsAreCutBeforeTheCharacterThatDoesNotFit) {
  // Only the long face has the symbol character set, so this request singles it out without
  // passing its name through the short field.
  EnumEx("", SYMBOL_CHARSET);
  ASSERT_EQ(m_recorder.reports.size(), 1u);
  const ENUMLOGFONTEX& elf = m_recorder.reports[0].elf;
  EXPECT_EQ(std::string(elf.elfLogFont.lfFaceName), kLongName.substr(0, 29));
  // Of the 63 bytes available, 11 + 17 * 3 = 62 are used; the eighteenth character would end at
  // 65.
  EXPECT_EQ(std::string(elf.elfFullName), kLongName.substr(0, 62));
  EXPECT_STREQ(elf.elfScript, "Symbol");
}

TEST_F(FontEnum, CallbackAnsweringZeroStopsAndItsLastAnswerIsTheResult) {
  m_recorder.stopAt = 2;
  EXPECT_EQ(EnumEx("", DEFAULT_CHARSET), 0);
  EXPECT_EQ(m_recorder.Lines(), (std::vector<std::string>{"Alpha Sans/0/19", "Alpha Sans/204/19"}));

  // Assigning a fresh recorder clears the reports and the stop number but keeps the object's
  // address.
  m_recorder = Recorder{};
  m_recorder.stopAt = 2;
  EXPECT_EQ(EnumFontFamilies(nullptr, "Bitmap Fixed", Recorder::Proc, m_recorder.Param()), 0);
  EXPECT_EQ(m_recorder.reports.size(), 2u);

  m_recorder = Recorder{};
  // An answer other than 0 and 1 shows that the callback's own value is returned, not a fixed
  // success code.
  m_recorder.answer = 7;
  EXPECT_EQ(EnumEx("Alpha Sans", DEFAULT_CHARSET), 7);
  EXPECT_EQ(m_recorder.reports.size(), 3u);
}

TEST_F(FontEnum, BadArgumentsFailWithoutReports) {
  const LOGFONT lf = Request("", DEFAULT_CHARSET);
  LOGFONT withPitch = lf;
  withPitch.lfPitchAndFamily = FIXED_PITCH;
  const LPARAM p = m_recorder.Param();
  // Each call has one thing wrong: no request, no callback, a pitch that is not zero, flags that
  // are not zero, and for the plain form no callback. All return 0.
  EXPECT_EQ(EnumFontFamiliesEx(nullptr, nullptr, Recorder::Proc, p, 0), 0);
  EXPECT_EQ(EnumFontFamiliesEx(nullptr, &lf, nullptr, p, 0), 0);
  EXPECT_EQ(EnumFontFamiliesEx(nullptr, &withPitch, Recorder::Proc, p, 0), 0);
  EXPECT_EQ(EnumFontFamiliesEx(nullptr, &lf, Recorder::Proc, p, 1), 0);
  EXPECT_EQ(EnumFontFamilies(nullptr, nullptr, nullptr, p), 0);
  EXPECT_TRUE(m_recorder.reports.empty());

  // A face name filling its field without a terminator is read within the field.
  LOGFONT unterminated = lf;
  // All 32 bytes are filled, leaving no terminator. No face has that name, so the call succeeds
  // with nothing reported.
  std::memset(unterminated.lfFaceName, 'A', LF_FACESIZE);
  EXPECT_EQ(EnumFontFamiliesEx(nullptr, &unterminated, Recorder::Proc, p, 0), 1);
  EXPECT_TRUE(m_recorder.reports.empty());
}

TEST_F(FontEnum, NullCatalogPutsTheSystemsBack) {
  SetFontCatalog(nullptr);
  // Alpha Sans exists in the fixed catalog, so getting no report for it shows that this catalog is
  // no longer asked. The test needs a system without a font of that name.
  EXPECT_EQ(EnumEx("Alpha Sans", DEFAULT_CHARSET), 1);
  EXPECT_TRUE(m_recorder.reports.empty());
}

TEST(SystemMetrics, DoubleByteByTheLanguageOfTheLocale) {
  // The language is the whole part before an underscore, dot or at sign. Comparing just two
  // letters would wrongly accept kok_IN as ko and jam_JM as ja.
  const struct {
    const char* locale;
    bool expected;
  } cases[] = {
      {"zh_CN.UTF-8", true}, {"zh_TW.Big5", true},   {"ja_JP.eucJP", true}, {"ko_KR", true},
      {"zh", true},          {"ja@cjknarrow", true}, {"C", false},          {"C.UTF-8", false},
      {"POSIX", false},      {"en_US.UTF-8", false}, {"kok_IN", false},     {"jam_JM", false},
      {"", false},           {nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsDoubleByteLocale(c.locale), c.expected) << (c.locale ? c.locale : "(null)");
  }
}

TEST(SystemMetrics, DbcsEnabledFollowsTheLocaleUnlessOverridden) {
  // Copied into a string because later setlocale calls may overwrite the text behind the returned
  // pointer.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_DBCSENABLED), 0);
  // 1 forces the metric on, 0 forces it off and -1 returns to the locale, which is C here and so
  // gives 0. Ending on -1 also keeps the override from reaching other tests.
  SetDoubleByteSystem(1);
  EXPECT_EQ(GetSystemMetrics(SM_DBCSENABLED), 1);
  EXPECT_EQ(GetSystemMetrics(0), 0);
  SetDoubleByteSystem(0);
  EXPECT_EQ(GetSystemMetrics(SM_DBCSENABLED), 0);
  SetDoubleByteSystem(-1);
  EXPECT_EQ(GetSystemMetrics(SM_DBCSENABLED), 0);
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
