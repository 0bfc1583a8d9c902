#include "platform/ui/gdi/GdiObjects.h"

#include "platform/text/CodePage.h"
#include "platform/ui/resources/Resources.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Font sizes and pen widths beyond this many pixels are taken as this: a record asking for more
// is not one anyone reads, and rendering it would cost memory for nothing.
constexpr int kMaxPixels = 2048;

int ScreenDpiY() {
  if (qGuiApp != nullptr) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      return std::max(1, static_cast<int>(std::lround(screen->logicalDotsPerInchY())));
    }
  }
  return 96;
}

QFont::StyleHint StyleHintFromFamily(BYTE pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN:
      return QFont::Serif;
    case FF_SWISS:
      return QFont::SansSerif;
    case FF_MODERN:
      return QFont::Monospace;
    case FF_SCRIPT:
      return QFont::Cursive;
    case FF_DECORATIVE:
      return QFont::Decorative;
    default:
      return QFont::AnyStyle;
  }
}

// The face name of a record: up to its terminator, never past its 32 bytes; a name that fills
// all 32 without a terminator is cut at a character boundary to leave room for one.
std::string_view FaceNameOf(const LOGFONT& lf) {
  const char* end = static_cast<const char*>(std::memchr(lf.lfFaceName, 0, LF_FACESIZE));
  if (end != nullptr) return std::string_view(lf.lfFaceName, end - lf.lfFaceName);
  return text::CutToBytes(std::string_view(lf.lfFaceName, LF_FACESIZE), LF_FACESIZE - 1);
}

int PixelSizeOf(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  return std::max(1, static_cast<int>(std::lround(font.pointSizeF() * ScreenDpiY() / 72.0)));
}

}  // namespace

BYTE FontFamilyBits(QFont::StyleHint hint, bool bFixedPitch) {
  switch (hint) {
    case QFont::Serif:
      return FF_ROMAN;
    case QFont::SansSerif:
      return FF_SWISS;
    case QFont::Monospace:
    case QFont::TypeWriter:
      return FF_MODERN;
    case QFont::Cursive:
      return FF_SCRIPT;
    case QFont::Decorative:
    case QFont::Fantasy:
      return FF_DECORATIVE;
    default:
      return bFixedPitch ? FF_MODERN : FF_SWISS;
  }
}
QColor QColorFromColorRef(COLORREF cr) {
  return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

COLORREF ColorRefFromQColor(const QColor& color) {
  QColor rgb = color.toRgb();
  return RGB(static_cast<BYTE>(rgb.red()), static_cast<BYTE>(rgb.green()),
             static_cast<BYTE>(rgb.blue()));
}

// ---- CGdiObject ----------------------------------------------------------------------------

BOOL CGdiObject::DeleteObject() {
  if (m_bStock || !m_bCreated) return FALSE;
  m_bCreated = false;
  return TRUE;
}

// ---- CPen -------------------------------------------------------------------------------------

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) : CGdiObject(Kind::Pen) {
  CreatePen(nPenStyle, nWidth, crColor);
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
  if (IsStock() || nWidth < 0) return FALSE;
  Qt::PenStyle style;
  switch (nPenStyle) {
    case PS_SOLID:
      style = Qt::SolidLine;
      break;
    case PS_DASH:
      style = Qt::DashLine;
      break;
    case PS_DOT:
      style = Qt::DotLine;
      break;
    case PS_DASHDOT:
      style = Qt::DashDotLine;
      break;
    case PS_DASHDOTDOT:
      style = Qt::DashDotDotLine;
      break;
    case PS_NULL:
      style = Qt::NoPen;
      break;
    default:
      return FALSE;
  }
  m_pen = QPen(QColorFromColorRef(crColor), std::clamp(nWidth, 1, kMaxPixels), style, Qt::SquareCap,
               Qt::MiterJoin);
  MarkCreated();
  return TRUE;
}

BOOL CPen::DeleteObject() {
  if (!CGdiObject::DeleteObject()) return FALSE;
  m_pen = QPen(Qt::NoPen);
  return TRUE;
}

// ---- CBrush -----------------------------------------------------------------------------------

