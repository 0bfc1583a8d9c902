// CAnchorLayout: keeps the child controls of a resizable window at fixed distances from chosen
// edges of that window. The window registers each control with the edges it sticks to; on every
// size change it asks the layout to move and stretch them.
//
// Distances are measured once, at registration, between outer rectangles (frame and caption
// included) in screen coordinates, so a window that registers after its first sizing keeps the
// gaps it was laid out with.
#pragma once

#include "platform/ui/kernel/UiTypes.h"

#include <cstdint>
#include <vector>

class CWnd;

inline constexpr int32_t ANCHOR_LEFT = 1;
inline constexpr int32_t ANCHOR_TOP = 2;
inline constexpr int32_t ANCHOR_RIGHT = 4;
inline constexpr int32_t ANCHOR_BOTTOM = 8;

// One registration: eight 32-bit fields, in this order.
struct ANCHOR_RECORD {
  int32_t nID;       // child control identifier within the window
  int32_t nAnchors;  // ANCHOR_* bits
  int32_t nLeft;     // control's left edge minus the window's left edge
  int32_t nTop;      // control's top edge minus the window's top edge
  int32_t nRight;    // window's right edge minus the control's right edge
  int32_t nBottom;   // window's bottom edge minus the control's bottom edge
  int32_t nWidth;
  int32_t nHeight;
};
static_assert(sizeof(ANCHOR_RECORD) == 32);

class CAnchorLayout {
 public:
  CAnchorLayout() = default;
  CAnchorLayout(const CAnchorLayout&) = delete;
  CAnchorLayout& operator=(const CAnchorLayout&) = delete;

  // Remembers the window to lay out (not owned). Always true.
  BOOL AttachWindow(CWnd* pWnd);
  void ClearControls();
  // Records the window's child nID with its anchors; false (and nothing recorded) when there is
  // no window or the window has no child with that id.
  BOOL AddControl(int nID, int nAnchors);
  // Moves and stretches every registered control that still exists, in registration order, so a
  // later record for the same control overrides an earlier one. Does nothing without a window.
  void Reposition();

  const std::vector<ANCHOR_RECORD>& GetControls() const { return m_arrControls; }

 private:
  CWnd* m_pWnd = nullptr;
  std::vector<ANCHOR_RECORD> m_arrControls;
};
