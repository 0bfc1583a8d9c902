#include "platform/ui/controls/PictureScrollBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOptionSlider>

namespace pvui {
namespace {

// Everything of the option that the style draws from, with the style itself and the scale.
QString PictureKey(const QStyleOptionSlider& option, const QStyle* pStyle, qreal dRatio) {
  return QStringLiteral("pvScrollBar|%1|%2x%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13|%14|%15")
      .arg(reinterpret_cast<quintptr>(pStyle))
      .arg(option.rect.width())
      .arg(option.rect.height())
      .arg(dRatio)
      .arg(static_cast<int>(option.orientation))
      .arg(option.minimum)
      .arg(option.maximum)
      .arg(option.pageStep)
      .arg(option.singleStep)
      .arg(option.sliderPosition)
      .arg(static_cast<uint>(option.state))
      .arg(static_cast<uint>(option.subControls))
      .arg(static_cast<uint>(option.activeSubControls))
      .arg(static_cast<int>(option.direction) * 2 + (option.upsideDown ? 1 : 0))
      .arg(option.palette.cacheKey());
}

}  // namespace

PictureScrollBar::PictureScrollBar(Qt::Orientation orientation, QWidget* pParent)
    : QScrollBar(orientation, pParent) {}

void PictureScrollBar::paintEvent(QPaintEvent* pEvent) {
  if (underMouse() || isSliderDown() || m_bPressed) {
    QScrollBar::paintEvent(pEvent);
    return;
  }
  // The option as QScrollBar paints it with no part pressed or under the pointer.
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.subControls = QStyle::SC_All;
  option.activeSubControls = QStyle::SC_None;
  const qreal dRatio = devicePixelRatio();
  const QString key = PictureKey(option, style(), dRatio);
  QPixmap picture;
  if (!QPixmapCache::find(key, &picture)) {
    picture = QPixmap(option.rect.size() * dRatio);
    picture.setDevicePixelRatio(dRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    painter.end();
    QPixmapCache::insert(key, picture);
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture);
}

void PictureScrollBar::mousePressEvent(QMouseEvent* pEvent) {
  m_bPressed = true;
  QScrollBar::mousePressEvent(pEvent);
}

void PictureScrollBar::mouseReleaseEvent(QMouseEvent* pEvent) {
  QScrollBar::mouseReleaseEvent(pEvent);
  m_bPressed = pEvent->buttons() != Qt::NoButton;
}

// A bar that hides lets go of the part that was pressed.
void PictureScrollBar::hideEvent(QHideEvent* pEvent) {
  m_bPressed = false;
  QScrollBar::hideEvent(pEvent);
}

}  // namespace pvui
