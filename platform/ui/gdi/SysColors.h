// The system colours, read from the application palette at the moment of each call, so that a
// change of palette (a theme, a test) shows at once.
#pragma once

#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/kernel/Messages.h"
#include "platform/ui/kernel/UiTypes.h"

// Indices besides those of platform/ui/kernel/Messages.h that drawing code of the layer reads.
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_BTNTEXT = 18;

// The colour (red in the low byte) of a COLOR_* index; 0 for an index the layer does not know.
// Before a GUI application exists the classic defaults answer.
PV_UI_API COLORREF GetSysColor(int nIndex);
// A solid brush of that colour, owned by the layer and kept for the process; its colour is
// brought up to date on every call. Null for an unknown index.
PV_UI_API HBRUSH GetSysColorBrush(int nIndex);
