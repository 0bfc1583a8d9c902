#include "platform/ui/controls/PictureScrollBar.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionSlider>

#include <deque>
#include <utility>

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

// The pictures kept, the latest drawn or shown first.
std::deque<std::pair<QString, QPixmap>>& KeptPictureList() {
  static std::deque<std::pair<QString, QPixmap>> pictures;
  return pictures;
}

// The picture kept under key, moved to the front; null when there is none.
const QPixmap* FindPicture(const QString& key) {
  auto& pictures = KeptPictureList();
  for (auto it = pictures.begin(); it != pictures.end(); ++it) {
    if (it->first != key) continue;
    if (it != pictures.begin()) {
      auto kept = std::move(*it);
      pictures.erase(it);
      pictures.push_front(std::move(kept));
    }
    return &pictures.front().second;
  }
  return nullptr;
}

void KeepPicture(const QString& key, const QPixmap& picture, std::size_t nMax) {
  auto& pictures = KeptPictureList();
  // Pixmaps go with the application that made them, not at the process's end.
  static const bool bWatched = [] {
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed,
                     [] { KeptPictureList().clear(); });
    return true;
  }();
  static_cast<void>(bWatched);
  pictures.emplace_front(key, picture);
  while (pictures.size() > nMax) pictures.pop_back();
}

}  // namespace

std::size_t PictureScrollBar::KeptPictures() {
  return KeptPictureList().size();
}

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
  const QPixmap* pPicture = FindPicture(key);
  if (!pPicture) {
    QPixmap picture(option.rect.size() * dRatio);
    picture.setDevicePixelRatio(dRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    painter.end();
    KeepPicture(key, picture, kMaxKeptPictures);
    pPicture = &KeptPictureList().front().second;
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, *pPicture);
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
