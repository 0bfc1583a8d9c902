#include "plugin/MsgPad.h"

#include "formatbar/FormatBarPad.h"
#include "platform/ui/gdi/GdiObjects.h"

#include <clocale>

CMsgPad::CMsgPad() {
  // The C library's locale: collation of face labels and the decimal separator of point sizes.
  // The C++ global locale is left as it is, so that streams elsewhere in the process keep
  // formatting numbers the classic way.
  std::setlocale(LC_ALL, "");
  // A screen context needs no application object until something measures on it, so it can be
  // made here, while the library loads and before the host (or a test) has its QApplication.
  m_bScreenDC = m_dcScreen.CreateScreenDC() != FALSE;
  m_nDefaultFont = DEFAULT_GUI_FONT;
}

CMsgPad::~CMsgPad() {
  if (m_bScreenDC) m_dcScreen.DeleteDC();
}

namespace {
// Built when the library is loaded, before any window of the module exists.
CMsgPad g_msgPad;
}  // namespace

CMsgPad& GetMsgPad() {
  return g_msgPad;
}

// The format bar measures and enumerates on the pad.
CDC* GetFormatBarScreenDC() {
  return GetMsgPad().GetScreenDC();
}

int GetFormatBarDefaultFont() {
  return GetMsgPad().GetDefaultFont();
}
