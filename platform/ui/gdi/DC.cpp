#include "platform/ui/gdi/DC.h"

#include "platform/ui/gdi/DragRect.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Coordinates beyond this are taken as this: nothing the system draws lies that far out, and
// keeping them small keeps every width and height in range of an int.
constexpr long long kMaxCoordinate = 1 << 24;
constexpr int kLargeIconSize = 32;
constexpr int kMaxIconSize = 1024;  // an icon is never drawn larger: its picture is made first
constexpr int kMaxSavedStates = 4096;

int ClampCoordinate(long long v) {
  return static_cast<int>(std::clamp(v, -kMaxCoordinate, kMaxCoordinate));
}

// The pixels of a rectangle whose right and bottom are exclusive; empty when it has no area.
QRect ToQRect(long long left, long long top, long long right, long long bottom) {
  const int l = ClampCoordinate(left);
  const int t = ClampCoordinate(top);
  const int r = ClampCoordinate(right);
  const int b = ClampCoordinate(bottom);
  if (r <= l || b <= t) return QRect();
  return QRect(QPoint(l, t), QSize(r - l, b - t));
}

QRect ToQRect(const RECT& rc) {
  return ToQRect(rc.left, rc.top, rc.right, rc.bottom);
}

QString TextOf(const char* lpszString, int nCount) {
  if (lpszString == nullptr) return QString();
  const std::size_t length =
      nCount < 0 ? std::strlen(lpszString) : static_cast<std::size_t>(nCount);
  return QString::fromUtf8(lpszString, static_cast<qsizetype>(length));
}

// "&x" shows as "x" and "&&" as "&" (the mark of a mnemonic is not drawn).
QString WithoutPrefixMarks(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

QString WithoutTrailingSpace(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  return text.left(end);
}

struct TextLine {
  QString text;
  int width = 0;
};

// Breaks the text into the lines DrawText shows: one line for DT_SINGLELINE, else one per line
// break, each broken between words to fit the width with DT_WORDBREAK; DT_END_ELLIPSIS ends a line
// that is still too wide with an ellipsis.
std::vector<TextLine> LayOutLines(const QString& source, const QFont& font,
                                  const QFontMetrics& metrics, QPaintDevice* pDevice, int width,
                                  UINT nFormat) {
  std::vector<TextLine> lines;
  QString text = (nFormat & DT_NOPREFIX) ? source : WithoutPrefixMarks(source);
  if (text.isEmpty()) return lines;
  QStringList paragraphs;
  if (nFormat & DT_SINGLELINE) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    paragraphs << text;
  } else {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    paragraphs = text.split(QLatin1Char('\n'));
  }
  const bool bWrap = (nFormat & DT_WORDBREAK) && !(nFormat & DT_SINGLELINE);
  for (const QString& paragraph : paragraphs) {
    if (!bWrap || paragraph.isEmpty()) {
      lines.push_back({paragraph, 0});
      continue;
    }
    QTextLayout layout(paragraph, font, pDevice);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(std::max(0, width));
      lines.push_back({paragraph.mid(line.textStart(), line.textLength()), 0});
    }
    layout.endLayout();
  }
  for (TextLine& line : lines) {
    if (bWrap) line.text = WithoutTrailingSpace(line.text);
    line.width = metrics.horizontalAdvance(line.text);
    if ((nFormat & DT_END_ELLIPSIS) && line.width > width) {
      line.text = metrics.elidedText(line.text, Qt::ElideRight, std::max(0, width));
      line.width = metrics.horizontalAdvance(line.text);
    }
  }
  return lines;
}

int LineHeight(const QFontMetrics& metrics) {
  return metrics.ascent() + metrics.descent();
}

QImage ImageOfDevice(QPaintDevice* pDevice, const QRect& part) {
  if (pDevice == nullptr) return QImage();
  if (pDevice->devType() == QInternal::Image) return static_cast<QImage*>(pDevice)->copy(part);
  if (pDevice->devType() == QInternal::Pixmap) {
    return static_cast<QPixmap*>(pDevice)->copy(part).toImage();
  }
  return QImage();
}

