// CDC: a drawing context over a QPainter, with the selected pen, brush and font, text and
// background colours, and the drawing operations the system's windows use.
//
// Kinds of context (HDC is the CDC*; CDC::FromHandle gives it back):
//   - over a painter someone else holds: CDC(QPainter*), for owner drawing (menu items, list rows);
//     the context restores the painter's state after every operation;
//   - CPaintDC(pWnd) inside a WM_PAINT handler: a painter on the window's widget (Qt lets a widget
//     be painted only while it handles its paint event, which is where WM_PAINT comes from);
//   - a memory context: CreateCompatibleDC and then SelectObject(CBitmap*), or CreateForDevice over
//     a QImage / QPixmap the caller owns; a memory context can be the source of BitBlt;
//   - a screen context (CreateScreenDC): measures text and reports the primary screen's resolution;
//     it needs no application object until it is used;
//   - a window context (CreateForWindow, behind CWnd::GetDC): measures, and draws the inverted drag
//     rectangle as an overlay on the window. Other drawing on it fails (returns FALSE): outside its
//     paint event a Qt widget cannot be drawn on.
//
// Coordinates are those of the painter (for owner drawing, the item's rectangle as the record gives
// it). Right and bottom edges of rectangles are exclusive.
#pragma once

#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/kernel/UiTypes.h"
#include "platform/ui/kernel/Wnd.h"

#include <memory>
#include <string>

class QPainter;
class QPaintDevice;
class QWidget;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// DrawText formats.
inline constexpr UINT DT_TOP = 0x00000000;
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr UINT DT_RIGHT = 0x00000002;
inline constexpr UINT DT_VCENTER = 0x00000004;  // single line only
inline constexpr UINT DT_BOTTOM = 0x00000008;   // single line only
inline constexpr UINT DT_WORDBREAK = 0x00000010;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_NOCLIP = 0x00000100;
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_END_ELLIPSIS = 0x00008000;

// Raster operations of BitBlt.
inline constexpr DWORD SRCCOPY = 0x00CC0020;  // the source replaces the destination
inline constexpr DWORD SRCAND = 0x008800C6;   // destination = source AND destination

// DrawIconEx flags.
inline constexpr UINT DI_NORMAL = 0x0003;
inline constexpr UINT DI_DEFAULTSIZE = 0x0008;

// GetDeviceCaps indices.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// Text metrics of the selected font, in pixels.
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;  // set for a variable-pitch font (sic: the system's)
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;
struct TEXTMETRIC {
  LONG tmHeight;  // ascent + descent
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;  // tmHeight minus the em height
  LONG tmExternalLeading;  // extra space the font asks for between lines
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmPitchAndFamily;  // TMPF_* bits in the low nibble, FF_* family in the high nibble
  BYTE tmCharSet;
};
using LPTEXTMETRIC = TEXTMETRIC*;

class PV_UI_API CDC {
 public:
  // An empty context: nothing to draw on until it is made one of the kinds above.
  CDC();
  // A context over a painter the caller holds (and keeps alive while the context is used). It
  // starts with the painter's font, its pen colour as text colour and its background colour.
  explicit CDC(QPainter* pPainter);
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC();

  static CDC* FromHandle(HDC hDC) { return static_cast<CDC*>(hDC); }
  HDC GetSafeHdc() const { return const_cast<CDC*>(this); }
  operator HDC() const { return GetSafeHdc(); }

  // ---- making and ending contexts
  // A memory context: draws into the bitmap selected into it (nothing until one is).
  BOOL CreateCompatibleDC(CDC* pDC);
  // A memory context over a QImage or QPixmap the caller owns and keeps alive.
  BOOL CreateForDevice(QPaintDevice* pDevice);
  // A context for measuring on the primary screen.
  BOOL CreateScreenDC();
  // A window context for CWnd::GetDC; the caller owns it (CWnd::ReleaseDC deletes it). Null for
  // a null widget.
  static CDC* CreateForWindow(QWidget* pWidget);
  // Ends whatever the context was made for and makes it empty again.
  BOOL DeleteDC();
  // True when the context can draw now (a live painter, or a memory surface to paint on).
  bool CanDraw() const;
  QPainter* GetPainter();  // the painter drawing happens with, or null

  // ---- state
  CPen* SelectObject(CPen* pPen);
  CBrush* SelectObject(CBrush* pBrush);
  CFont* SelectObject(CFont* pFont);
  CBitmap* SelectObject(CBitmap* pBitmap);  // memory contexts only; null elsewhere
  // Selects a pen, brush, font or bitmap by kind; returns the object it replaces.
  CGdiObject* SelectObject(CGdiObject* pObject);
  CGdiObject* SelectStockObject(int nIndex);
  CPen* GetCurrentPen() const { return m_pPen; }
  CBrush* GetCurrentBrush() const { return m_pBrush; }
  CFont* GetCurrentFont() const { return m_pFont; }
  COLORREF SetTextColor(COLORREF crColor);  // returns the previous colour
  COLORREF GetTextColor() const { return m_crText; }
  COLORREF SetBkColor(COLORREF crColor);
  COLORREF GetBkColor() const { return m_crBk; }
  int SetBkMode(int nBkMode);  // TRANSPARENT or OPAQUE; returns the previous mode (0 for others)
  int GetBkMode() const { return m_nBkMode; }
  // Saves the selected objects, colours and mode; RestoreDC(-1) takes back the last saved, a
  // positive level the one SaveDC returned. SaveDC gives 0 and RestoreDC FALSE on failure.
  int SaveDC();
  BOOL RestoreDC(int nSavedDC);

