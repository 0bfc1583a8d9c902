// Splitter bars: a thin control of a dialog that the user drags to share space between the
// controls on its two sides. CySplitterWnd is a horizontal bar dragged up and down, CxSplitterWnd
// its twin dragged left and right.
//
// A bar takes over an existing static control of its parent, shows its own cursor, runs a modal
// drag loop with an inverted drag rectangle while the left button is held, keeps at least a
// minimum size on each side, then moves itself and its attached controls (panes) and tells its
// parent how far it moved: message 2024 with the signed distance and the bar's control id, sent
// after everything has moved.
#pragma once

#include "platform/ui/kernel/Wnd.h"

#include <cstdint>
#include <memory>
#include <vector>

// Sent by a bar to its parent after a drag moved it: wParam the signed distance in pixels
// (downwards or to the right), lParam the bar's control id.
inline constexpr UINT WM_SPLITTER_MOVED = WM_USER + 1000;
static_assert(WM_SPLITTER_MOVED == 2024);

// What the two bars share; the axis is the only difference. Leading means above (or left of)
// the bar, trailing below (or right of) it.
class CSplitterBar : public CWnd {
 public:
  // The names each bar's traces give its operations.
  struct TraceNames {
    const char* szBind;
    const char* szUnbind;
    const char* szDetachAllPanes;
    const char* szRecalcLayout;
    const char* szGetMouseClipRect;
    const char* szOnSetCursor;
    const char* szOnLButtonDown;
  };

  ~CSplitterBar() override;

  // Takes over the parent's child nID as the bar (its messages reach the bar's handlers) and
  // lets the static control receive mouse input. Always reports success; without such a child
  // the bar simply stays unbound.
  BOOL BindWithControl(CWnd* pParent, UINT nID, HCURSOR hCursor);
  // Forgets the panes and gives the control back.
  void Unbind();
  BOOL DetachAllPanes();

  // Moves the panes so they end one pixel before the bar and start one pixel after it.
  void RecalcLayout();
  // The cursor confinement rectangle (screen coordinates, right and bottom exclusive) for a drag
  // pressed at point (the bar's client coordinates); false when the bar has no room to move.
  BOOL GetMouseClipRect(LPRECT lpRect, CPoint point);

 protected:
  enum class Axis { Vertical, Horizontal };  // the direction the bar is dragged in
  CSplitterBar(Axis axis, const TraceNames& names);

  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnLButtonDown(UINT nFlags, CPoint point);

  // Pane control ids and minimum sizes on either side of the bar.
  std::vector<int32_t> m_arrLeading;
  std::vector<int32_t> m_arrTrailing;
  int32_t m_nMinLeading = 10;
  int32_t m_nMinTrailing = 10;

 private:
  // The coordinate along the drag axis, and a rectangle's two edges on it.
  int Along(POINT pt) const;
  LONG& Lead(RECT& rc) const;
  LONG& Trail(RECT& rc) const;
  void OffsetAlong(CRect& rc, int nDelta) const;
  // The pane nID, with its window rectangle in parent client coordinates; null when it is missing.
  CWnd* GetPane(int32_t nID, CRect* pRect) const;
  // The position of a drag message along the axis, in the bar's client coordinates.
  int DragPosition(const MSG& msg) const;

  const Axis m_axis;
  const TraceNames& m_names;
  CWnd* m_pParent = nullptr;
  HCURSOR m_hCursor = nullptr;
  // Set to false when the bar is destroyed: a window that a message dispatched inside the drag
  // loop closes may take its bar with it.
  std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);

  DECLARE_MESSAGE_MAP()
};

class CySplitterWnd : public CSplitterBar {
 public:
  CySplitterWnd();
  void SetMinHeight(int nMinAbove, int nMinBelow);
  // Control ids of the parent's children above and below the bar; the owner fills them.
  std::vector<int32_t>& m_arrAbove = m_arrLeading;
  std::vector<int32_t>& m_arrBelow = m_arrTrailing;
};

class CxSplitterWnd : public CSplitterBar {
 public:
  CxSplitterWnd();
  void SetMinWidth(int nMinLeft, int nMinRight);
  std::vector<int32_t>& m_arrLeft = m_arrLeading;
  std::vector<int32_t>& m_arrRight = m_arrTrailing;
};
