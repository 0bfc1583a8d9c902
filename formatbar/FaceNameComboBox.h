// CFaceNameComboBox: the format bar's face-name box. Its list holds the installed faces that are
// not raster fonts, sorted by the locale's collation of their labels, each item owning the
// FaceEntry it shows; a face the enumeration reports in several character sets is listed once
// per set, labelled "name (script)". TrueType faces carry a mark (the glyph at x = 16 of the
// host's bitmap 113) before their label. The sorted labels and the width of the widest are made
// once for every box of the process, and again when the faces, the collation or the default font
// differ.
#pragma once

#include "formatbar/BarComboBox.h"
#include "formatbar/FaceEntry.h"
#include "platform/ui/gdi/GdiObjects.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The character height of the default user-interface font on the pad's screen context: measured
// by each format bar's construction, read by the face box for its rows' height. 0 until then.
int GetFormatBarFontHeight();
void SetFormatBarFontHeight(int nHeight);

class CFaceNameComboBox : public CBarComboBox {
 public:
  // Loads the glyph strip; without it the TrueType mark is not drawn.
  CFaceNameComboBox();
  // Destroys the window, which frees the entries of its items.
  ~CFaceNameComboBox() override;

  // Fills the list with the faces of the character set (DEFAULT_CHARSET: all) on the pad's
  // screen context, keeping what the box showed when a face of the new list begins with it.
  void FillFaces(BYTE nCharSet);
  // Collects a face for FillFaces: skipped for the Macintosh character set, and for vertical
  // faces ("@name") on a system with double-byte support.
  void AddFace(const LOGFONT& lf, DWORD dwFlags, const char* pszScript);
  // Selects the item of the face in that character set (DEFAULT_CHARSET: any), the name
  // compared exactly; without one the name goes into the edit field as it is.
  void SelectFace(const char* pszFaceName, BYTE nCharSet);
  // The entry of item nIndex, or null.
  const FaceEntry* GetFaceEntry(int nIndex) const;

  void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct) override;
  void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct) override;
  int CompareItem(COMPAREITEMSTRUCT* lpCompareItemStruct) override;
  void DeleteItem(DELETEITEMSTRUCT* lpDeleteItemStruct) override;

 private:
  // The labels of one enumeration in their order, and the width of the widest.
  struct SortedFaces {
    std::vector<std::pair<std::string, std::string>> reported;  // name and script, as enumerated
    std::string collation;                                      // the LC_COLLATE locale sorted in
    CDC* pDC = nullptr;                                         // measured on, with font
    LOGFONT font{};
    bool bMeasured = false;
    std::vector<std::string> labels;  // sorted
    std::vector<std::size_t> order;   // for each label, the index of its face in the enumeration
    LONG nWidest = 0;
  };
  static std::shared_ptr<const SortedFaces> SortFaces(
      const std::vector<std::unique_ptr<FaceEntry>>& faces);

  CBitmap m_bmpGlyphs;  // two 16 x 15 glyphs side by side
};