bool IsPaintableSurface(QPaintDevice* pDevice) {
  if (pDevice == nullptr) return false;
  if (pDevice->devType() == QInternal::Image) return !static_cast<QImage*>(pDevice)->isNull();
  if (pDevice->devType() == QInternal::Pixmap) return !static_cast<QPixmap*>(pDevice)->isNull();
  return false;
}

}  // namespace

// What SaveDC keeps.
struct CDC::SavedState {
  CPen* pPen;
  CBrush* pBrush;
  CFont* pFont;
  QPen pen;
  QBrush brush;
  std::optional<QFont> font;
  COLORREF crText;
  COLORREF crBk;
  int nBkMode;
};

struct CDC::Impl {
  QPainter* pBorrowed = nullptr;     // a painter someone else holds
  std::unique_ptr<QPainter> pOwned;  // CPaintDC's painter, or a memory context's
  QPaintDevice* pDevice = nullptr;   // the surface of a memory context made over a device
  QPointer<QWidget> pWindow;         // the window of a window context
  CFont initialFont;                 // a painter's own font, selected when the context is made
  // What is drawn with: copies taken when an object is selected, so that an object deleted while
  // selected leaves nothing dangling. No font copy: the selected stock font as it is now.
  QPen pen;
  QBrush brush;
  std::optional<QFont> font;
  std::vector<SavedState> saved;
};

CDC::CDC() : m_pImpl(std::make_unique<Impl>()) {
  ResetState();
}

CDC::CDC(QPainter* pPainter) : CDC() {
  if (pPainter == nullptr) return;
  m_kind = Kind::Painter;
  m_pImpl->pBorrowed = pPainter;
  m_pImpl->initialFont.CreateFromQFont(pPainter->font());
  m_pFont = &m_pImpl->initialFont;
  m_pImpl->font = pPainter->font();
  m_crText = ColorRefFromQColor(pPainter->pen().color());
  m_crBk = ColorRefFromQColor(pPainter->background().color());
}

CDC::~CDC() {
  DeleteDC();
}

void CDC::ResetState() {
  m_pPen = CPen::FromHandle(GetStockObject(BLACK_PEN));
  m_pBrush = CBrush::FromHandle(GetStockObject(WHITE_BRUSH));
  m_pFont = CFont::FromHandle(GetStockObject(SYSTEM_FONT));
  m_pImpl->pen = m_pPen->GetQPen();
  m_pImpl->brush = m_pBrush->GetQBrush();
  m_pImpl->font.reset();
  m_crText = RGB(0, 0, 0);
  m_crBk = RGB(255, 255, 255);
  m_nBkMode = OPAQUE;
  m_pImpl->saved.clear();
}

BOOL CDC::DeleteDC() {
  const bool bWasMade = m_kind != Kind::None;
  if (m_pImpl->pOwned) {
    if (m_pImpl->pOwned->isActive()) m_pImpl->pOwned->end();
    m_pImpl->pOwned.reset();
  }
  if (m_pBitmap != nullptr) {
    m_pBitmap->m_pSelectedInto = nullptr;
    m_pBitmap = nullptr;
  }
  m_pImpl->pBorrowed = nullptr;
  m_pImpl->pDevice = nullptr;
  m_pImpl->pWindow = nullptr;
  m_pImpl->initialFont.DeleteObject();
  m_kind = Kind::None;
  ResetState();
  return bWasMade ? TRUE : FALSE;
}

BOOL CDC::CreateCompatibleDC(CDC*) {
  DeleteDC();
  m_kind = Kind::Memory;
  return TRUE;
}

BOOL CDC::CreateForDevice(QPaintDevice* pDevice) {
  if (!IsPaintableSurface(pDevice)) return FALSE;
  DeleteDC();
  m_kind = Kind::Memory;
  m_pImpl->pDevice = pDevice;
  return TRUE;
}

BOOL CDC::CreateScreenDC() {
  DeleteDC();
  m_kind = Kind::Screen;
  return TRUE;
}

