// The inverted drag rectangle of a window (CDC::DrawDragRect on a window context).
//
// The system draws it by inverting pixels on the window outside any paint, and takes it away by
// inverting them again. A Qt widget can be drawn on only while it paints, so the inverted pixels
// live on an overlay: a child widget of the window, above its other children and transparent for
// the mouse, that keeps the set of inverted pixels as a region and paints it with the halftone
// pattern in difference mode (which inverts what lies below). Inverting a frame toggles its pixels
// in the region, so the same frame drawn twice leaves nothing, as on the system.
#pragma once

#include "platform/ui/kernel/UiTypes.h"

#include <QRegion>

class QPainter;
class QWidget;

// The pixels of a drag frame: the rectangle minus its inside shrunk by size.cx left and right and
// size.cy top and bottom; the whole rectangle when the inside is empty. Empty for an empty
// rectangle or a negative size.
PV_UI_API QRegion DragFrameRegion(const QRect& rect, SIZE size);

// Toggles the region on the window's overlay (made on first use, shown while it holds pixels).
PV_UI_API void InvertOnWindow(QWidget* pWindow, const QRegion& region);

// Inverts the region with the halftone pattern on a painter (a context that can draw at once).
PV_UI_API void PaintInvertedHalftone(QPainter* pPainter, const QRegion& region);

// The window's overlay widget, or null before anything was drawn on the window. Its geometry is
// the bounding rectangle of the inverted pixels; it is hidden while there are none.
PV_UI_API QWidget* FindDragRectOverlay(QWidget* pWindow);
// The inverted pixels of the window, in its client coordinates (empty without an overlay).
PV_UI_API QRegion DragRectRegion(QWidget* pWindow);