  // ---- drawing
  void FillSolidRect(LPCRECT lpRect, COLORREF crColor);  // leaves the background colour as it is
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor);
  void FillRect(LPCRECT lpRect, CBrush* pBrush);
  // Outline with the selected pen, inside filled with the selected brush; the pen's pixels lie
  // inside the rectangle (from left/top to right − 1 / bottom − 1).
  BOOL Rectangle(int x1, int y1, int x2, int y2);
  BOOL Rectangle(LPCRECT lpRect);
  // Text (UTF-8) with its top-left at (x, y) in the selected font and text colour, on the
  // background colour when the mode is OPAQUE. nCount < 0: up to the terminating zero.
  BOOL TextOut(int x, int y, const char* lpszString, int nCount = -1);
  BOOL TextOut(int x, int y, const std::string& str);
  // Text laid out in the rectangle by the DT_* format; returns the height of the text, and with
  // DT_CALCRECT only measures: right and bottom are set to fit the text (one line: its width;
  // word-wrapped: the widest line within the given width), nothing is drawn. Without DT_NOPREFIX
  // "&x" shows as "x" and "&&" as "&". An empty text has no lines and height 0.
  int DrawText(const char* lpszString, int nCount, LPRECT lpRect, UINT nFormat);
  int DrawText(const std::string& str, LPRECT lpRect, UINT nFormat);
  // The icon at its large size (32 × 32).
  BOOL DrawIcon(int x, int y, HICON hIcon);
  BOOL DrawIcon(POINT point, HICON hIcon);
  // The icon at cx × cy (at most 1024 each); 0 for either takes the large size with
  // DI_DEFAULTSIZE, otherwise the icon's own first size.
  BOOL DrawIconEx(int x, int y, HICON hIcon, int cx, int cy, UINT istepIfAniCur = 0,
                  HBRUSH hbrFlickerFreeDraw = nullptr, UINT diFlags = DI_NORMAL);
  // Copies w × h pixels from (xSrc, ySrc) of a memory context to (x, y): SRCCOPY replaces,
  // SRCAND combines each channel by bitwise AND (white source pixels leave the destination as it
  // is, black ones make it black). FALSE for another operation or a source without a surface.
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
  // A dotted rectangle drawn by inverting every other pixel of its border, so that drawing it
  // twice takes it away.
  void DrawFocusRect(LPCRECT lpRect);
  // The inverted drag rectangle on a window context: a frame of thickness size inside lpRect,
  // inverted with the halftone pattern. With lpRectLast, the frame last drawn there (sizeLast) is
  // inverted back first, so erasing the old one and drawing the new is one call; drawing the same
  // frame again takes it away. A size at least half the rectangle inverts the whole of it.
  void DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast);

  // ---- measuring
  BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
  // Width of the text (UTF-8, one line) in the selected font, and the font's height.
  CSize GetTextExtent(const char* lpszString, int nCount) const;
  CSize GetTextExtent(const std::string& str) const;
  int GetDeviceCaps(int nIndex) const;

 protected:
  enum class Kind { None, Painter, Memory, Screen, Window };
  // Begins drawing on the widget (CPaintDC).
  bool BeginOnWidget(QWidget* pWidget);

 private:
  struct State;
  struct SavedState;
  struct Impl;

  QPaintDevice* MemorySurface() const;
  QPaintDevice* MeasuringDevice() const;
  QPainter* PainterForDrawing();
  void EndMemoryPainter();
  void ResetState();
  QFont CurrentQFont() const;
  void ReleaseBitmap(CBitmap* pBitmap);
  friend class CBitmap;

  Kind m_kind = Kind::None;
  CPen* m_pPen = nullptr;
  CBrush* m_pBrush = nullptr;
  CFont* m_pFont = nullptr;
  CBitmap* m_pBitmap = nullptr;
  COLORREF m_crText = 0;
  COLORREF m_crBk = 0xFFFFFF;
  int m_nBkMode = OPAQUE;
  std::unique_ptr<Impl> m_pImpl;
};

// The context of a WM_PAINT handler: paints the window's widget until it goes out of scope. Made
// outside the widget's paint event it cannot draw (CanDraw is false).
class PV_UI_API CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* pWnd) {
    BeginOnWidget(pWnd != nullptr ? static_cast<QWidget*>(pWnd->GetSafeHwnd()) : nullptr);
  }
};
