#include "plugin/MyComboBox.h"

#include "platform/ui/kernel/MessageMap.h"
#include "plugin/DiscussTrace_p.h"

BEGIN_MESSAGE_MAP(CMyComboBox, CComboBox)
ON_WM_RBUTTONUP()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CMyComboBox::~CMyComboBox() {
  DISCUSS_TRACE("CMyComboBox::~CMyComboBox");
}

void CMyComboBox::OnRButtonUp(UINT nFlags, CPoint point) {
  DISCUSS_TRACE("CMyComboBox::OnRButtonUp");
  CComboBox::OnRButtonUp(nFlags, point);
}

void CMyComboBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  CComboBox::OnKeyDown(nChar, nRepCnt, nFlags);
}
