#include "host/fileobject/FileObjectView.h"

#include "host/fileobject/FileObject.h"
#include "platform/ui/gdi/DC.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace fileobject {

namespace {

constexpr int kIconPixels = 32;
constexpr int kMarginPixels = 2;
// Shown instead of the size when the bytes are not held.
constexpr char kUnavailableText[] = "不可用";

QIcon ThemeIconFor(const QString& szName) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(szName, QMimeDatabase::MatchExtension);
  QIcon icon = QIcon::fromTheme(type.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  return icon;
}

// A page with a folded corner and the extension (up to four letters) across it.
void DrawStandInIcon(QPainter& painter, const QRect& rc, const QString& szName) {
  const int nFold = std::max(2, rc.width() / 4);
  QPainterPath page;
  page.moveTo(rc.left(), rc.top());
  page.lineTo(rc.right() - nFold, rc.top());
  page.lineTo(rc.right(), rc.top() + nFold);
  page.lineTo(rc.right(), rc.bottom());
  page.lineTo(rc.left(), rc.bottom());
  page.closeSubpath();
  painter.setPen(QPen(QColor(90, 90, 90), 1));
  painter.setBrush(QColor(250, 250, 250));
  painter.drawPath(page);
  painter.setBrush(QColor(200, 200, 200));
  painter.drawPolygon(
      QPolygon({QPoint(rc.right() - nFold, rc.top()), QPoint(rc.right() - nFold, rc.top() + nFold),
                QPoint(rc.right(), rc.top() + nFold)}));
  // A band in the lower half that the extension is written on; it shows even when the text
  // cannot be drawn.
  const QRect rcBand(rc.left() + 1, rc.top() + rc.height() / 2, rc.width() - 2, rc.height() / 3);
  painter.fillRect(rcBand, QColor(40, 100, 180));
  const QString szExtension = QFileInfo(szName).suffix().left(4).toUpper();
  if (!szExtension.isEmpty()) {
    QFont font = painter.font();
    font.setPixelSize(std::max(6, rcBand.height() - 2));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rcBand, Qt::AlignCenter, szExtension);
  }
}

}  // namespace

QString FormatFileSize(int64_t nBytes) {
  if (nBytes < 1024) return QStringLiteral("%1 B").arg(std::max<int64_t>(nBytes, 0));
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
  // The value is rounded to what is shown before the unit is chosen, so that 1023.96 KB shows
  // as 1.0 MB and never as 1024.0 KB.
  const auto Shown = [](double d) { return std::round(d * 10.0) / 10.0; };
  double dValue = static_cast<double>(nBytes);
  int nUnit = -1;
  do {
    dValue /= 1024.0;
    ++nUnit;
  } while (Shown(dValue) >= 1024.0 && nUnit + 1 < static_cast<int>(std::size(kUnits)));
  return QStringLiteral("%1 %2").arg(Shown(dValue), 0, 'f', 1).arg(QLatin1String(kUnits[nUnit]));
}

CFileObjectLayout LayOutFileObject(const QRect& rcBounds, const QFont& baseFont) {
  CFileObjectLayout layout;
  layout.font = baseFont;
  layout.font.setPixelSize(std::clamp(rcBounds.height() / 7, 6, 12));
  const int nLine = QFontMetrics(layout.font).height();

  // The icon takes what the two lines leave, up to its natural size.
  const QRect rcInner =
      rcBounds.adjusted(kMarginPixels, kMarginPixels, -kMarginPixels, -kMarginPixels);
  const int nIcon =
      std::max(4, std::min({kIconPixels, rcInner.width(), rcInner.height() - 2 * nLine}));
  layout.rcIcon =
      QRect(rcInner.left() + (rcInner.width() - nIcon) / 2, rcInner.top(), nIcon, nIcon);
  layout.rcName = QRect(rcInner.left(), layout.rcIcon.bottom() + 1, rcInner.width(), nLine);
  layout.rcDetail = QRect(rcInner.left(), layout.rcName.bottom() + 1, rcInner.width(), nLine);
  return layout;
}

void DrawFileObject(QPainter& painter, const QRect& rcBounds, const std::string& szName,
                    std::optional<int64_t> nSize) {
  if (!rcBounds.isValid()) return;
  painter.save();
  painter.setClipRect(rcBounds, Qt::IntersectClip);
  painter.setRenderHint(QPainter::Antialiasing, false);

  const QString qszName = QString::fromUtf8(szName.data(), static_cast<qsizetype>(szName.size()));
  const CFileObjectLayout layout = LayOutFileObject(rcBounds, painter.font());
  const QIcon icon = ThemeIconFor(qszName);
  if (!icon.isNull() && !icon.availableSizes().isEmpty())
    icon.paint(&painter, layout.rcIcon);
  else
    DrawStandInIcon(painter, layout.rcIcon, qszName);

  // Set after the icon, whose stand-in writes its extension in a font of its own.
  painter.setFont(layout.font);
  painter.setPen(QColor(0, 0, 0));
  const QFontMetrics metrics(layout.font);
  painter.drawText(layout.rcName, Qt::AlignHCenter | Qt::AlignTop,
                   metrics.elidedText(qszName, Qt::ElideMiddle, layout.rcName.width()));
  painter.setPen(QColor(90, 90, 90));
  painter.drawText(layout.rcDetail, Qt::AlignHCenter | Qt::AlignTop,
                   nSize ? FormatFileSize(*nSize) : QString::fromUtf8(kUnavailableText));
  painter.restore();
}

}  // namespace fileobject

// ---- IViewObject -------------------------------------------------------------------------------

HRESULT CFileObject::XViewObject::Draw(DWORD dwDrawAspect, LONG /*lindex*/, HDC hdc,
                                       LPCRECT lprcBounds) {
  if (hdc == nullptr || lprcBounds == nullptr) return E_INVALIDARG;
  if (dwDrawAspect != DVASPECT_ICON && dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  QPainter* pPainter = CDC::FromHandle(hdc)->GetPainter();
  if (pPainter == nullptr) return E_FAIL;
  // Right and bottom are exclusive in the rectangle, inclusive in QRect's corners.
  const QRect rcBounds(QPoint(lprcBounds->left, lprcBounds->top),
                       QPoint(lprcBounds->right - 1, lprcBounds->bottom - 1));
  const CFileObject* pOwner = m_pOwner;
  fileobject::DrawFileObject(*pPainter, rcBounds, pOwner->m_szName,
                             pOwner->m_bHoldsBytes ? std::optional(pOwner->m_nSize) : std::nullopt);
  return S_OK;
}
