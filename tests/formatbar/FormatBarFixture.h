// What the format bar's tests share: a fixed catalog of faces in place of the desktop's, the
// host's resources (the toolbar strip 210, the TrueType mark 113), and a C library locale of the
// test's choice for collation and the decimal separator.
#pragma once

#include "host/HostResources.h"
#include "platform/ui/gdi/FontEnum.h"
#include "platform/ui/resources/ResourceSource.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

namespace pvtest {

// The metrics of one size: its em is the height less the internal leading.
inline TEXTMETRIC RasterSize(LONG nHeight, LONG nInternalLeading) {
  TEXTMETRIC tm{};
  tm.tmHeight = nHeight;
  tm.tmAscent = nHeight * 4 / 5;
  tm.tmDescent = nHeight - tm.tmAscent;
  tm.tmInternalLeading = nInternalLeading;
  tm.tmWeight = FW_NORMAL;
  return tm;
}

// The faces every test enumerates, in the catalog's order.
class FixedCatalog : public IFontCatalog {
 public:
  std::vector<FontFaceRecord> ListFaces() const override {
    const TEXTMETRIC scalable = RasterSize(16, 3);
    return {
        {"Times New Roman",
         TRUETYPE_FONTTYPE,
         VARIABLE_PITCH | FF_ROMAN,
         {ANSI_CHARSET},
         {scalable}},
        {"Arial",
         TRUETYPE_FONTTYPE,
         VARIABLE_PITCH | FF_SWISS,
         {ANSI_CHARSET, EASTEUROPE_CHARSET},
         {scalable}},
        // Raster faces: their em heights are 13, 10, 16 and again 13 pixels.
        {"Courier",
         RASTER_FONTTYPE,
         FIXED_PITCH | FF_MODERN,
         {ANSI_CHARSET},
         {RasterSize(16, 3), RasterSize(12, 2), RasterSize(19, 3), RasterSize(15, 2)}},
        {"Terminal", RASTER_FONTTYPE, FIXED_PITCH | FF_MODERN, {ANSI_CHARSET}, {RasterSize(12, 0)}},
        {"Tahoma", TRUETYPE_FONTTYPE, VARIABLE_PITCH | FF_SWISS, {ANSI_CHARSET}, {scalable}},
        {"Roman", 0, VARIABLE_PITCH | FF_ROMAN, {ANSI_CHARSET}, {scalable}},  // a vector font
        {"SimSun", TRUETYPE_FONTTYPE, FIXED_PITCH | FF_MODERN, {GB2312_CHARSET}, {scalable}},
        {"@SimSun", TRUETYPE_FONTTYPE, FIXED_PITCH | FF_MODERN, {GB2312_CHARSET}, {scalable}},
        // Reported for the Macintosh character set too, or only for it.
        {"Geneva",
         TRUETYPE_FONTTYPE,
         VARIABLE_PITCH | FF_SWISS,
         {ANSI_CHARSET, MAC_CHARSET},
         {scalable}},
        {"Chicago", TRUETYPE_FONTTYPE, VARIABLE_PITCH | FF_SWISS, {MAC_CHARSET}, {scalable}},
        {"Éclat", TRUETYPE_FONTTYPE, VARIABLE_PITCH | FF_DECORATIVE, {ANSI_CHARSET}, {scalable}},
    };
  }
};

// The C library's locale (all categories) for the time of a test, from the locales the test
// build generated (LOCPATH) or the system's; Made() is false when the locale cannot be had.
class ScopedCLocale {
 public:
  explicit ScopedCLocale(const char* pszName) {
    m_saved = std::setlocale(LC_ALL, nullptr);
    const char* pszPath = std::getenv("LOCPATH");
    const std::string path = pszPath != nullptr ? pszPath : "";
    setenv("LOCPATH", PV_TEST_LOCALE_DIR, 1);
    m_bMade = std::setlocale(LC_ALL, pszName) != nullptr;
    if (pszPath != nullptr)
      setenv("LOCPATH", path.c_str(), 1);
    else
      unsetenv("LOCPATH");
  }
  ~ScopedCLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;
  bool Made() const { return m_bMade; }

 private:
  std::string m_saved;
  bool m_bMade = false;
};

// The comma-decimal locale the tests use.
inline constexpr char kCommaLocale[] = "de_DE.UTF-8";

// The fixed catalog, the host's resources, no double-byte system and the "C" locale (as a host
// started without a language has) for every test.
class FormatBarTest : public testing::Test {
 protected:
  FormatBarTest() {
    m_hResourcesBefore = AfxGetResourceHandle();
    AfxSetResourceHandle(m_resources.Handle());
    SetFontCatalog(&m_catalog);
    SetDoubleByteSystem(0);
  }
  ~FormatBarTest() override {
    SetDoubleByteSystem(-1);
    SetFontCatalog(nullptr);
    AfxSetResourceHandle(m_hResourcesBefore);
  }

  FixedCatalog m_catalog;
  CHostResources m_resources{FindResourceFolder()};
  HRESMODULE m_hResourcesBefore = nullptr;
  ScopedCLocale m_locale{"C"};
};

}  // namespace pvtest
