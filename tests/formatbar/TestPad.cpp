// The tests' stand-in for the plug-in's pad: a screen context and the default user-interface
// font, as the plug-in gives them to the format bar.
#include "formatbar/FormatBarPad.h"

#include "platform/ui/gdi/GdiObjects.h"

CDC* GetFormatBarScreenDC() {
  static CDC dcScreen;
  static const bool bMade = dcScreen.CreateScreenDC() != FALSE;
  return bMade ? &dcScreen : nullptr;
}

int GetFormatBarDefaultFont() {
  return DEFAULT_GUI_FONT;
}