CDC* CDC::CreateForWindow(QWidget* pWidget) {
  if (pWidget == nullptr) return nullptr;
  auto* pDC = new CDC();
  pDC->m_kind = Kind::Window;
  pDC->m_pImpl->pWindow = pWidget;
  return pDC;
}

bool CDC::BeginOnWidget(QWidget* pWidget) {
  DeleteDC();
  m_kind = Kind::Painter;
  if (pWidget == nullptr) return false;
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(pWidget)) return false;
  m_pImpl->initialFont.CreateFromQFont(painter->font());
  m_pFont = &m_pImpl->initialFont;
  m_pImpl->font = painter->font();
  m_pImpl->pOwned = std::move(painter);
  return true;
}

QPaintDevice* CDC::MemorySurface() const {
  if (m_kind != Kind::Memory) return nullptr;
  if (m_pBitmap != nullptr) return m_pBitmap->GetPixmap();
  return m_pImpl->pDevice;
}

QPainter* CDC::PainterForDrawing() {
  switch (m_kind) {
    case Kind::Painter: {
      QPainter* painter = m_pImpl->pBorrowed ? m_pImpl->pBorrowed : m_pImpl->pOwned.get();
      return painter != nullptr && painter->isActive() ? painter : nullptr;
    }
    case Kind::Memory: {
      if (m_pImpl->pOwned) return m_pImpl->pOwned.get();
      QPaintDevice* surface = MemorySurface();
      if (!IsPaintableSurface(surface)) return nullptr;
      auto painter = std::make_unique<QPainter>();
      if (!painter->begin(surface)) return nullptr;
      m_pImpl->pOwned = std::move(painter);
      return m_pImpl->pOwned.get();
    }
    default:
      return nullptr;
  }
}

// A memory context paints lazily and ends its painter before its surface is read or changes.
void CDC::EndMemoryPainter() {
  if (m_kind == Kind::Memory && m_pImpl->pOwned) {
    m_pImpl->pOwned->end();
    m_pImpl->pOwned.reset();
  }
}

bool CDC::CanDraw() const {
  if (m_kind == Kind::Memory) return IsPaintableSurface(MemorySurface());
  if (m_kind != Kind::Painter) return false;
  const QPainter* painter = m_pImpl->pBorrowed ? m_pImpl->pBorrowed : m_pImpl->pOwned.get();
  return painter != nullptr && painter->isActive();
}

QPainter* CDC::GetPainter() {
  return PainterForDrawing();
}

// What text is measured on: the surface drawn on, the window, or none for the screen.
QPaintDevice* CDC::MeasuringDevice() const {
  switch (m_kind) {
    case Kind::Painter: {
      const QPainter* painter = m_pImpl->pBorrowed ? m_pImpl->pBorrowed : m_pImpl->pOwned.get();
      return painter != nullptr && painter->isActive() ? painter->device() : nullptr;
    }
    case Kind::Memory:
      return MemorySurface();
    case Kind::Window:
      return m_pImpl->pWindow.data();
    default:
      return nullptr;
  }
}

QFont CDC::CurrentQFont() const {
  if (m_pImpl->font) return *m_pImpl->font;
  return m_pFont != nullptr ? m_pFont->GetQFont() : QFont();
}

void CDC::ReleaseBitmap(CBitmap* pBitmap) {
  if (pBitmap == nullptr || pBitmap != m_pBitmap) return;
  EndMemoryPainter();
  m_pBitmap->m_pSelectedInto = nullptr;
  m_pBitmap = nullptr;
}

void CBitmap::ReleaseFromContext() {
  if (m_pSelectedInto != nullptr) m_pSelectedInto->ReleaseBitmap(this);
}

// ---- state ------------------------------------------------------------------------------------

CPen* CDC::SelectObject(CPen* pPen) {
  if (pPen == nullptr || pPen->GetSafeHandle() == nullptr) return nullptr;
  CPen* pOld = m_pPen;
  m_pPen = pPen;
  m_pImpl->pen = pPen->GetQPen();
  return pOld;
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
  if (pBrush == nullptr || pBrush->GetSafeHandle() == nullptr) return nullptr;
  CBrush* pOld = m_pBrush;
  m_pBrush = pBrush;
  m_pImpl->brush = pBrush->GetQBrush();
  return pOld;
}