CBrush::CBrush(COLORREF crColor) : CGdiObject(Kind::Brush) {
  CreateSolidBrush(crColor);
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
  if (IsStock()) return FALSE;
  m_brush = QBrush(QColorFromColorRef(crColor), Qt::SolidPattern);
  MarkCreated();
  return TRUE;
}

BOOL CBrush::DeleteObject() {
  if (!CGdiObject::DeleteObject()) return FALSE;
  m_brush = QBrush(Qt::NoBrush);
  return TRUE;
}

// ---- CFont ------------------------------------------------------------------------------------

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
  if (IsStock() || lpLogFont == nullptr) return FALSE;
  const LOGFONT& lf = *lpLogFont;
  QFont font;
  const std::string_view face = FaceNameOf(lf);
  if (!face.empty()) {
    font.setFamilies({QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()))});
  }
  font.setStyleHint(StyleHintFromFamily(lf.lfPitchAndFamily));
  if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH) font.setFixedPitch(true);

  const long long height = std::llabs(static_cast<long long>(lf.lfHeight));
  if (height != 0) {
    const int pixels = static_cast<int>(std::min<long long>(height, kMaxPixels));
    font.setPixelSize(pixels);
    // A positive height is the cell (em plus internal leading): scale the em so that the cell
    // comes out at the height asked for.
    if (lf.lfHeight > 0 && qGuiApp != nullptr) {
      const int cell = QFontMetrics(font).height();
      if (cell > pixels) {
        font.setPixelSize(std::max(
            1, static_cast<int>(std::lround(static_cast<double>(pixels) * pixels / cell))));
      }
    }
  }
  const LONG weight =
      lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<LONG>(lf.lfWeight, 1, 1000);
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);

  m_font = font;
  m_logFont = lf;
  std::memset(m_logFont.lfFaceName, 0, LF_FACESIZE);
  std::memcpy(m_logFont.lfFaceName, face.data(), face.size());
  m_bFromLogFont = true;
  m_bFollowsApplicationFont = false;
  MarkCreated();
  return TRUE;
}

BOOL CFont::CreateFromQFont(const QFont& font) {
  if (IsStock()) return FALSE;
  m_font = font;
  m_bFromLogFont = false;
  m_bFollowsApplicationFont = false;
  MarkCreated();
  return TRUE;
}

BOOL CFont::DeleteObject() {
  if (!CGdiObject::DeleteObject()) return FALSE;
  m_font = QFont();
  m_logFont = LOGFONT{};
  m_bFromLogFont = false;
  return TRUE;
}

QFont CFont::GetQFont() const {
  if (m_bFollowsApplicationFont) return qGuiApp != nullptr ? QGuiApplication::font() : QFont();
  return m_font;
}

BYTE CFont::GetCharSet() const {
  return m_bFromLogFont ? m_logFont.lfCharSet : DEFAULT_CHARSET;
}

int CFont::GetLogFont(LOGFONT* pLogFont) const {
  if (pLogFont == nullptr || GetSafeHandle() == nullptr) return 0;
  if (m_bFromLogFont) {
    *pLogFont = m_logFont;
    return sizeof(LOGFONT);
  }
  const QFont font = GetQFont();
  LOGFONT lf{};
  lf.lfHeight = -PixelSizeOf(font);
  lf.lfWeight = static_cast<LONG>(font.weight());
  lf.lfItalic = font.italic() ? 1 : 0;
  lf.lfUnderline = font.underline() ? 1 : 0;
  lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  QString family = font.family();
  bool bFixed = font.fixedPitch();
  if (qGuiApp != nullptr) {
    const QFontInfo info(font);
    if (family.isEmpty()) family = info.family();
    bFixed = info.fixedPitch();
  }
  lf.lfPitchAndFamily = static_cast<BYTE>((bFixed ? FIXED_PITCH : VARIABLE_PITCH) |
                                          FontFamilyBits(font.styleHint(), bFixed));
  text::CopyToField(lf.lfFaceName, LF_FACESIZE, family.toUtf8().toStdString());
  *pLogFont = lf;
  return sizeof(LOGFONT);
}

