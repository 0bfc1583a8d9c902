// CComboBox: a combo box over a QComboBox, as dialogs get it from their templates or as code
// creates it (Create).
//
// Indexes are rows of the list from 0; texts are UTF-8. Results follow the system's combo box:
// CB_ERR for an index out of range, a missing item or a box that is not a combo box.
//
// Notifications go to the parent as WM_COMMAND (id, code) with the box's handle:
//   CBN_DROPDOWN   before the list drops down (a handler may still fill it)
//   CBN_CLOSEUP    after the list closed; when the user closed it by picking an item, after
//                  CBN_SELENDOK, so that the box's selection and text are the pick; when it
//                  closed otherwise (Escape, a click elsewhere) once control is back in the
//                  event loop; at once for ShowDropDown(FALSE)
//   CBN_SELCHANGE  the user chose an item (mouse or keys); never for SetCurSel
//   CBN_SELENDOK   right after CBN_SELCHANGE: the choice is to be processed
//   CBN_EDITCHANGE the user changed the text of the edit field
//   CBN_SETFOCUS, CBN_KILLFOCUS  the box gained or lost the keyboard focus
// These come from the widget the layer makes for a template's QComboBox (or Create); a
// QComboBox made elsewhere works with every operation but does not notify drop-down and focus.
// As the system's, typing in the edit field clears the list's selection (the text stays), and
// neither leaving the field nor Enter selects an item whose text the field holds.
//
// Owner-drawn boxes (CBS_OWNERDRAWFIXED / CBS_OWNERDRAWVARIABLE) have the rows of their list
// measured and drawn as a list box's are (see ListBox.h), through the owner to MeasureItem and
// DrawItem; the edit field shows the text. A sorted box (CBS_SORT) places each AddString by
// CompareItem, the new item taking part with its index. Items with data other than 0 pass
// through DeleteItem when DeleteString, ResetContent or the window's destruction removes them.
#pragma once

#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/kernel/Wnd.h"

#include <span>
#include <string>
#include <string_view>

class CFont;
class QComboBox;
class QWidget;

inline constexpr int CB_ERR = -1;

// Combo box styles (Create, or a template's "windowStyle"; a template's box has an edit field
// when its "editable" property says so, whatever its type bits).
inline constexpr DWORD CBS_DROPDOWN = 0x0002;      // an edit field with a list
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;  // a list only: the text is the selection
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
// The edit field scrolls to take more text than it shows. Qt's edit fields always do, and a box
// without the style is not held to what its field shows: the fonts here are wider than those the
// system's box widths were made for. GetStyle reports it.
inline constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
// Window styles a box made by Create takes (Messages.h): WS_VSCROLL gives its list a vertical
// scroll bar when the list is longer than it shows (without it, none); WS_TABSTOP marks it as a
// tab stop for a parent that moves the focus among its children (GetStyle reports it; Qt's tab
// order stays).

// Two items of a sorted box to order (CompareItem).
struct COMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  DWORD_PTR itemData1;
  UINT itemID2;
  DWORD_PTR itemData2;
  DWORD dwLocaleId;
};

// An item on its way out (DeleteItem): its index and data while they are still there.
struct DELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  DWORD_PTR itemData;
};

// One item of InsertItems: its text (UTF-8) and its data.
struct ComboItem {
  std::string_view text;
  DWORD_PTR data = 0;
};

class PV_UI_API CComboBox : public CWnd {
 public:
  // The widget the layer makes for a combo box: a QComboBox that sends the notifications above.
  static QWidget* CreateControlWidget(QWidget* pParent);
  // Finishes such a widget once its properties are set (a template's "editable" among them): its
  // edit field completes nothing from the list and adds no item on Enter, as the system's.
  static void AdoptControlWidget(QWidget* pBox);