CFont* CDC::SelectObject(CFont* pFont) {
  if (pFont == nullptr || pFont->GetSafeHandle() == nullptr) return nullptr;
  CFont* pOld = m_pFont;
  m_pFont = pFont;
  if (pFont->IsStock()) {
    m_pImpl->font.reset();
  } else {
    m_pImpl->font = pFont->GetQFont();
  }
  return pOld;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  if (m_kind != Kind::Memory || m_pImpl->pDevice != nullptr) return nullptr;
  if (pBitmap != nullptr &&
      (pBitmap->GetPixmap() == nullptr ||
       (pBitmap->m_pSelectedInto != nullptr && pBitmap->m_pSelectedInto != this))) {
    return nullptr;  // empty, or drawn into by another context
  }
  EndMemoryPainter();
  CBitmap* pOld = m_pBitmap;
  if (pOld != nullptr) pOld->m_pSelectedInto = nullptr;
  m_pBitmap = pBitmap;
  if (pBitmap != nullptr) pBitmap->m_pSelectedInto = this;
  return pOld;
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  if (pObject == nullptr) return nullptr;
  switch (pObject->GetKind()) {
    case CGdiObject::Kind::Pen:
      return SelectObject(static_cast<CPen*>(pObject));
    case CGdiObject::Kind::Brush:
      return SelectObject(static_cast<CBrush*>(pObject));
    case CGdiObject::Kind::Font:
      return SelectObject(static_cast<CFont*>(pObject));
    case CGdiObject::Kind::Bitmap:
      return SelectObject(static_cast<CBitmap*>(pObject));
  }
  return nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
  return SelectObject(CGdiObject::FromHandle(GetStockObject(nIndex)));
}

COLORREF CDC::SetTextColor(COLORREF crColor) {
  const COLORREF old = m_crText;
  m_crText = crColor & 0xFFFFFF;
  return old;
}

COLORREF CDC::SetBkColor(COLORREF crColor) {
  const COLORREF old = m_crBk;
  m_crBk = crColor & 0xFFFFFF;
  return old;
}

int CDC::SetBkMode(int nBkMode) {
  if (nBkMode != TRANSPARENT && nBkMode != OPAQUE) return 0;
  const int old = m_nBkMode;
  m_nBkMode = nBkMode;
  return old;
}

