// Dialog templates: the host's RT_DIALOG resources turned into the widgets of a dialog window.
//
// A template is a Qt Designer form (.ui XML). Its top-level widget stands for the dialog's client
// area: its size becomes the client size and its windowTitle the caption. Each direct child of it
// becomes a child of the dialog window at the geometry the form gives it; positions are absolute,
// because the system lays its dialogs out itself (a form that has a top-level layout anyway gets
// it applied once, at the form's size, and then dropped). A widget's int property "controlId"
// (written with stdset="0") is its control id; widgets without one are decoration. An int
// property "windowStyle" (stdset="0") gives a control its style bits where the system reads them
// (SS_NOTIFY, the list-view type bits, LBS_OWNERDRAWVARIABLE); on the form's own widget it is the
// dialog window's style (WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX).
//
// Widget classes a template uses for the system's controls, and the class that binds to each:
//   push button, check box, radio button   QPushButton, QCheckBox, QRadioButton    CButton
//   static text or picture, frame           QLabel (a frame or group: QFrame, QGroupBox) CStatic
//   single-line edit                        QLineEdit                                CEdit
//   rich edit                               QTextEdit                                the rich edit
//   combo box (drop-down, editable or not)  QComboBox                                CComboBox
//   list box                                QListWidget                              CListBox
//   list view (report and icon views)       QTreeWidget                              CListCtrl
// Any other class of Qt Widgets is accepted as it stands. A class Qt does not know fails the
// whole template, as do empty, oversized or malformed bytes: the dialog is not made, rather than
// made without a control the code relies on.
#pragma once

#include "platform/ui/kernel/UiTypes.h"

#include <string>

class QWidget;

// Templates beyond these are refused: a dialog form is a few kilobytes with a few dozen widgets
// nested two or three deep, and Qt's form reader takes time that grows fast with nesting.
inline constexpr UINT kMaxDialogTemplateBytes = 1u << 20;
inline constexpr int kMaxDialogTemplateWidgets = 1024;
inline constexpr int kMaxDialogTemplateDepth = 16;
// Elements of any kind (layouts within layouts have no widget between them): Qt's form reader
// descends into each, and a deep enough form would exhaust its stack.
inline constexpr int kMaxDialogTemplateElementDepth = 64;

// Builds the form in pData/nSize into pDialog: its children, client size and caption. On failure
// pDialog is left without new children, pError (if given) says why, and the result is false.
PV_UI_API bool BuildDialogFromTemplate(const BYTE* pData, UINT nSize, QWidget* pDialog,
                                       std::string* pError = nullptr);

// The same for template nID of the resource module (AfxGetResourceHandle). No module or no such
// template: false with the reason.
PV_UI_API bool BuildDialogFromResource(UINT nIDTemplate, QWidget* pDialog,
                                       std::string* pError = nullptr);

// A library's own widget for a class that templates name (the rich edit control's for
// "QTextEdit"): the loader makes it instead of Qt's. A later registration for the same class
// replaces the earlier one; a null factory removes it. Call on the user-interface thread.
using ControlWidgetFactory = QWidget* (*)(QWidget* pParent);
PV_UI_API void RegisterControlWidgetClass(const char* szClassName, ControlWidgetFactory pFactory);
// The factory registered for the class, or null.
PV_UI_API ControlWidgetFactory FindControlWidgetClass(const char* szClassName);
