// The picture the preview programs show inside an editor: a sky, a sun and a hill, as a PNG file.
#pragma once

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

namespace pvtest {

inline bool WritePreviewPicture(const QString& szPath) {
  QImage image(96, 64, QImage::Format_ARGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, 64);
  sky.setColorAt(0, QColor(90, 160, 230));
  sky.setColorAt(1, QColor(200, 230, 255));
  painter.fillRect(image.rect(), sky);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(255, 210, 60));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPoint(70, 18), 10, 10);
  painter.setBrush(QColor(70, 150, 70));
  painter.drawEllipse(QPoint(30, 80), 60, 36);
  painter.end();
  return image.save(szPath, "PNG");
}

}  // namespace pvtest