int CDC::SaveDC() {
  if (m_pImpl->saved.size() >= kMaxSavedStates) return 0;
  m_pImpl->saved.push_back({m_pPen, m_pBrush, m_pFont, m_pImpl->pen, m_pImpl->brush, m_pImpl->font,
                            m_crText, m_crBk, m_nBkMode});
  return static_cast<int>(m_pImpl->saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC) {
  std::vector<SavedState>& saved = m_pImpl->saved;
  const int level = nSavedDC < 0 ? static_cast<int>(saved.size()) + 1 + nSavedDC : nSavedDC;
  if (level < 1 || level > static_cast<int>(saved.size())) return FALSE;
  const SavedState state = saved[level - 1];
  saved.resize(level - 1);
  m_pPen = state.pPen;
  m_pBrush = state.pBrush;
  m_pFont = state.pFont;
  m_pImpl->pen = state.pen;
  m_pImpl->brush = state.brush;
  m_pImpl->font = state.font;
  m_crText = state.crText;
  m_crBk = state.crBk;
  m_nBkMode = state.nBkMode;
  return TRUE;
}

// ---- drawing ----------------------------------------------------------------------------------

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF crColor) {
  if (lpRect == nullptr) return;
  QPainter* painter = PainterForDrawing();
  const QRect rect = ToQRect(*lpRect);
  if (painter == nullptr || rect.isEmpty()) return;
  painter->fillRect(rect, QColorFromColorRef(crColor));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor) {
  const RECT rc{x, y, ClampCoordinate(static_cast<long long>(x) + cx),
                ClampCoordinate(static_cast<long long>(y) + cy)};
  FillSolidRect(&rc, crColor);
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
  if (lpRect == nullptr || pBrush == nullptr) return;
  QPainter* painter = PainterForDrawing();
  const QRect rect = ToQRect(*lpRect);
  if (painter == nullptr || rect.isEmpty()) return;
  const QBrush brush = pBrush->GetQBrush();
  if (brush.style() != Qt::NoBrush) painter->fillRect(rect, brush);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
  QPainter* painter = PainterForDrawing();
  if (painter == nullptr) return FALSE;
  const QRect rect =
      ToQRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  if (rect.isEmpty()) return TRUE;
  const QPen& pen = m_pImpl->pen;
  const QBrush& brush = m_pImpl->brush;
  if (pen.style() == Qt::NoPen) {
    // Without an outline the system fills one pixel less on the right and at the bottom.
    const QRect inside = rect.adjusted(0, 0, -1, -1);
    if (brush.style() != Qt::NoBrush && !inside.isEmpty()) painter->fillRect(inside, brush);
    return TRUE;
  }
  const int thickness = std::max(1, pen.width());
  const QRect inside = rect.adjusted(thickness, thickness, -thickness, -thickness);
  if (brush.style() != Qt::NoBrush && !inside.isEmpty()) painter->fillRect(inside, brush);
  if (pen.style() == Qt::SolidLine) {
    // The frame as four bands inside the rectangle: exact pixels, whatever the painter's hints.
    const QColor color = pen.color();
    const int bandX = std::min(thickness, rect.width());
    const int bandY = std::min(thickness, rect.height());
    painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), bandY), color);
    painter->fillRect(QRect(rect.left(), rect.bottom() - bandY + 1, rect.width(), bandY), color);
    painter->fillRect(QRect(rect.left(), rect.top(), bandX, rect.height()), color);
    painter->fillRect(QRect(rect.right() - bandX + 1, rect.top(), bandX, rect.height()), color);
    return TRUE;
  }
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  QPen framePen = pen;
  framePen.setWidth(1);
  painter->setPen(framePen);
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(rect.adjusted(0, 0, -1, -1));
  painter->restore();
  return TRUE;
}

