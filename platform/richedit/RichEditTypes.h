// The records and numbers of the rich edit control: character and paragraph formats of the
// selection, character ranges, streams, the embedded-object record, notifications and options.
//
// Positions count the control's characters: one per character (a UTF-16 unit), one per
// paragraph end, one per embedded object or picture. Heights and indents are in twips (1/20
// point); colours are COLORREF values with red in the low byte.
#pragma once

#include "platform/com/Guid.h"
#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/kernel/UiTypes.h"

#include <cstddef>
#include <type_traits>

#if defined(PV_BUILDING_RICHEDIT)
#define PV_RICHEDIT_API __attribute__((visibility("default")))
#else
#define PV_RICHEDIT_API
#endif

struct IOleObject;
struct IOleClientSite;
struct IStorage;

// ---- character format -------------------------------------------------------------------------

inline constexpr int kLfFaceSize = 32;

// The narrow character format: 60 bytes, the face name in the system code page.
struct CHARFORMAT {
  UINT cbSize;
  DWORD dwMask;     // CFM_*: which fields are valid (read: uniform over the selection)
  DWORD dwEffects;  // CFE_*
  LONG yHeight;     // twips
  LONG yOffset;     // twips, superscript above zero
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  char szFaceName[kLfFaceSize];
};
static_assert(std::is_standard_layout_v<CHARFORMAT> && sizeof(CHARFORMAT) == 60);
static_assert(offsetof(CHARFORMAT, dwMask) == 4 && offsetof(CHARFORMAT, dwEffects) == 8);
static_assert(offsetof(CHARFORMAT, yHeight) == 12 && offsetof(CHARFORMAT, crTextColor) == 20);
static_assert(offsetof(CHARFORMAT, bCharSet) == 24 && offsetof(CHARFORMAT, szFaceName) == 26);

inline constexpr DWORD CFM_BOLD = 0x00000001;
inline constexpr DWORD CFM_ITALIC = 0x00000002;
inline constexpr DWORD CFM_UNDERLINE = 0x00000004;
inline constexpr DWORD CFM_STRIKEOUT = 0x00000008;
inline constexpr DWORD CFM_PROTECTED = 0x00000010;
inline constexpr DWORD CFM_LINK = 0x00000020;
inline constexpr DWORD CFM_CHARSET = 0x08000000;
inline constexpr DWORD CFM_OFFSET = 0x10000000;
inline constexpr DWORD CFM_FACE = 0x20000000;
inline constexpr DWORD CFM_COLOR = 0x40000000;
inline constexpr DWORD CFM_SIZE = 0x80000000;
inline constexpr DWORD CFM_EFFECTS =
    CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK;
inline constexpr DWORD CFM_ALL = CFM_EFFECTS | CFM_SIZE | CFM_FACE | CFM_OFFSET | CFM_CHARSET;

inline constexpr DWORD CFE_BOLD = 0x00000001;
inline constexpr DWORD CFE_ITALIC = 0x00000002;
inline constexpr DWORD CFE_UNDERLINE = 0x00000004;
inline constexpr DWORD CFE_STRIKEOUT = 0x00000008;
inline constexpr DWORD CFE_PROTECTED = 0x00000010;
inline constexpr DWORD CFE_LINK = 0x00000020;
inline constexpr DWORD CFE_AUTOCOLOR = 0x40000000;  // the text colour follows the system's

// SetSelectionCharFormat / SetDefaultCharFormat scopes.
inline constexpr DWORD SCF_DEFAULT = 0x0000;
inline constexpr DWORD SCF_SELECTION = 0x0001;
inline constexpr DWORD SCF_ALL = 0x0004;

// ---- paragraph format -------------------------------------------------------------------------

inline constexpr int kMaxTabStops = 32;

// The paragraph format: 156 bytes.
struct PARAFORMAT {
  UINT cbSize;
  DWORD dwMask;  // PFM_*
  WORD wNumbering;
  WORD wReserved;
  LONG dxStartIndent;  // twips
  LONG dxRightIndent;
  LONG dxOffset;  // of the second and later lines, relative to the first
  WORD wAlignment;  // PFA_*
  SHORT cTabCount;
  LONG rgxTabs[kMaxTabStops];
};
static_assert(std::is_standard_layout_v<PARAFORMAT> && sizeof(PARAFORMAT) == 156);
static_assert(offsetof(PARAFORMAT, dxStartIndent) == 12 && offsetof(PARAFORMAT, wAlignment) == 24);
static_assert(offsetof(PARAFORMAT, rgxTabs) == 28);

inline constexpr DWORD PFM_STARTINDENT = 0x00000001;
inline constexpr DWORD PFM_RIGHTINDENT = 0x00000002;
inline constexpr DWORD PFM_OFFSET = 0x00000004;
inline constexpr DWORD PFM_ALIGNMENT = 0x00000008;
inline constexpr DWORD PFM_TABSTOPS = 0x00000010;
inline constexpr DWORD PFM_NUMBERING = 0x00000020;
inline constexpr DWORD PFM_OFFSETINDENT = 0x80000000;  // dxStartIndent is added to the current

inline constexpr WORD PFA_LEFT = 1;
inline constexpr WORD PFA_RIGHT = 2;
inline constexpr WORD PFA_CENTER = 3;
inline constexpr WORD PFN_BULLET = 1;

// ---- ranges, selection types, streams ---------------------------------------------------------

struct CHARRANGE {
  LONG cpMin;
  LONG cpMax;  // -1 with cpMin 0: everything
};
static_assert(sizeof(CHARRANGE) == 8);

