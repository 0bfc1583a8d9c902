// The discussion window's controls with the edges they follow, in the order the window registers
// them (control 1131 twice: its second entry wins). Shared by the template test and the preview.
#pragma once

#include "anchorlayout/AnchorLayout.h"

#include <array>

namespace pvtest {

struct AnchoredControl {
  int nID;
  int nAnchors;
};

inline constexpr std::array<AnchoredControl, 13> kDiscussWindowAnchors{{
    {1, ANCHOR_RIGHT | ANCHOR_BOTTOM},
    {2, ANCHOR_RIGHT | ANCHOR_BOTTOM},
    {1003, ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM},
    {1002, ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_BOTTOM},
    {1184, ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_BOTTOM},
    {1020, ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_BOTTOM},
    {1004, ANCHOR_LEFT | ANCHOR_BOTTOM},
    {1120, ANCHOR_LEFT | ANCHOR_BOTTOM},
    {1127, ANCHOR_LEFT | ANCHOR_BOTTOM},
    {1131, ANCHOR_TOP | ANCHOR_RIGHT},
    {1062, ANCHOR_TOP | ANCHOR_RIGHT},
    {1060, ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM},
    {1131, ANCHOR_RIGHT | ANCHOR_BOTTOM},
}};

// Registers every control of the table; false when one is missing from the window.
inline bool RegisterDiscussWindowAnchors(CAnchorLayout& layout, CWnd* pWnd) {
  layout.AttachWindow(pWnd);
  layout.ClearControls();
  bool bAll = true;
  for (const AnchoredControl& control : kDiscussWindowAnchors) {
    bAll = layout.AddControl(control.nID, control.nAnchors) && bAll;
  }
  return bAll;
}

}  // namespace pvtest
