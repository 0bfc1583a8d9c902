#include "host/modules/FacePictures.h"

#include "host/directory/HostDirectory.h"
#include "kestrum/Records.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

FacePicture FacePictureOfState(int32_t nState) {
  switch (nState) {
    case kStateOnline:
      return kFaceOnline;
    case kStateAway:
      return kFaceAway;
    default:
      return kFaceOffline;
  }
}

QIcon DrawFace(int nFace, FacePicture picture, int nSize) {
  if (nFace < 0 || nFace >= kHostFaceCount) nFace = 0;
  QPixmap pixmap(nSize, nSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor colour = QColor::fromHsv((nFace * 360 / kHostFaceCount) % 360, 170, 220);
  if (picture == kFaceOffline) {
    const int nGrey = qGray(colour.rgb());
    colour = QColor(nGrey, nGrey, nGrey);
  }
  const qreal margin = nSize / 16.0;
  painter.setPen(QPen(colour.darker(140), nSize / 16.0));
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(margin, margin, nSize - 2 * margin, nSize - 2 * margin));
  // Eyes, so that a face reads as one even when small.
  painter.setBrush(colour.darker(220));
  painter.setPen(Qt::NoPen);
  const qreal eye = nSize / 10.0;
  painter.drawEllipse(QPointF(nSize * 0.36, nSize * 0.42), eye, eye);
  painter.drawEllipse(QPointF(nSize * 0.64, nSize * 0.42), eye, eye);
  if (picture == kFaceAway) {
    const qreal r = nSize / 4.5;
    const QPointF centre(nSize - r - margin, nSize - r - margin);
    painter.setBrush(QColor(250, 200, 40));
    painter.drawEllipse(centre, r, r);
    painter.setBrush(Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawEllipse(centre + QPointF(r / 2, -r / 2), r * 0.8, r * 0.8);
  }
  painter.end();
  return QIcon(pixmap);
}

QIcon DrawFaceOf(const CDirectoryUser& user, int nSize) {
  return DrawFace(user.nFace, FacePictureOfState(user.nState), nSize);
}