  // A combo box child of pParentWnd with id nID at rect's top left corner and rect's width. As
  // the system's, the rectangle's height is that of the box with its list dropped down: the
  // window itself is as high as its selection field (for the font it has) and the list as long
  // as its rows make it, up to ten. The box hears WM_CREATE once it has its window; -1 from the
  // handler destroys the window and fails.
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // The font of the box, its edit field and its list (null: the application's). The window's
  // height follows the font's selection field. Qt repaints a widget whose font changes whatever
  // bRedraw says.
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);

  // ---- the list
  int AddString(const char* lpszString);  // at the end; the new index
  // Before nIndex (-1: at the end); the new index, CB_ERR past the end.
  int InsertString(int nIndex, const char* lpszString);
  // Items with their data before nIndex (-1: at the end), in the order given whatever CBS_SORT
  // says, as one change of the list: a long list filled at once costs one insertion, not one per
  // row. The rows are measured as InsertString's are, their data already attached. The index of
  // the first, CB_ERR past the end.
  int InsertItems(int nIndex, std::span<const ComboItem> items);
  int DeleteString(UINT nIndex);  // the count left, CB_ERR for a bad index
  void ResetContent();
  int GetCount() const;

  // ---- the selection
  int GetCurSel() const;  // CB_ERR when nothing is selected
  // Selects nSelect and shows its text (from its beginning, as text the program puts into the
  // edit field does); -1 or an index out of range clears the selection and the edit field and
  // gives CB_ERR.
  int SetCurSel(int nSelect);

  // ---- item texts and data
  int GetLBTextLen(int nIndex) const;  // in bytes, CB_ERR for a bad index
  // The text of item nIndex into rString; its length in bytes or CB_ERR (rString emptied).
  int GetLBText(int nIndex, std::string& rString) const;
  // The same into a buffer of nMaxCount bytes, cut at a character boundary and zero-ended.
  int GetLBText(int nIndex, char* lpszText, int nMaxCount) const;
  // The first item after nStartAfter (-1: from the top) whose text begins with (FindString) or
  // equals (FindStringExact) lpszString, ignoring case; the search wraps round to the top and
  // ends where it began. CB_ERR when none.
  int FindString(int nStartAfter, const char* lpszString) const;
  int FindStringExact(int nStartAfter, const char* lpszString) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);  // CB_ERR for a bad index
  DWORD_PTR GetItemData(int nIndex) const;            // CB_ERR (as DWORD_PTR) for a bad index

  // ---- heights in pixels. nIndex -1 is the selection field: setting it makes the window as
  // much higher or lower as the field. For an owner-drawn box's rows: with fixed owner drawing
  // the height of every row, those added later included, whatever row nIndex names; with
  // variable owner drawing that row's. Rows Qt draws keep the heights Qt gives them (SetItemHeight
  // answers CB_ERR). CB_ERR for a row out of range or a height outside 1 to 32767.
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  int GetItemHeight(int nIndex) const;

  // ---- the edit field (boxes with CBS_DROPDOWN; the others answer CB_ERR / FALSE)
  BOOL LimitText(int nMaxChars);  // 0: no limit beyond the widget's own
  // The selection of the edit field: start in the low word, end in the high word.
  DWORD GetEditSel() const;
  // Selects from nStartChar to nEndChar; a start of -1 removes the selection, an end of -1
  // selects to the end of the text.
  BOOL SetEditSel(int nStartChar, int nEndChar);

  // ---- the drop-down list
  void ShowDropDown(BOOL bShowIt = TRUE);
  BOOL GetDroppedState() const;
  // The least width of the list's rows when it drops down (0: as wide as the box); the list
  // window adds its frame and scroll bar, whose widths are the style's. CB_ERR for a box the
  // layer did not make or a width above 32767; otherwise the width.
  int SetDroppedWidth(UINT nWidth);
  int GetDroppedWidth() const;

  // ---- the keyboard focus: in the box's window, in a window inside it (its edit field) or in
  // its dropped list
  BOOL HasFocus() const;

  // ---- owner drawing, sorting and deletion (see above); the bases draw nothing, order by text
  // ignoring case (<0, 0, >0) and free nothing
  virtual void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct);
  virtual void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct);
  virtual int CompareItem(COMPAREITEMSTRUCT* lpCompareItemStruct);
  virtual void DeleteItem(DELETEITEMSTRUCT* lpDeleteItemStruct);

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  QComboBox* GetComboBox() const;

 private:
  int FindItem(int nStartAfter, const char* lpszString, bool bExact) const;
  int SortedPlaceOfLast();
  void ReleaseItem(int nIndex);
  void MeasureNewRow(int nIndex);
};