// Selection types (GetSelectionType), bits.
inline constexpr WORD SEL_EMPTY = 0x0000;
inline constexpr WORD SEL_TEXT = 0x0001;
inline constexpr WORD SEL_OBJECT = 0x0002;  // alone: exactly one object and nothing else
inline constexpr WORD SEL_MULTICHAR = 0x0004;
inline constexpr WORD SEL_MULTIOBJECT = 0x0008;

// Stream formats and flags.
inline constexpr UINT SF_TEXT = 0x0001;
inline constexpr UINT SF_RTF = 0x0002;
inline constexpr UINT SFF_SELECTION = 0x8000;  // in: replace the selection; out: the selection
// Out, RTF: embedded objects' data as \binN and raw bytes, not hex text (this platform's own).
inline constexpr UINT SFF_BINARYOBJECTS = 0x01000000;

// A stream callback moves up to cb bytes; *pcb receives the bytes moved. In: zero bytes moved
// ends the stream. Any non-zero answer stops the stream and becomes its dwError.
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb);
struct EDITSTREAM {
  DWORD_PTR dwCookie;
  DWORD dwError;
  EDITSTREAMCALLBACK pfnCallback;
};

// ---- options, notifications -------------------------------------------------------------------

// SetOptions operations and options.
inline constexpr WORD ECOOP_SET = 0x0001;
inline constexpr WORD ECOOP_OR = 0x0002;
inline constexpr WORD ECOOP_AND = 0x0003;
inline constexpr WORD ECOOP_XOR = 0x0004;
inline constexpr DWORD ECO_AUTOVSCROLL = 0x00000040;
inline constexpr DWORD ECO_AUTOHSCROLL = 0x00000080;
inline constexpr DWORD ECO_NOHIDESEL = 0x00000100;
inline constexpr DWORD ECO_READONLY = 0x00000800;
inline constexpr DWORD ECO_WANTRETURN = 0x00001000;
inline constexpr DWORD ECO_SELECTIONBAR = 0x01000000;

// Event mask (SetEventMask): which notifications the parent receives.
inline constexpr DWORD ENM_NONE = 0x00000000;
inline constexpr DWORD ENM_CHANGE = 0x00000001;
inline constexpr DWORD ENM_UPDATE = 0x00000002;
inline constexpr DWORD ENM_SCROLL = 0x00000004;
inline constexpr DWORD ENM_KEYEVENTS = 0x00010000;
inline constexpr DWORD ENM_MOUSEEVENTS = 0x00020000;
inline constexpr DWORD ENM_SELCHANGE = 0x00080000;
inline constexpr DWORD ENM_DROPFILES = 0x00100000;
inline constexpr DWORD ENM_LINK = 0x04000000;

// Command notifications (WM_COMMAND, reflected to the control first).
inline constexpr UINT EN_CHANGE_RICH = 0x0300;  // the same code as a plain edit field's
inline constexpr UINT EN_VSCROLL = 0x0602;
// WM_NOTIFY codes.
inline constexpr UINT EN_SELCHANGE = 0x0702;
inline constexpr UINT EN_DROPFILES = 0x0703;
inline constexpr UINT EN_LINK = 0x070B;

// EN_LINK: a mouse or cursor event over text with the link effect.
struct ENLINK {
  NMHDR nmhdr;
  UINT msg;  // WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_SETCURSOR, ...
  WPARAM wParam;
  LPARAM lParam;
  CHARRANGE chrg;  // the link's characters
};

// EN_SELCHANGE.
struct SELCHANGE {
  NMHDR nmhdr;
  CHARRANGE chrg;
  WORD seltyp;
};

// ---- embedded objects -------------------------------------------------------------------------

inline constexpr LONG REO_CP_SELECTION = -1;  // insert at (replacing) the selection
inline constexpr DWORD REO_RESIZABLE = 0x00000001;
inline constexpr DWORD REO_BELOWBASELINE = 0x00000002;
inline constexpr DWORD REO_GETOBJ_NO_INTERFACES = 0x00000000;
inline constexpr DWORD REO_GETOBJ_POLEOBJ = 0x00000001;
inline constexpr DWORD REO_GETOBJ_PSTG = 0x00000002;
inline constexpr DWORD REO_GETOBJ_POLESITE = 0x00000004;
inline constexpr DWORD REO_GETOBJ_ALL_INTERFACES = 0x00000007;
inline constexpr LONG REO_IOB_SELECTION = -1;  // GetObject: the selected object

// Aspects an object draws itself in.
inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD DVASPECT_THUMBNAIL = 2;
inline constexpr DWORD DVASPECT_ICON = 4;

// Extents in HIMETRIC units (0.01 mm); 0 × 0 in an insertion: the object's own size.
struct SIZEL {
  LONG cx;
  LONG cy;
};

// One embedded object of the control. The record holds three addresses; on this 64-bit platform
// each takes 8 bytes, so the record is 72 bytes (56 where addresses take 4) and cbStruct is
// sizeof(REOBJECT).
struct REOBJECT {
  DWORD cbStruct;
  LONG cp;  // position, or REO_CP_SELECTION
  CLSID clsid;
  IOleObject* poleobj;
  IStorage* pstg;
  IOleClientSite* polesite;
  SIZEL sizel;
  DWORD dvaspect;
  DWORD dwFlags;  // REO_*
  DWORD dwUser;
};
static_assert(std::is_standard_layout_v<REOBJECT> && sizeof(REOBJECT) == 72);
static_assert(offsetof(REOBJECT, clsid) == 8 && offsetof(REOBJECT, poleobj) == 24);
static_assert(offsetof(REOBJECT, sizel) == 48 && offsetof(REOBJECT, dvaspect) == 56);
static_assert(offsetof(REOBJECT, dwUser) == 64);
