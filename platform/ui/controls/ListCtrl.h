// CListCtrl: the list view (the member panel's list), over a QTreeWidget.
//
// Items are rows from 0; each has a text per column (column 0 is the item's own text), an image
// index into the view's image list, an item data value and a selection state. The view follows
// the list-view type bits of its style (LVS_TYPEMASK; a template gives them in its "windowStyle"
// property, ModifyStyle changes them and the view follows at once):
//   LVS_REPORT            rows with one column per InsertColumn and a header over them
//   LVS_ICON              rows of the normal (large) image list's pictures with the item text
//   LVS_SMALLICON, LVS_LIST   rows of the small image list's pictures with the item text
// Icon views show items in rows, not a grid: the panel is one column wide.
//
// Notifications go to the parent as WM_NOTIFY with an NMITEMACTIVATE record (iItem -1 when the
// pointer is over no item; ptAction in the control's client coordinates):
//   NM_CLICK   left button released     NM_RCLICK  right button released (the item under the
//   NM_DBLCLK  left double click                   pointer is selected first)
#pragma once

#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/kernel/Wnd.h"

#include <string>

class CImageList;
class QTreeWidget;
class QWidget;

inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;

// Extended styles: kept and answered; the view draws neither grid lines nor flat scroll bars.
inline constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
inline constexpr DWORD LVS_EX_FLATSB = 0x00000100;

inline constexpr DWORD LVS_SINGLESEL = 0x0004;

inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;

inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;

inline constexpr int LVNI_ALL = 0x0000;
inline constexpr int LVNI_FOCUSED = 0x0001;
inline constexpr int LVNI_SELECTED = 0x0002;

inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;

inline constexpr UINT LVKF_ALT = 0x0001;
inline constexpr UINT LVKF_CONTROL = 0x0002;
inline constexpr UINT LVKF_SHIFT = 0x0004;

// One item or sub-item, for GetItem / SetItem / InsertItem: mask says which fields count.
struct LVITEM {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  char* pszText;  // UTF-8; GetItem fills cchTextMax bytes at most, zero-ended
  int cchTextMax;
  int iImage;
  LPARAM lParam;  // the item data
};

// The record of NM_CLICK, NM_DBLCLK and NM_RCLICK.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;   // the item's data, 0 without an item
  UINT uKeyFlags;  // LVKF_*
};

// Sorting: lParam1 and lParam2 are two items' data. A result above 0 puts the first after the
// second; 0 or below keeps their order (so a comparison that only answers 1 or 0 sorts too).
using PFNLVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

// A place in the sequence of selected items (GetFirstSelectedItemPosition); null at the end.
struct ListPosition;
using POSITION = ListPosition*;

class PV_UI_API CListCtrl : public CWnd {
 public:
  // The widget the layer makes for a list view: a QTreeWidget that sends the notifications above.
  static QWidget* CreateControlWidget(QWidget* pParent);

  // A list view child of pParentWnd with id nID at rect; dwStyle carries the LVS_ type bits.
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // ---- view
  // Shows again the view that the style names (see above), with the current image lists.
  void ApplyViewStyle();
  DWORD SetExtendedStyle(DWORD dwNewStyle);  // the previous extended style
  DWORD GetExtendedStyle() const;
  // The list the view takes its pictures from (LVSIL_NORMAL or LVSIL_SMALL); not owned. The
  // previous list of that kind, null when none or for another kind.
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  CImageList* GetImageList(int nImageListType) const;

  // ---- columns (report view)
  // A column before nCol (past the end: appended); its index, -1 on failure.
  int InsertColumn(int nCol, const char* lpszColumnHeading, int nFormat = LVCFMT_LEFT,
                   int nWidth = -1);
  int GetColumnCount() const;

  // ---- items
  // An item before nItem (past the end: appended); its index, -1 for a negative index.
  int InsertItem(int nItem, const char* lpszItem);
  int InsertItem(int nItem, const char* lpszItem, int nImage);
  int InsertItem(const LVITEM* pItem);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  int GetItemCount() const;

  BOOL SetItemText(int nItem, int nSubItem, const char* lpszText);
  std::string GetItemText(int nItem, int nSubItem) const;  // empty for a bad item
  // Into a buffer of nLen bytes, cut at a character boundary; the bytes written.
  int GetItemText(int nItem, int nSubItem, char* lpszText, int nLen) const;
  BOOL SetItemData(int nItem, DWORD_PTR dwData);
  DWORD_PTR GetItemData(int nItem) const;  // 0 for a bad item
  BOOL SetItem(const LVITEM* pItem);
  BOOL GetItem(LVITEM* pItem) const;
  int GetItemImage(int nItem) const;  // -1 for a bad item

  // ---- selection
  BOOL SetItemState(int nItem, UINT nState, UINT nMask);
  UINT GetItemState(int nItem, UINT nMask) const;
  UINT GetSelectedCount() const;
  // The next item after nItem (-1: from the top) with the LVNI_ flags, -1 when none.
  int GetNextItem(int nItem, int nFlags) const;
  POSITION GetFirstSelectedItemPosition() const;
  int GetNextSelectedItem(POSITION& rPos) const;  // the item at rPos; rPos moves on

  // The item at pt (client coordinates of the control), -1 when none.
  int HitTest(POINT pt) const;

  // Reorders the items by pfnCompare over their data (see PFNLVCOMPARE). Stable; any answers of
  // the comparison are safe.
  BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);

 protected:
  QTreeWidget* GetTreeWidget() const;
};
