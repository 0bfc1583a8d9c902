// Renders the host's icon from its SVG into a square PNG, at build time, for the desktops and
// menus that show only bitmap icons:
//
//   render_icon SVG PNG SIZE
//
// Exit status 0 when the PNG was written; 1, with the reason, when the SVG does not read, the size
// is not 16 to 512 pixels, or the PNG cannot be written.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: render_icon SVG PNG SIZE\n");
    return 1;
  }
  char* pEnd = nullptr;
  const long nSize = std::strtol(argv[3], &pEnd, 10);
  if (*pEnd != '\0' || nSize < 16 || nSize > 512) {
    std::fprintf(stderr, "render_icon: the size %s is not 16 to 512 pixels\n", argv[3]);
    return 1;
  }
  QSvgRenderer renderer{QString::fromLocal8Bit(argv[1])};
  if (!renderer.isValid()) {
    std::fprintf(stderr, "render_icon: %s is no SVG picture that reads\n", argv[1]);
    return 1;
  }
  const int nSide = static_cast<int>(nSize);
  QImage image(nSide, nSide, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
  }
  if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "render_icon: %s cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
