// CMsgPad: the module-wide drawing environment. One object exists while the module is loaded; it
// gives the format bar and its boxes a context for the whole screen (to measure the default font,
// enumerate faces and sizes and read the screen's resolution) and the identifier of the default
// user-interface font. Creating it also sets the standard library's locale for the whole module
// from the user's default, which decides how face names collate and which decimal separator
// point sizes use.
#pragma once

#include "platform/ui/gdi/DC.h"

class CMsgPad {
 public:
  // Sets the locale for all categories to the user's default, acquires the screen context and
  // takes stock font 17 as the default font.
  CMsgPad();
  CMsgPad(const CMsgPad&) = delete;
  CMsgPad& operator=(const CMsgPad&) = delete;
  // Releases the screen context if it is held.
  ~CMsgPad();

  // The context for the whole screen; null when it could not be acquired.
  CDC* GetScreenDC() { return m_bScreenDC ? &m_dcScreen : nullptr; }
  int GetDefaultFont() const { return m_nDefaultFont; }

 private:
  CDC m_dcScreen;
  bool m_bScreenDC = false;
  int m_nDefaultFont = 0;
};

// The module's pad, made by the module's static initialisation when the library loads and
// destroyed when it unloads.
CMsgPad& GetMsgPad();
