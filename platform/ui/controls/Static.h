// CStatic: a static text or picture over a QLabel, as dialogs get it from their templates.
//
// A static with SS_NOTIFY tells its parent of clicks: WM_COMMAND (id, STN_CLICKED) when the left
// button is released over it, STN_DBLCLK on a double click. A window that takes the static over
// and handles the mouse itself (without default processing) gets no such notifications.
#pragma once

#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/kernel/Wnd.h"

class QLabel;
class QWidget;

inline constexpr UINT STN_CLICKED = 0;
inline constexpr UINT STN_DBLCLK = 1;

class PV_UI_API CStatic : public CWnd {
 public:
  // The widget the layer makes for a static: a QLabel that notifies when SS_NOTIFY is set.
  static QWidget* CreateControlWidget(QWidget* pParent);

  // A static child of pParentWnd with id nID at rect and the text (UTF-8).
  BOOL Create(const char* lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // Shows the icon (a QIcon*) instead of the text, at the control's size; null removes it. The
  // previous icon; the caller keeps owning both.
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const;

 protected:
  QLabel* GetLabel() const;
};
