// CToolBar: a row of buttons showing glyphs of one bitmap, with separators that may host
// controls, over a QWidget of the layer's own.
//
// Buttons are slots from 0, left to right. A button slot shows glyph iImage of the bitmap
// LoadBitmap took (glyphs of 16 x 15 pixels side by side) and sends WM_COMMAND (its id,
// BN_CLICKED) to the owner (GetOwner) when clicked. A separator slot is a gap of iImage pixels;
// a control placed over it (a combo box made as a child of the bar) stays where it is put.
//
// Command states: OnUpdateCmdUI asks the target's command-state handlers (ON_UPDATE_COMMAND_UI)
// for every button through a CCmdUI whose Enable and SetCheck change the button: disabled
// buttons are greyed and do not click, checked ones are drawn pressed (2 draws them pressed and
// greyed, the indeterminate state).
//
// Tooltips (a bar made with CBRS_TOOLTIPS or TBSTYLE_TOOLTIPS): hovering a button asks the owner
// with WM_NOTIFY TTN_NEEDTEXTA (an NMTTDISPINFOA whose header's idFrom is the button's id,
// TTF_IDISHWND clear); the text the owner puts into szText (or lpszText) is shown. Without an
// answer no tooltip is shown; separators have none.
//
// Geometry: slots lie from the left edge of the client area, below a margin; a button is
// kToolBarButtonWidth x kToolBarButtonHeight with its glyph centred. With TBSTYLE_FLAT a button is
// drawn raised only while the mouse is over it; CBRS_BORDER_BOTTOM draws a line along the bottom.
// The bar's object owns its window: destroying the object destroys the bar.
#pragma once

#include "platform/ui/kernel/Wnd.h"

#include <vector>

// Styles of the bar (CreateEx's dwCtrlStyle and dwStyle).
inline constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
inline constexpr DWORD TBSTYLE_FLAT = 0x0800;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x1000;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;

// Button styles and states (SetButtonInfo, GetButtonStyle).
inline constexpr UINT TBBS_BUTTON = 0x0000;
inline constexpr UINT TBBS_SEPARATOR = 0x0001;
inline constexpr UINT TBBS_CHECKED = 0x0100;
inline constexpr UINT TBBS_INDETERMINATE = 0x0200;
inline constexpr UINT TBBS_DISABLED = 0x0400;

// A slot that is a separator in SetButtons' list of ids.
inline constexpr UINT ID_SEPARATOR = 0;

// The default id of a bar, and a separator's default width.
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;  // 59392
inline constexpr int kToolBarSeparatorWidth = 6;

// A button slot, its glyph, and the margin above and below the slots.
inline constexpr int kToolBarButtonWidth = 23;
inline constexpr int kToolBarButtonHeight = 22;
inline constexpr int kToolBarGlyphWidth = 16;
inline constexpr int kToolBarGlyphHeight = 15;
inline constexpr int kToolBarMargin = 2;

// Tooltip text requests (WM_NOTIFY to the owner of the tool).
inline constexpr UINT TTN_NEEDTEXTA = static_cast<UINT>(-520);
inline constexpr UINT TTN_NEEDTEXTW = static_cast<UINT>(-530);
inline constexpr UINT TTF_IDISHWND = 0x0001;

// A module handle, as the tooltip records carry one (the bar never reads it).
using HINSTANCE = void*;

struct NMTTDISPINFOA {
  NMHDR hdr;
  char* lpszText;   // points at szText until the owner points it elsewhere
  char szText[80];  // UTF-8
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};

struct NMTTDISPINFOW {
  NMHDR hdr;
  char16_t* lpszText;
  char16_t szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};

class PV_UI_API CToolBar : public CWnd {
 public:
  CToolBar();
  ~CToolBar() override;

  // A bar as a child of pParentWnd with id nID, empty until buttons are loaded; it then gets
  // WM_CREATE, and an answer of -1 destroys it again. False when the parent has no window or the
  // creation was refused.
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);

  // The glyphs: bitmap nIDResource of the resource module, cut into 16 x 15 pictures from the
  // left (a part narrower than a glyph at the right end is left out). False, and the glyphs as
  // they were, when the module has no such bitmap.
  BOOL LoadBitmap(UINT nIDResource);

  // Replaces the slots: one per id, ID_SEPARATOR making a separator; button k takes glyph k of
  // the buttons counted so far (separators take none, and are kToolBarSeparatorWidth wide). False,
  // and the slots as they were, for a null list with a count or a negative count.
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

  int GetCount() const;
  UINT GetItemID(int nIndex) const;    // 0 for an index out of range
  int CommandToIndex(UINT nID) const;  // the first slot with the id, -1 when none
  // The slot's id, style and glyph (a separator's width); nothing for an index out of range.
  void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
  // Changes the slot (a separator's width moves the slots after it); out of range, nothing.
  void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
  UINT GetButtonStyle(int nIndex) const;  // 0 for an index out of range
  // Style and state bits together (TBBS_*); the bar repaints only what changed.
  void SetButtonStyle(int nIndex, UINT nStyle);
  // The slot's rectangle in the bar's client coordinates; empty for an index out of range.
  void GetItemRect(int nIndex, LPRECT lpRect) const;

  // The size the bar needs for its slots (its height is that of a button with its margins).
  SIZE CalcFixedLayout() const;

  // Updates every button from pTarget's command-state handlers; a button whose command has no
  // handler is disabled when bDisableIfNoHndler. Each CCmdUI has m_pOther = this bar; Enable and
  // SetCheck change the button's TBBS_DISABLED, TBBS_CHECKED and TBBS_INDETERMINATE bits only.
  virtual void OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHndler);

 private:
  struct Slot;
  struct Impl;
  class Widget;  // draws the slots and turns the mouse into clicks and tooltip requests
  Impl* m_pImpl;
};
