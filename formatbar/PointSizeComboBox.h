// CPointSizeComboBox: the format bar's point-size box. Sizes are twips (1/20 point) inside and
// points in the box, to the half point, with the decimal separator of the C library's
// LC_NUMERIC. Its list offers the sizes that suit a face: the ten standard sizes for a scalable
// face, a raster face's own sizes in ascending order.
#pragma once

#include "formatbar/BarComboBox.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"

#include <string>

class CPointSizeComboBox : public CBarComboBox {
 public:
  // What ReadTwips gives for an empty box and for a text that is not a number.
  static constexpr int kEmpty = -1;
  static constexpr int kNotANumber = -2;

  // Points to the nearest half point: 200 -> "10", 210 -> "10.5", 205 -> "10.5"; a negative
  // size is the empty text.
  static std::string TwipsToText(int nTwips);
  // Shows the size unless the box already reads as that size (the typed text is then kept); in
  // every case it becomes the last shown size.
  void ShowTwips(int nTwips);
  // The box's text as twips: a number of points (a negative one gives 0, fractions of a twip are
  // cut off), kEmpty when only blanks are there, kNotANumber when anything else is: a number too
  // large for twips in an int, infinity and NaN included.
  int ReadTwips() const;
  int GetLastShownTwips() const { return m_nLastTwips; }

  // Fills the list with the sizes of the face (nothing without one).
  void FillSizes(const char* pszFaceName);
  // Inserts a raster face's size in ascending order, unless the list has it already.
  void AddRasterSize(int nTwips);

 private:
  static int EnumSizeProc(const LOGFONT* lpelfe, const TEXTMETRIC* lpntme, DWORD dwFontType,
                          LPARAM lParam);

  int m_nPixelsPerInch = 0;  // vertical, of the screen context, while FillSizes runs
  int m_nLastTwips = kEmpty;
};
