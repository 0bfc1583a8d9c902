// The resource module: the source of every dialog template, menu, string, icon, cursor and bitmap
// a window shows, each found by its number.
//
// The host owns one and hands it to its plug-ins as the handle at offset 80 of SelfStatus (the
// framework declares HostResourceModule only by name; this is its definition). The window layer
// loads from the module set with AfxSetResourceHandle. It lives as long as the host.
//
// Formats of the bytes a module gives:
//   RT_DIALOG  a Qt Designer form (.ui XML); each control widget carries an int property
//              "controlId"; the top-level widget's windowTitle is the caption
//   RT_MENU    a menu document (see platform/ui/dialogs/Menu.h for the format)
//   RT_ICON, RT_BITMAP   an image file Qt reads (PNG, ICO, BMP, XPM)
//   RT_CURSOR  an image file whose hot spot is given by the module (GetCursorHotSpot)
#pragma once

#include "platform/ui/kernel/UiTypes.h"

inline constexpr UINT RT_CURSOR = 1;
inline constexpr UINT RT_BITMAP = 2;
inline constexpr UINT RT_ICON = 3;
inline constexpr UINT RT_MENU = 4;
inline constexpr UINT RT_DIALOG = 5;

struct HostResourceModule {
  // The bytes of resource (type, id): true with data and size (valid while the module lives),
  // false and null/0 when the module has no such resource.
  virtual bool FindResource(UINT type, UINT id, const BYTE** data, UINT* size) = 0;
  // String id in UTF-8 (the system code page), valid while the module lives; null when missing.
  virtual const char* FindString(UINT id) = 0;
  // The hot spot of cursor id; false when there is no such cursor.
  virtual bool GetCursorHotSpot(UINT id, POINT* hotSpot) = 0;

 protected:
  ~HostResourceModule() = default;
};
using HRESMODULE = HostResourceModule*;
