// What the control classes share: how a control tells its parent what the user did, and how a
// control made in code gets its window.
//
// Notifications are WM_COMMAND with the control id and a code (combo box, list box, static and
// edit notifications) or WM_NOTIFY with a header-led record (list views). The parent asks the
// control first (reflection) before its own handlers, as for every control message.
#pragma once

#include "platform/ui/kernel/UiTypes.h"

#include <cstdint>

class CWnd;
class QWidget;

namespace pvui {
// The widget properties that carry a window's control id and its style bits: a template's widgets
// come with them, and the layer keeps them there for the windows it makes.
inline constexpr char kControlIdProperty[] = "controlId";
inline constexpr char kWindowStyleProperty[] = "windowStyle";
}  // namespace pvui

// The value an application attaches to an item of a list control (combo box, list box, list view).
using DWORD_PTR = std::uintptr_t;

// Sends WM_COMMAND (id, nCode) with the control's handle to the control's parent. Nothing when the
// control has no parent.
PV_UI_API void SendControlCommand(QWidget* pControl, UINT nCode);

// Fills the header of a notification record (sender, id, code) and sends WM_NOTIFY to the
// control's parent. The result is the parent's answer, 0 without a parent.
PV_UI_API LRESULT SendControlNotify(QWidget* pControl, NMHDR* pHeader, UINT nCode);

// Makes pWidget, a control widget just made as a child of pParentWnd's widget, the window of
// pControl: id nID, placed at rect, shown when dwStyle has WS_VISIBLE. On failure the widget is
// deleted. For the controls' Create.
PV_UI_API BOOL AttachNewControl(CWnd* pControl, QWidget* pWidget, const RECT& rect, UINT nID,
                                DWORD dwStyle);

// Places a child widget at a caller's rectangle (right and bottom exclusive). An inverted
// rectangle gives an empty widget; a size is worked out without overflow and ends where Qt's
// coordinates and widget sizes end.
PV_UI_API void PlaceWidget(QWidget* pWidget, const RECT& rect);

// The control id a widget carries (its "controlId" property), 0 without one.
PV_UI_API int ControlIdOf(const QWidget* pControl);
