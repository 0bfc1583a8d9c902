// How an object shown as an icon looks: a picture of at most 32 x 32 pixels (a file type's icon,
// a small copy of a picture) centred at the top, the object's name under it, as wide as the name
// within bounds. Links to files and pictures shown as icons share it.
#pragma once

#include "platform/richedit/RichEditTypes.h"

class QPainter;
class QPixmap;
class QRect;
class QString;

namespace richedit {

inline constexpr int kIconPixels = 32;

// The extent in HIMETRIC of the look for a name, in the application's font.
SIZEL IconLookExtent(const QString& szName);
// Draws the look into bounds; a null icon is drawn as a plain sheet.
void DrawIconLook(QPainter& painter, const QRect& bounds, const QPixmap& icon,
                  const QString& szName);

}  // namespace richedit
