// CEdit: a single-line edit field over a QLineEdit, as dialogs get it from their templates.
//
// Positions count characters as the widget does (UTF-16 units). The parent hears WM_COMMAND
// (id, EN_CHANGE) after every change of the text, the user's and the program's.
#pragma once

#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/kernel/Wnd.h"

class QLineEdit;
class QWidget;

inline constexpr UINT EN_CHANGE = 0x0300;

// The selection rules of every edit field, a combo box's included: select nStartChar to nEndChar
// in either order (-1 or past the end: to the end; a start of -1 removes the selection), and read
// it back (the caret twice when nothing is selected).
PV_UI_API void SetLineEditSelection(QLineEdit* pEdit, int nStartChar, int nEndChar);
PV_UI_API void GetLineEditSelection(const QLineEdit* pEdit, int& nStartChar, int& nEndChar);

class PV_UI_API CEdit : public CWnd {
 public:
  // The widget the layer makes for an edit field: a QLineEdit that sends EN_CHANGE.
  static QWidget* CreateControlWidget(QWidget* pParent);

  void LimitText(int nChars = 0);  // 0: the widget's own limit
  int GetLimitText() const;
  // Selects from nStartChar to nEndChar (-1: to the end); a start of -1 removes the selection.
  void SetSel(int nStartChar, int nEndChar);
  void GetSel(int& nStartChar, int& nEndChar) const;
  void ReplaceSel(const char* lpszNewText);  // UTF-8; at the caret when nothing is selected
  BOOL SetReadOnly(BOOL bReadOnly = TRUE);

 protected:
  QLineEdit* GetLineEdit() const;
};