// ---- CBitmap ----------------------------------------------------------------------------------

CBitmap::~CBitmap() {
  ReleaseFromContext();
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
  QPixmap pixmap;
  if (!LoadBitmapResource(nIDResource, &pixmap)) return FALSE;
  return CreateFromPixmap(pixmap);
}

BOOL CBitmap::CreateFromPixmap(const QPixmap& pixmap) {
  if (pixmap.isNull()) return FALSE;
  ReleaseFromContext();
  m_pixmap = pixmap;
  MarkCreated();
  return TRUE;
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight) {
  // At most 16 million pixels (64 MB): more than any picture the system draws.
  constexpr long long kMaxBitmapPixels = 1LL << 24;
  if (nWidth <= 0 || nHeight <= 0 || static_cast<long long>(nWidth) * nHeight > kMaxBitmapPixels ||
      qGuiApp == nullptr) {
    return FALSE;
  }
  QPixmap pixmap(nWidth, nHeight);
  pixmap.fill(Qt::white);
  return CreateFromPixmap(pixmap);
}

BOOL CBitmap::DeleteObject() {
  if (!CGdiObject::DeleteObject()) return FALSE;
  ReleaseFromContext();
  m_pixmap.reset();
  return TRUE;
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const {
  const QPixmap* pixmap = GetPixmap();
  if (pBitMap == nullptr || pixmap == nullptr) return 0;
  BITMAP bm{};
  bm.bmType = 0;
  bm.bmWidth = pixmap->width();
  bm.bmHeight = pixmap->height();
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(pixmap->depth());
  bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
  bm.bmBits = nullptr;
  *pBitMap = bm;
  return sizeof(BITMAP);
}

CSize CBitmap::GetSize() const {
  const QPixmap* pixmap = GetPixmap();
  return pixmap == nullptr ? CSize() : CSize(pixmap->width(), pixmap->height());
}

// ---- stock objects ----------------------------------------------------------------------------

// The stock objects: made on first use (a font may not be made before the application object)
// and kept for the process.
class CStockObjects {
 public:
  static CGdiObject* Get(int nIndex) {
    static CStockObjects objects;
    switch (nIndex) {
      case WHITE_BRUSH:
      case LTGRAY_BRUSH:
      case GRAY_BRUSH:
      case DKGRAY_BRUSH:
      case BLACK_BRUSH:
      case NULL_BRUSH:
        return &objects.m_brushes[nIndex];
      case WHITE_PEN:
        return &objects.m_whitePen;
      case BLACK_PEN:
        return &objects.m_blackPen;
      case NULL_PEN:
        return &objects.m_nullPen;
      case SYSTEM_FONT:
        return &objects.m_systemFont;
      case DEFAULT_GUI_FONT:
        return &objects.m_guiFont;
      default:
        return nullptr;
    }
  }

 private:
  CStockObjects() {
    const BYTE grey[] = {255, 192, 128, 64, 0};
    for (int i = 0; i < 5; ++i) {
      m_brushes[i].m_brush = QBrush(QColor(grey[i], grey[i], grey[i]), Qt::SolidPattern);
    }
    for (CBrush& brush : m_brushes) brush.MarkStock();
    m_whitePen.m_pen = QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    m_blackPen.m_pen = QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    m_whitePen.MarkStock();
    m_blackPen.MarkStock();
    m_nullPen.MarkStock();
    // Both fonts stand for the platform's user-interface font as it is when text is drawn.
    m_systemFont.m_bFollowsApplicationFont = true;
    m_guiFont.m_bFollowsApplicationFont = true;
    m_systemFont.MarkStock();
    m_guiFont.MarkStock();
  }

  CBrush m_brushes[6];  // indices 0 to 5; the last stays the null brush
  CPen m_whitePen;
  CPen m_blackPen;
  CPen m_nullPen;
  CFont m_systemFont;
  CFont m_guiFont;
};

HGDIOBJ GetStockObject(int nIndex) {
  CGdiObject* pObject = CStockObjects::Get(nIndex);
  return pObject != nullptr ? pObject->GetSafeHandle() : nullptr;
}
