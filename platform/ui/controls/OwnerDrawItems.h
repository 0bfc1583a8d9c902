// Owner-drawn rows of list boxes and combo boxes: the owner measures each row once, when it is
// added, and draws it through WM_DRAWITEM with a CDC over the row's painter. The owner's default
// handling hands both to the control object (OnChildNotify), as for every owner-drawn control.
// Internal to the window layer.
#pragma once

#include "platform/ui/kernel/Wnd.h"

class QAbstractItemModel;
class QAbstractItemView;
class QWidget;

namespace pvui {

// Style bits that make a list box or combo box owner-drawn (the same for both).
inline constexpr DWORD kOwnerDrawFixed = 0x0010;
inline constexpr DWORD kOwnerDrawVariable = 0x0020;

// Where the rows keep what the control attached to them and their measured height.
inline constexpr int kItemDataRole = 0x0100;        // Qt::UserRole
inline constexpr int kItemHeightRole = 0x0100 + 1;  // Qt::UserRole + 1

bool IsOwnerDrawn(QWidget* pControl);

// Makes pView's rows owner-drawn while pControl's style says so (nCtlType: ODT_LISTBOX or
// ODT_COMBOBOX); without the style they draw as Qt draws them.
void InstallOwnerDrawDelegate(QAbstractItemView* pView, QWidget* pControl, UINT nCtlType);

// Row nRow of pModel was just added to owner-drawn control pControl: the owner measures it (a
// fixed-height control only its first row) and the row keeps the height.
void MeasureOwnerDrawnRow(CWnd* pControl, QAbstractItemModel* pModel, int nRow, UINT nCtlType,
                          int nWidth, int nDefaultHeight);

// The control's side of owner drawing: a WM_DRAWITEM or WM_MEASUREITEM the owner passed back goes
// to the control's DrawItem or MeasureItem. False for every other message.
template <class TControl>
bool HandOwnerDrawToControl(TControl* pControl, UINT message, LPARAM lParam, LRESULT* pResult) {
  if (lParam == 0) return false;
  if (message == WM_DRAWITEM)
    pControl->DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
  else if (message == WM_MEASUREITEM)
    pControl->MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
  else
    return false;
  if (pResult) *pResult = TRUE;
  return true;
}

}  // namespace pvui
