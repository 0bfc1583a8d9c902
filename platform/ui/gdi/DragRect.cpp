#include "platform/ui/gdi/DragRect.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

const char kOverlayName[] = "pvDragRectOverlay";

class DragRectOverlay : public QWidget {
 public:
  explicit DragRectOverlay(QWidget* pWindow) : QWidget(pWindow) {
    setObjectName(QString::fromLatin1(kOverlayName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

  void Toggle(const QRegion& region) {
    m_region = m_region.xored(region);
    if (m_region.isEmpty()) {
      hide();
      return;
    }
    setGeometry(m_region.boundingRect());
    raise();
    show();
    update();
  }

  const QRegion& Region() const { return m_region; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The overlay sits at the region's top-left; the pattern stays fixed to the window.
    const QPoint origin = geometry().topLeft();
    painter.translate(-origin);
    PaintInvertedHalftone(&painter, m_region);
  }

 private:
  QRegion m_region;  // window client coordinates
};

DragRectOverlay* FindOverlay(QWidget* pWindow) {
  if (pWindow == nullptr) return nullptr;
  const auto children = pWindow->findChildren<QWidget*>(QString::fromLatin1(kOverlayName),
                                                        Qt::FindDirectChildrenOnly);
  for (QWidget* child : children) {
    if (auto* overlay = dynamic_cast<DragRectOverlay*>(child)) return overlay;
  }
  return nullptr;
}

}  // namespace

QRegion DragFrameRegion(const QRect& rect, SIZE size) {
  if (rect.isEmpty() || size.cx < 0 || size.cy < 0) return QRegion();
  const QRegion outer(rect);
  const long long innerWidth = static_cast<long long>(rect.width()) - 2LL * size.cx;
  const long long innerHeight = static_cast<long long>(rect.height()) - 2LL * size.cy;
  if (innerWidth <= 0 || innerHeight <= 0) return outer;
  const QRect inner(rect.left() + size.cx, rect.top() + size.cy, static_cast<int>(innerWidth),
                    static_cast<int>(innerHeight));
  return outer.subtracted(QRegion(inner));
}

void InvertOnWindow(QWidget* pWindow, const QRegion& region) {
  if (pWindow == nullptr || region.isEmpty()) return;
  DragRectOverlay* overlay = FindOverlay(pWindow);
  if (overlay == nullptr) overlay = new DragRectOverlay(pWindow);
  overlay->Toggle(region);
}

void PaintInvertedHalftone(QPainter* pPainter, const QRegion& region) {
  if (pPainter == nullptr || !pPainter->isActive() || region.isEmpty()) return;
  pPainter->save();
  pPainter->setRenderHint(QPainter::Antialiasing, false);
  pPainter->setCompositionMode(QPainter::CompositionMode_Difference);
  pPainter->setBrushOrigin(0, 0);
  const QBrush halftone(Qt::white, Qt::Dense4Pattern);
  for (const QRect& part : region) pPainter->fillRect(part, halftone);
  pPainter->restore();
}

QWidget* FindDragRectOverlay(QWidget* pWindow) {
  return FindOverlay(pWindow);
}

QRegion DragRectRegion(QWidget* pWindow) {
  DragRectOverlay* overlay = FindOverlay(pWindow);
  return overlay != nullptr ? overlay->Region() : QRegion();
}
