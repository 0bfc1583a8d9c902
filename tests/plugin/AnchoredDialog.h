// A dialog from a template of the resource module that lays its controls out from its size
// handler, as the discussion window does: default processing first, then the anchor layout.
#pragma once

#include "anchorlayout/AnchorLayout.h"
#include "platform/ui/dialogs/Dialog.h"

namespace pvtest {

class CAnchoredDialog : public CDialog {
 public:
  explicit CAnchoredDialog(UINT nIDTemplate) : CDialog(nIDTemplate) {}
  CAnchorLayout m_layout;
  bool m_bAnchored = false;  // set once the controls are registered

 protected:
  void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

}  // namespace pvtest
