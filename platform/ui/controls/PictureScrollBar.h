// PictureScrollBar: a QScrollBar that keeps the pictures the style draws of it and shows a kept
// one again when a bar of the same size, range, position, state, palette and style is drawn.
//
// Opening a window paints its scroll bars once each; the style's gradients over a bar's height
// are filled by Qt's raster engine in pieces handed to its thread pool, a round trip through
// other threads for every fill, which costs more than the filling. A kept picture is copied in
// one piece on the painting thread. While the pointer is over the bar or the bar is pressed it
// is drawn as QScrollBar draws it: those states depend on which part the pointer is at. The
// pictures are the class's own, the last few drawn: a growing document changes its bar with
// every line, and a picture kept for each would pile up for nothing.
#pragma once

#include "platform/ui/kernel/UiTypes.h"

#include <QScrollBar>

#include <cstddef>

namespace pvui {

class PV_UI_API PictureScrollBar : public QScrollBar {
 public:
  explicit PictureScrollBar(Qt::Orientation orientation, QWidget* pParent = nullptr);

  // How many pictures the class keeps at most, and keeps now.
  static constexpr std::size_t kMaxKeptPictures = 8;
  static std::size_t KeptPictures();

 protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void mousePressEvent(QMouseEvent* pEvent) override;
  void mouseReleaseEvent(QMouseEvent* pEvent) override;
  void hideEvent(QHideEvent* pEvent) override;

 private:
  bool m_bPressed = false;  // a button went down on the bar and is not up yet
};

}  // namespace pvui