BOOL CDC::Rectangle(LPCRECT lpRect) {
  if (lpRect == nullptr) return FALSE;
  return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::TextOut(int x, int y, const char* lpszString, int nCount) {
  if (lpszString == nullptr) return FALSE;
  QPainter* painter = PainterForDrawing();
  if (painter == nullptr) return FALSE;
  const QString text = TextOf(lpszString, nCount);
  const QFont font = CurrentQFont();
  const QFontMetrics metrics(font, painter->device());
  const int left = ClampCoordinate(x);
  const int top = ClampCoordinate(y);
  painter->save();
  if (m_nBkMode == OPAQUE) {
    const QRect cell =
        ToQRect(left, top, static_cast<long long>(left) + metrics.horizontalAdvance(text),
                static_cast<long long>(top) + LineHeight(metrics));
    if (!cell.isEmpty()) painter->fillRect(cell, QColorFromColorRef(m_crBk));
  }
  painter->setFont(font);
  painter->setPen(QColorFromColorRef(m_crText));
  painter->drawText(QPoint(left, top + metrics.ascent()), text);
  painter->restore();
  return TRUE;
}

BOOL CDC::TextOut(int x, int y, const std::string& str) {
  return TextOut(x, y, str.data(), static_cast<int>(std::min<std::size_t>(str.size(), INT32_MAX)));
}

int CDC::DrawText(const char* lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
  if (lpszString == nullptr || lpRect == nullptr) return 0;
  const bool bMeasureOnly = (nFormat & DT_CALCRECT) != 0;
  QPainter* painter = bMeasureOnly ? nullptr : PainterForDrawing();
  if (!bMeasureOnly && painter == nullptr) return 0;

  QPaintDevice* pDevice = MeasuringDevice();
  if (pDevice == nullptr && qGuiApp == nullptr) return 0;  // nothing to measure with
  const QFont font = CurrentQFont();
  const QFontMetrics metrics = pDevice ? QFontMetrics(font, pDevice) : QFontMetrics(font);
  const int lineHeight = LineHeight(metrics);
  const int rectWidth =
      ClampCoordinate(static_cast<long long>(lpRect->right) - static_cast<long long>(lpRect->left));
  const std::vector<TextLine> lines =
      LayOutLines(TextOf(lpszString, nCount), font, metrics, pDevice, rectWidth, nFormat);
  const int textHeight = static_cast<int>(
      std::min<long long>(static_cast<long long>(lines.size()) * lineHeight, kMaxCoordinate));

  if (bMeasureOnly) {
    int widest = 0;
    for (const TextLine& line : lines) widest = std::max(widest, line.width);
    lpRect->right = ClampCoordinate(static_cast<long long>(lpRect->left) + widest);
    lpRect->bottom = ClampCoordinate(static_cast<long long>(lpRect->top) + textHeight);
    return textHeight;
  }

  const QRect bounds = ToQRect(*lpRect);
  // How far below the rectangle's top the first line starts: a single line may be centred or
  // put at the bottom.
  long long yOffset = 0;
  if (nFormat & DT_SINGLELINE) {
    const long long height = static_cast<long long>(lpRect->bottom) - lpRect->top;
    if (nFormat & DT_VCENTER) {
      yOffset = (height - lineHeight) / 2;
    } else if (nFormat & DT_BOTTOM) {
      yOffset = height - lineHeight;
    }
  }
  const int y = ClampCoordinate(lpRect->top + yOffset);
  painter->save();
  if (!(nFormat & DT_NOCLIP)) painter->setClipRect(bounds, Qt::IntersectClip);
  painter->setFont(font);
  painter->setPen(QColorFromColorRef(m_crText));
  int lineTop = y;
  for (const TextLine& line : lines) {
    int x = ClampCoordinate(lpRect->left);
    if (nFormat & DT_CENTER) {
      x = ClampCoordinate(lpRect->left + (static_cast<long long>(rectWidth) - line.width) / 2);
    } else if (nFormat & DT_RIGHT) {
      x = ClampCoordinate(static_cast<long long>(lpRect->right) - line.width);
    }
    const QRect cell = ToQRect(x, lineTop, static_cast<long long>(x) + line.width,
                               static_cast<long long>(lineTop) + lineHeight);
    if (m_nBkMode == OPAQUE && !cell.isEmpty()) painter->fillRect(cell, QColorFromColorRef(m_crBk));
    painter->drawText(QPoint(x, lineTop + metrics.ascent()), line.text);
    lineTop = ClampCoordinate(static_cast<long long>(lineTop) + lineHeight);
  }
  painter->restore();
  return ClampCoordinate(yOffset + textHeight);
}

int CDC::DrawText(const std::string& str, LPRECT lpRect, UINT nFormat) {
  return DrawText(str.data(), static_cast<int>(std::min<std::size_t>(str.size(), INT32_MAX)),
                  lpRect, nFormat);
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) {
  return DrawIconEx(x, y, hIcon, kLargeIconSize, kLargeIconSize);
}

BOOL CDC::DrawIcon(POINT point, HICON hIcon) {
  return DrawIcon(point.x, point.y, hIcon);
}

BOOL CDC::DrawIconEx(int x, int y, HICON hIcon, int cx, int cy, UINT, HBRUSH, UINT diFlags) {
  const auto* icon = static_cast<const QIcon*>(hIcon);
  if (icon == nullptr || icon->isNull() || cx < 0 || cy < 0) return FALSE;
  QPainter* painter = PainterForDrawing();
  if (painter == nullptr) return FALSE;
  QSize size(cx, cy);
  if (cx == 0 || cy == 0) {
    const QList<QSize> sizes = icon->availableSizes();
    const QSize own = (diFlags & DI_DEFAULTSIZE) || sizes.isEmpty()
                          ? QSize(kLargeIconSize, kLargeIconSize)
                          : sizes.first();
    size = QSize(cx == 0 ? own.width() : cx, cy == 0 ? own.height() : cy);
  }
  size = size.boundedTo(QSize(kMaxIconSize, kMaxIconSize));
  const QPixmap pixmap = icon->pixmap(size);
  if (pixmap.isNull()) return FALSE;
  painter->drawPixmap(QRect(QPoint(ClampCoordinate(x), ClampCoordinate(y)), size), pixmap);
  return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                 DWORD dwRop) {
  if (pSrcDC == nullptr || nWidth < 0 || nHeight < 0) return FALSE;
  if (dwRop != SRCCOPY && dwRop != SRCAND) return FALSE;
  QPaintDevice* source = pSrcDC->MemorySurface();
  if (source == nullptr) return FALSE;
  if (nWidth == 0 || nHeight == 0) return TRUE;
  // Only the part that lies on the source is copied; the destination shifts with it.
  const QRect asked = ToQRect(xSrc, ySrc, static_cast<long long>(xSrc) + nWidth,
                              static_cast<long long>(ySrc) + nHeight);
  const QRect part = asked.intersected(QRect(0, 0, source->width(), source->height()));
  if (part.isEmpty()) return TRUE;
  pSrcDC->EndMemoryPainter();  // finish what was drawn into the source before reading it
  QImage piece = ImageOfDevice(source, part);
  if (piece.isNull()) return FALSE;
  QPainter* painter = PainterForDrawing();
  if (painter == nullptr) return FALSE;
  const QPoint target(ClampCoordinate(static_cast<long long>(x) + part.left() - xSrc),
                      ClampCoordinate(static_cast<long long>(y) + part.top() - ySrc));
  painter->save();
  if (dwRop == SRCCOPY) {
    painter->setCompositionMode(QPainter::CompositionMode_Source);
  } else {
    // Bitmaps have no transparency: a transparent pixel of a picture counts as white, which
    // leaves the destination as it is.
    QImage opaque(piece.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, piece);
    piece = opaque;
    const bool bRasterOps = painter->paintEngine() != nullptr &&
                            painter->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    // Multiplying is the same as AND for black and white, the pixels a glyph mask holds.
    painter->setCompositionMode(bRasterOps ? QPainter::RasterOp_SourceAndDestination
                                           : QPainter::CompositionMode_Multiply);
  }
  painter->drawImage(target, piece);
  painter->restore();
  return TRUE;
}

void CDC::DrawFocusRect(LPCRECT lpRect) {
  if (lpRect == nullptr) return;
  QPainter* painter = PainterForDrawing();
  const QRect rect = ToQRect(*lpRect);
  if (painter == nullptr || rect.isEmpty()) return;
  // Only the part on the surface is walked, so a huge rectangle costs no more than the surface.
  const QPaintDevice* device = painter->device();
  const QRect surface =
      painter->transform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
  const QRect visible = rect.intersected(surface.adjusted(-1, -1, 1, 1));
  if (visible.isEmpty()) return;
  const int l = rect.left();
  const int t = rect.top();
  const int r = rect.right();
  const int b = rect.bottom();
  painter->save();
  painter->setCompositionMode(QPainter::CompositionMode_Difference);
  // Each border pixel once (a pixel inverted twice would vanish), every other one inverted,
  // counted from the top-left corner.
  auto dot = [&](int px, int py) {
    if (((px - l) + (py - t)) % 2 == 0) painter->fillRect(QRect(px, py, 1, 1), Qt::white);
  };
  for (int px = visible.left(); px <= visible.right(); ++px) {
    if (visible.top() == t) dot(px, t);
    if (b > t && visible.bottom() == b) dot(px, b);
  }
  for (int py = std::max(t + 1, visible.top()); py <= std::min(b - 1, visible.bottom()); ++py) {
    if (visible.left() == l) dot(l, py);
    if (r > l && visible.right() == r) dot(r, py);
  }
  painter->restore();
}

void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast) {
  QRegion region;
  if (lpRect != nullptr) region = DragFrameRegion(ToQRect(*lpRect), size);
  if (lpRectLast != nullptr) region = region.xored(DragFrameRegion(ToQRect(*lpRectLast), sizeLast));
  if (region.isEmpty()) return;
  if (m_kind == Kind::Window) {
    InvertOnWindow(m_pImpl->pWindow.data(), region);
    return;
  }
  PaintInvertedHalftone(PainterForDrawing(), region);
}

