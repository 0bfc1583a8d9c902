// CListBox: a list box over a QListWidget, as dialogs get it from their templates.
//
// Rows from 0, texts in UTF-8, LB_ERR for a bad index. An owner-drawn list box (style
// LBS_OWNERDRAWVARIABLE or LBS_OWNERDRAWFIXED) draws nothing itself: each row is measured once,
// when it is added (WM_MEASUREITEM to the owner; a fixed list measures its first row only), and
// drawn through WM_DRAWITEM to the owner with a CDC over the row's painter, the row's rectangle
// in the list's client coordinates and ODS_SELECTED / ODS_FOCUS. The owner's default handling
// gives both back to the list box object (OnChildNotify), whose virtual MeasureItem and DrawItem
// a derived class overrides.
//
// Notifications to the parent as WM_COMMAND (id, code): LBN_SELCHANGE when the user changes the
// selection (mouse or keys; never for SetCurSel), LBN_DBLCLK on a double click.
#pragma once

#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/kernel/Wnd.h"

#include <string>

class QListWidget;
class QWidget;

inline constexpr int LB_ERR = -1;

inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;

inline constexpr UINT LBN_SELCHANGE = 1;
inline constexpr UINT LBN_DBLCLK = 2;

class PV_UI_API CListBox : public CWnd {
 public:
  // The widget the layer makes for a list box: a QListWidget that notifies and owner-draws.
  static QWidget* CreateControlWidget(QWidget* pParent);

  // A list box child of pParentWnd with id nID at rect; dwStyle may carry the owner-draw bits.
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int AddString(const char* lpszItem);                 // the new index
  int InsertString(int nIndex, const char* lpszItem);  // -1: at the end; LB_ERR past the end
  int DeleteString(UINT nIndex);                       // the count left, LB_ERR for a bad index
  void ResetContent();
  int GetCount() const;

  int GetCurSel() const;       // LB_ERR when nothing is selected
  int SetCurSel(int nSelect);  // -1 clears the selection (and gives LB_ERR, as a bad index)
  int GetText(int nIndex, std::string& rString) const;  // length in bytes, or LB_ERR
  int GetTextLen(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);
  DWORD_PTR GetItemData(int nIndex) const;  // LB_ERR (as DWORD_PTR) for a bad index

  int GetItemHeight(int nIndex) const;  // the row's height in pixels, LB_ERR for a bad index
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  int GetItemRect(int nIndex, LPRECT lpRect) const;  // client coordinates; LB_ERR for a bad index
  int GetTopIndex() const;
  // The row nearest to pt (client coordinates); bOutside says pt is not on that row. LB_ERR for
  // an empty list.
  int ItemFromPoint(CPoint pt, BOOL& bOutside) const;

  // Owner drawing: called with the records the owner passed back. The base draws nothing and
  // leaves the measured height as it is.
  virtual void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct);
  virtual void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct);

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  QListWidget* GetListWidget() const;

 private:
  void MeasureRow(int nIndex);
};
