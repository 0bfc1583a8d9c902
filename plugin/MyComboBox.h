// CMyComboBox: the class of the discussion window's member combo box. It behaves as the
// platform's combo box; right clicks and keys take their default course, traced.
#pragma once

#include "platform/ui/controls/ComboBox.h"

class CMyComboBox : public CComboBox {
 public:
  CMyComboBox() = default;
  ~CMyComboBox() override;

 protected:
  void OnRButtonUp(UINT nFlags, CPoint point);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

  DECLARE_MESSAGE_MAP()
};