// ---- measuring --------------------------------------------------------------------------------

BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const {
  if (lpMetrics == nullptr || m_kind == Kind::None || qGuiApp == nullptr) return FALSE;
  QPaintDevice* pDevice = MeasuringDevice();
  const QFont font = CurrentQFont();
  const QFontMetrics metrics = pDevice ? QFontMetrics(font, pDevice) : QFontMetrics(font);
  const QFontInfo info(font);
  const int dpi = GetDeviceCaps(LOGPIXELSY);
  const int em = font.pixelSize() > 0
                     ? font.pixelSize()
                     : std::max(1, static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0)));
  TEXTMETRIC tm{};
  tm.tmAscent = metrics.ascent();
  tm.tmDescent = metrics.descent();
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - em);
  tm.tmExternalLeading = std::max(0, metrics.leading());
  tm.tmAveCharWidth = metrics.averageCharWidth();
  tm.tmMaxCharWidth = std::max(metrics.maxWidth(), metrics.averageCharWidth());
  tm.tmWeight = static_cast<LONG>(info.weight());
  tm.tmItalic = info.italic() ? 1 : 0;
  tm.tmUnderlined = font.underline() ? 1 : 0;
  BYTE pitch = info.fixedPitch() ? 0 : TMPF_FIXED_PITCH;
  if (QFontDatabase::isSmoothlyScalable(info.family(), info.styleName())) {
    pitch |= TMPF_VECTOR | TMPF_TRUETYPE;
  }
  tm.tmPitchAndFamily =
      static_cast<BYTE>(pitch | FontFamilyBits(info.styleHint(), info.fixedPitch()));
  // A font asked for by character set reports it; otherwise the plain Latin set.
  const BYTE charSet = m_pFont != nullptr ? m_pFont->GetCharSet() : DEFAULT_CHARSET;
  tm.tmCharSet = charSet == DEFAULT_CHARSET ? ANSI_CHARSET : charSet;
  *lpMetrics = tm;
  return TRUE;
}

