// CButton: a push button, check box or radio button over a QAbstractButton, as dialogs get it
// from their templates. A click reaches the parent as WM_COMMAND (id, BN_CLICKED) through the
// window layer, for every button.
#pragma once

#include "platform/ui/kernel/Wnd.h"

class QAbstractButton;

inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;

class PV_UI_API CButton : public CWnd {
 public:
  // BST_UNCHECKED, BST_CHECKED, or BST_INDETERMINATE (check boxes only; others answer
  // unchecked). A push button is never checked.
  void SetCheck(int nCheck);
  int GetCheck() const;

 protected:
  QAbstractButton* GetButton() const;
};
