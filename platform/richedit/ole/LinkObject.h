// An object that stands for a file by its path (OleCreateLinkToFile): drawn as the file's icon
// with its name under it, in content or icon aspect; its primary verb opens the file with what
// the desktop uses for it, through the services.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/richedit/ole/OleObjects.h"

#include <QString>

namespace richedit {

inline constexpr CLSID CLSID_LinkObject = GuidLiteral("{5B8E2D41-7A3C-4F19-B6E0-2C9D4A1F7E37}");

// A link object (one reference, the caller's) for an absolute path.
ComPtr<IOleObject> CreateLinkObject(const QString& szPath);

}  // namespace richedit
