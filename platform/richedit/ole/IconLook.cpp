#include "platform/richedit/ole/IconLook.h"

#include "platform/richedit/ole/EmbeddedObject.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace richedit {
namespace {

constexpr int kMaxNamePixels = 240;

}  // namespace

SIZEL IconLookExtent(const QString& szName) {
  const QFontMetrics metrics(QApplication::font());
  const int nWidth = std::clamp(metrics.horizontalAdvance(szName) + 4, kIconPixels, kMaxNamePixels);
  const int nHeight = kIconPixels + metrics.height() + 2;
  return SIZEL{PixelsToHimetric(nWidth), PixelsToHimetric(nHeight)};
}

void DrawIconLook(QPainter& painter, const QRect& bounds, const QPixmap& icon,
                  const QString& szName) {
  const QFontMetrics metrics(painter.font());
  const int nIcon = std::min({kIconPixels, bounds.width(), bounds.height()});
  const QRect iconRect(bounds.left() + (bounds.width() - nIcon) / 2, bounds.top(), nIcon, nIcon);
  if (!icon.isNull()) {
    // At its own shape, centred in the icon's square.
    const QSize size = icon.size().scaled(iconRect.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), size);
    target.moveCenter(iconRect.center());
    painter.drawPixmap(target, icon);
  } else {
    // No icon theme: a plain sheet stands for the file.
    painter.setPen(Qt::darkGray);
    painter.setBrush(Qt::white);
    painter.drawRect(iconRect.adjusted(4, 0, -5, -1));
  }
  const QRect textRect(bounds.left(), iconRect.bottom() + 1, bounds.width(),
                       bounds.bottom() - iconRect.bottom());
  painter.setPen(Qt::black);
  painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop,
                   metrics.elidedText(szName, Qt::ElideMiddle, bounds.width()));
}

}  // namespace richedit
