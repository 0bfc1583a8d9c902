// Drawing objects that a drawing context (CDC, platform/ui/gdi/DC.h) selects: pens, solid brushes,
// fonts made from a logical-font record, and bitmaps over a QPixmap; and the stock objects every
// context starts with.
//
// Handles are the objects themselves: an HPEN / HBRUSH / HFONT / HGDIOBJ is the CGdiObject*, and
// FromHandle gives it back. HBITMAP is the bitmap's QPixmap* (as platform/ui/kernel/UiTypes.h declares).
// A context copies the pen, brush or font it is given when it selects it, so deleting an object
// that is still selected never leaves the context drawing with freed memory.
#pragma once

#include "platform/ui/kernel/UiTypes.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QRect>

#include <optional>

class CDC;

using HGDIOBJ = void*;
using HPEN = void*;
using HBRUSH = void*;
using HFONT = void*;

// Stock objects (GetStockObject, CDC::SelectStockObject).
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;  // the platform's default user-interface font

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;

// Logical-font record. lfHeight < 0 is the character (em) height in pixels, > 0 the cell height
// (em plus internal leading), 0 the default size. The face name is UTF-8, zero-ended within its
// 32 bytes.
inline constexpr int LF_FACESIZE = 32;
inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE GB2312_CHARSET = 134;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;

struct LOGFONT {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
using LPLOGFONT = LOGFONT*;

// Bitmap description (CBitmap::GetBitmap); bmBits is always null here.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};

// The colour of a COLORREF as Qt wants it, and back.
PV_UI_API QColor QColorFromColorRef(COLORREF cr);
PV_UI_API COLORREF ColorRefFromQColor(const QColor& color);
// A Qt rectangle as a RECT, whose right and bottom edges lie just outside it.
inline RECT RectFromQRect(const QRect& r) {
  return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}
// The FF_* family of a Qt style hint (a font without one counts as modern when fixed-pitch,
// Swiss otherwise).
PV_UI_API BYTE FontFamilyBits(QFont::StyleHint hint, bool bFixedPitch);

class PV_UI_API CGdiObject {
 public:
  enum class Kind { Pen, Brush, Font, Bitmap };

  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  virtual ~CGdiObject() = default;

  // The object of a handle (null for null).
  static CGdiObject* FromHandle(HGDIOBJ hObject) { return static_cast<CGdiObject*>(hObject); }
  HGDIOBJ GetSafeHandle() const { return m_bCreated ? const_cast<CGdiObject*>(this) : nullptr; }
  Kind GetKind() const { return m_kind; }
  bool IsStock() const { return m_bStock; }
  // Makes the object empty again; stock objects stay as they are.
  virtual BOOL DeleteObject();

 protected:
  explicit CGdiObject(Kind kind) : m_kind(kind) {}
  void MarkCreated() { m_bCreated = true; }
  void MarkStock() {
    m_bStock = true;
    m_bCreated = true;
  }

 private:
  Kind m_kind;
  bool m_bCreated = false;
  bool m_bStock = false;
};

class PV_UI_API CPen : public CGdiObject {
 public:
  CPen() : CGdiObject(Kind::Pen) {}
  CPen(int nPenStyle, int nWidth, COLORREF crColor);
  static CPen* FromHandle(HPEN hPen) { return static_cast<CPen*>(CGdiObject::FromHandle(hPen)); }

  // A pen of the style (PS_*), width in pixels (0 counts as 1) and colour; false for an
  // unknown style.
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
  BOOL DeleteObject() override;
  // What the pen draws with; Qt::NoPen for PS_NULL or an empty pen.
  QPen GetQPen() const { return m_pen; }

 private:
  friend class CStockObjects;
  QPen m_pen = QPen(Qt::NoPen);
};

class PV_UI_API CBrush : public CGdiObject {
 public:
  CBrush() : CGdiObject(Kind::Brush) {}
  explicit CBrush(COLORREF crColor);
  static CBrush* FromHandle(HBRUSH hBrush) {
    return static_cast<CBrush*>(CGdiObject::FromHandle(hBrush));
  }

  BOOL CreateSolidBrush(COLORREF crColor);
  BOOL DeleteObject() override;
  // Qt::NoBrush for the null brush or an empty brush.
  QBrush GetQBrush() const { return m_brush; }

 private:
  friend class CStockObjects;
  QBrush m_brush = QBrush(Qt::NoBrush);
};

class PV_UI_API CFont : public CGdiObject {
 public:
  CFont() : CGdiObject(Kind::Font) {}
  static CFont* FromHandle(HFONT hFont) {
    return static_cast<CFont*>(CGdiObject::FromHandle(hFont));
  }

  // A font from the logical-font record; the record is kept and given back by GetLogFont.
  BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
  // A font that stands for the Qt font as it is (a control's font, a painter's font).
  BOOL CreateFromQFont(const QFont& font);
  BOOL DeleteObject() override;
  // Fills the record: the one the font was made from, else one describing the Qt font (height as
  // a negative pixel size at the screen's resolution). 0 when the font is empty.
  int GetLogFont(LOGFONT* pLogFont) const;
  // What text is drawn with. The default user-interface font follows QApplication::font() at
  // the moment of the call.
  QFont GetQFont() const;
  // The character set of the record the font was made from (DEFAULT_CHARSET otherwise).
  BYTE GetCharSet() const;

 private:
  friend class CStockObjects;
  QFont m_font;
  LOGFONT m_logFont{};
  bool m_bFromLogFont = false;
  bool m_bFollowsApplicationFont = false;
};

class PV_UI_API CBitmap : public CGdiObject {
 public:
  CBitmap() : CGdiObject(Kind::Bitmap) {}
  ~CBitmap() override;

  // The bitmap resource of that number from the resource module (AfxGetResourceHandle); false
  // when there is no module, no such bitmap or its bytes are not an image Qt reads.
  BOOL LoadBitmap(UINT nIDResource);
  // A bitmap holding a copy of the picture (false for a null picture).
  BOOL CreateFromPixmap(const QPixmap& pixmap);
  // A bitmap of w × h pixels filled with white (false when either is not positive or the
  // picture would have more than 16 million pixels).
  BOOL CreateBitmap(int nWidth, int nHeight);
  BOOL DeleteObject() override;
  // Width, height and depth; 0 when the bitmap is empty.
  int GetBitmap(BITMAP* pBitMap) const;
  CSize GetSize() const;

  // The picture, to draw or read; a memory context that has the bitmap selected draws into it.
  QPixmap* GetPixmap() { return m_pixmap && !m_pixmap->isNull() ? &*m_pixmap : nullptr; }
  const QPixmap* GetPixmap() const {
    return m_pixmap && !m_pixmap->isNull() ? &*m_pixmap : nullptr;
  }
  operator HBITMAP() { return GetPixmap(); }

 private:
  friend class CDC;
  // A context that draws into the bitmap lets go of it before the picture changes or goes.
  void ReleaseFromContext();
  // Made only with a picture: a pixmap cannot even be empty before the application object, and a
  // bitmap may be a module-wide object made before it.
  std::optional<QPixmap> m_pixmap;
  CDC* m_pSelectedInto = nullptr;
};

// The stock object of that number (a pen, brush or font that lives for the process), or null for
// a number this layer does not have.
PV_UI_API HGDIOBJ GetStockObject(int nIndex);
