// The anchor layout keeps controls at their registered distances from the edges they stick to.
#include "anchorlayout/AnchorLayout.h"

#include "platform/ui/kernel/Wnd.h"

#include <gtest/gtest.h>
#include <QWidget>

#include <memory>
#include <ostream>

namespace {

// Rectangles in the window's client coordinates, as x, y, width, height.
struct Box {
  int x, y, cx, cy;
  // Lets one EXPECT_EQ compare position and size together.
  bool operator==(const Box&) const = default;
};
// GoogleTest prints a Box through this operator when an expectation fails.
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x << ", " << b.y << ", " << b.cx << " x " << b.cy << ")";
}

// A 300 x 200 window whose child controls can be added by id.
class AnchorLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    m_pTop = std::make_unique<QWidget>();
    m_pTop->setGeometry(100, 100, 300, 200);
    m_wnd.Attach(m_pTop.get());
  }
  // The wrapper lets go of the widget while m_pTop still owns it.
  void TearDown() override { m_wnd.Detach(); }

  // Turns position and size into the edges that CRect takes. The returned pointer stays valid when
  // m_children grows, because the vector moves only the owning pointers, not the CWnd objects.
  CWnd* AddChild(int nID, const Box& b) {
    auto pChild = std::make_unique<CWnd>();
    EXPECT_TRUE(pChild->CreateChild(&m_wnd, nID, CRect(b.x, b.y, b.x + b.cx, b.y + b.cy)));
    m_children.push_back(std::move(pChild));
    return m_children.back().get();
  }
  // Grows (or shrinks) the window by dx, dy keeping its top-left corner.
  void Grow(int dx, int dy) {
    CRect rc;
    m_wnd.GetWindowRect(&rc);
    // SWP_NOMOVE makes the two zeros count for nothing. Resizing alone is not relied on to lay out
    // the controls: the tests call Reposition themselves.
    m_wnd.SetWindowPos(nullptr, 0, 0, rc.Width() + dx, rc.Height() + dy, SWP_NOMOVE | SWP_NOZORDER);
  }
  // Converting from screen to client coordinates takes the window's own place on the desktop out
  // of the result.
  Box BoxOf(CWnd* pChild) const {
    CRect rc;
    pChild->GetWindowRect(&rc);
    m_wnd.ScreenToClient(&rc);
    return Box{rc.left, rc.top, rc.Width(), rc.Height()};
  }

  // Members are destroyed in reverse order, so the layout and the children go before the window
  // wrapper and the widget.
  std::unique_ptr<QWidget> m_pTop;
  CWnd m_wnd;
  std::vector<std::unique_ptr<CWnd>> m_children;
  CAnchorLayout m_layout;
};

struct AnchorCase {
  const char* szName;
  int nAnchors;
  Box expected;  // the child (20, 30, 60 x 40) after the window grew by 100 x 50
};

class AnchorEdgesTest : public AnchorLayoutTest, public testing::WithParamInterface<AnchorCase> {};

// In the 300 x 200 window the child's right edge is 80 and its bottom 70, leaving gaps of 220 and
// 130. At 400 x 250 those gaps put the right edge at 180 and the bottom at 120. A far anchor alone
// moves the child, to x = 180 - 60 = 120 or y = 120 - 40 = 80; both anchors on an axis stretch it,
// to width 180 - 20 = 160 or height 120 - 30 = 90.
TEST_P(AnchorEdgesTest, ControlFollowsItsEdgesWhenTheWindowGrows) {
  CWnd* pChild = AddChild(1001, {20, 30, 60, 40});
  m_layout.AttachWindow(&m_wnd);
  ASSERT_TRUE(m_layout.AddControl(1001, GetParam().nAnchors));
  Grow(100, 50);
  m_layout.Reposition();
  EXPECT_EQ(BoxOf(pChild), GetParam().expected);
}

// The cases given as 13, 14 and 15 pin the numeric values of the anchor masks as well as the
// behaviour, since callers may pass plain numbers.
INSTANTIATE_TEST_SUITE_P(
    Anchors, AnchorEdgesTest,
    testing::Values(AnchorCase{"None", 0, {20, 30, 60, 40}},
                    AnchorCase{"LeftTop", ANCHOR_LEFT | ANCHOR_TOP, {20, 30, 60, 40}},
                    AnchorCase{"RightOnly", ANCHOR_RIGHT, {120, 30, 60, 40}},
                    AnchorCase{"BottomOnly", ANCHOR_BOTTOM, {20, 80, 60, 40}},
                    AnchorCase{"LeftRight", ANCHOR_LEFT | ANCHOR_RIGHT, {20, 30, 160, 40}},
                    AnchorCase{"TopBottom", ANCHOR_TOP | ANCHOR_BOTTOM, {20, 30, 60, 90}},
                    AnchorCase{"RightBottom", ANCHOR_RIGHT | ANCHOR_BOTTOM, {120, 80, 60, 40}},
                    AnchorCase{"LeftRightBottom", 13, {20, 80, 160, 40}},
                    AnchorCase{"TopRightBottom", 14, {120, 30, 60, 90}},
                    AnchorCase{"All", 15, {20, 30, 160, 90}}),
    [](const testing::TestParamInfo<AnchorCase>& info) { return info.param.szName; });

