// Loading resources by number from the resource module set with AfxSetResourceHandle: raw bytes,
// strings, icons, cursors and bitmaps. Every loader answers false / null for a number the module
// does not have, for bytes it cannot decode, and when no module is set.
//
// Icons and cursors are made once per module, number and size and kept by the window layer until
// the application object goes away: a handle stays valid that long, and nobody frees it.
#pragma once

#include "platform/ui/resources/ResourceModule.h"

#include <string>

class QPixmap;

// The bytes of resource (type, id), valid while the module lives.
PV_UI_API bool LoadResourceBytes(UINT type, UINT id, const BYTE** data, UINT* size);

// String id (UTF-8). False, and an empty text, when there is none.
PV_UI_API bool LoadStringResource(UINT id, std::string* text);

// String id copied into buf of n bytes, zero-terminated and cut at a character boundary so that
// the copy is whole characters. Returns the bytes written without the terminator; 0 when there
// is no such string or no room (buf then holds an empty text when n > 0).
PV_UI_API int LoadString(UINT id, char* buf, int n);

// Small and big icons are the sizes a window shows in its caption and its switcher.
inline constexpr int kSmallIconSize = 16;
inline constexpr int kBigIconSize = 32;

// Icon id as a QIcon*; size 0 keeps the picture's own size, another size (16 small, 32 big) gives
// an icon of that many pixels square. Null when missing or without an application object.
PV_UI_API HICON LoadIcon(UINT id, int size = 0);

// Cursor id as a QCursor* with the hot spot the module gives. Null when missing.
PV_UI_API HCURSOR LoadCursor(UINT id);

// Bitmap id decoded into out (left untouched on failure).
PV_UI_API bool LoadBitmapResource(UINT id, QPixmap* out);
