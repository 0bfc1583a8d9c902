// How a file object looks: the file type's icon with the file's name and size (or that it is
// unavailable) under it, all inside the rectangle it is given.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class QPainter;

namespace fileobject {

// "512 B", "12.3 KB", "4.0 MB", "1.2 GB" (powers of 1024).
QString FormatFileSize(int64_t nBytes);

// Where the parts go inside rcBounds: the icon at the top, centred, and under it one line for
// the name and one for the size, in the font that fits them.
struct CFileObjectLayout {
  QFont font;
  QRect rcIcon;
  QRect rcName;
  QRect rcDetail;
};
CFileObjectLayout LayOutFileObject(const QRect& rcBounds, const QFont& baseFont);

// Draws the icon, the name (elided to the width) and the size inside rcBounds, clipped to it.
// Without a size (the bytes are not held, so the file cannot be opened or sent) the line says
// the file is unavailable instead. The icon is the desktop theme's for the file's type; without
// a theme (a machine with no desktop) a drawn page with the extension on it stands in, so
// something always shows.
void DrawFileObject(QPainter& painter, const QRect& rcBounds, const std::string& szName,
                    std::optional<int64_t> nSize);

}  // namespace fileobject