CSize CDC::GetTextExtent(const char* lpszString, int nCount) const {
  if (lpszString == nullptr || m_kind == Kind::None || qGuiApp == nullptr) return CSize();
  QPaintDevice* pDevice = MeasuringDevice();
  const QFont font = CurrentQFont();
  const QFontMetrics metrics = pDevice ? QFontMetrics(font, pDevice) : QFontMetrics(font);
  return CSize(metrics.horizontalAdvance(TextOf(lpszString, nCount)), LineHeight(metrics));
}

CSize CDC::GetTextExtent(const std::string& str) const {
  return GetTextExtent(str.data(), static_cast<int>(std::min<std::size_t>(str.size(), INT32_MAX)));
}

int CDC::GetDeviceCaps(int nIndex) const {
  QPaintDevice* pDevice = MeasuringDevice();
  if (pDevice != nullptr) {
    switch (nIndex) {
      case LOGPIXELSX:
        return pDevice->logicalDpiX();
      case LOGPIXELSY:
        return pDevice->logicalDpiY();
      case HORZRES:
        return pDevice->width();
      case VERTRES:
        return pDevice->height();
      case BITSPIXEL:
        return pDevice->depth();
      default:
        return 0;
    }
  }
  QScreen* screen = qGuiApp != nullptr ? QGuiApplication::primaryScreen() : nullptr;
  switch (nIndex) {
    case LOGPIXELSX:
      return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 96;
    case LOGPIXELSY:
      return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
    case HORZRES:
      return screen ? screen->geometry().width() : 0;
    case VERTRES:
      return screen ? screen->geometry().height() : 0;
    case BITSPIXEL:
      return screen ? screen->depth() : 0;
    default:
      return 0;
  }
}