TEST_F(AnchorLayoutTest, RightAnchoredControlKeepsWidthAndGapWhenTheWindowShrinks) {
  CWnd* pChild = AddChild(7, {200, 10, 80, 20});  // 20 pixels from the right edge
  m_layout.AttachWindow(&m_wnd);
  ASSERT_TRUE(m_layout.AddControl(7, ANCHOR_RIGHT));
  Grow(-60, 0);
  m_layout.Reposition();
  // The window is now 240 wide, so the gap of 20 puts the right edge at 220 and the left edge at
  // 220 - 80 = 140.
  EXPECT_EQ(BoxOf(pChild), (Box{140, 10, 80, 20}));
}

// An axis without anchors keeps where the control is now, not where it was at registration;
// an anchored axis goes back to its recorded gap.
TEST_F(AnchorLayoutTest, UnanchoredAxisKeepsTheControlsCurrentPlace) {
  CWnd* pFree = AddChild(1, {20, 30, 60, 40});
  CWnd* pLeft = AddChild(2, {20, 100, 60, 40});
  m_layout.AttachWindow(&m_wnd);
  ASSERT_TRUE(m_layout.AddControl(1, 0));
  ASSERT_TRUE(m_layout.AddControl(2, ANCHOR_LEFT));
  // Both controls are moved and resized after registration, so that the recorded and the current
  // rectangles differ on both axes.
  pFree->MoveWindow(50, 60, 70, 30);
  pLeft->MoveWindow(90, 110, 30, 25);
  Grow(100, 50);
  m_layout.Reposition();
  EXPECT_EQ(BoxOf(pFree), (Box{50, 60, 70, 30}));
  // The left anchor restores the recorded x and width, 20 and 60, while the unanchored vertical
  // axis keeps the current 110 and 25.
  EXPECT_EQ(BoxOf(pLeft), (Box{20, 110, 60, 25}));
}

TEST_F(AnchorLayoutTest, LaterRecordForTheSameControlWins) {
  CWnd* pChild = AddChild(1131, {200, 10, 60, 20});
  m_layout.AttachWindow(&m_wnd);
  ASSERT_TRUE(m_layout.AddControl(1131, ANCHOR_TOP | ANCHOR_RIGHT));
  ASSERT_TRUE(m_layout.AddControl(1131, ANCHOR_RIGHT | ANCHOR_BOTTOM));
  Grow(100, 50);
  m_layout.Reposition();
  // The gaps are 40 on the right and 170 at the bottom, so at 400 x 250 the edges land at 360 and
  // 80, giving x = 300 and y = 60. The first record alone would have left y at 10.
  EXPECT_EQ(BoxOf(pChild), (Box{300, 60, 60, 20}));
}

TEST_F(AnchorLayoutTest, MissingControlIsRefusedAndNotRecorded) {
  AddChild(5, {0, 0, 10, 10});
  m_layout.AttachWindow(&m_wnd);
  EXPECT_FALSE(m_layout.AddControl(6, ANCHOR_LEFT));
  EXPECT_TRUE(m_layout.GetControls().empty());
  // A valid record after the refusal shows that the layout still works, and the count of one that
  // the refused control left nothing behind.
  ASSERT_TRUE(m_layout.AddControl(5, ANCHOR_LEFT));
  EXPECT_EQ(m_layout.GetControls().size(), 1u);

  CAnchorLayout unattached;
  // Control 5 exists in the fixture's window, but this layout was never attached to it.
  EXPECT_FALSE(unattached.AddControl(5, ANCHOR_LEFT));
  unattached.Reposition();  // no window: nothing to do, nothing to crash on
}

TEST_F(AnchorLayoutTest, DestroyedControlIsSkippedAndTheRestAreLaidOut) {
  CWnd* pGone = AddChild(1, {20, 30, 60, 40});
  CWnd* pKept = AddChild(2, {200, 150, 60, 40});
  m_layout.AttachWindow(&m_wnd);
  ASSERT_TRUE(m_layout.AddControl(1, 15));
  ASSERT_TRUE(m_layout.AddControl(2, ANCHOR_RIGHT | ANCHOR_BOTTOM));
  // Only the native window goes; the CWnd object stays in m_children and its record stays in the
  // layout. That record was added first, so a pass that gave up on it could leave the second
  // control unplaced.
  pGone->DestroyWindow();
  Grow(100, 50);
  m_layout.Reposition();
  // Gaps of 40 and 10 put the edges at 360 and 240, hence 300 and 200.
  EXPECT_EQ(BoxOf(pKept), (Box{300, 200, 60, 40}));
}

TEST_F(AnchorLayoutTest, ClearControlsForgetsEveryRecord) {
  CWnd* pChild = AddChild(3, {20, 30, 60, 40});
  m_layout.AttachWindow(&m_wnd);
  ASSERT_TRUE(m_layout.AddControl(3, 15));
  m_layout.ClearControls();
  EXPECT_TRUE(m_layout.GetControls().empty());
  Grow(100, 50);
  m_layout.Reposition();
  // With its record still in force, mask 15 would have stretched the control to 160 x 90.
  EXPECT_EQ(BoxOf(pChild), (Box{20, 30, 60, 40}));
}

}  // namespace
