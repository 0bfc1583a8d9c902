#include "tests/plugin/AnchoredDialog.h"

#include "platform/ui/kernel/MessageMap.h"

namespace pvtest {

BEGIN_MESSAGE_MAP(CAnchoredDialog, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

void CAnchoredDialog::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // Sizes arriving before m_bAnchored is set skip the layout.
  if (m_bAnchored) m_layout.Reposition();
}

}  // namespace pvtest
