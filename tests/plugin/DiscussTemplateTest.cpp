// The discussion window's template from the host's bundle, with its controls registered on the
// edges the window gives them: growing the window moves and stretches each control as it should.
#include "host/HostResources.h"
#include "platform/ui/resources/ResourceSource.h"
#include "tests/plugin/AnchoredDialog.h"
#include "tests/plugin/Template110Anchors.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <map>
#include <ostream>

namespace {

struct Change {
  int dx, dy, dw, dh;  // movement of the left and top edges, growth of width and height
  bool operator==(const Change&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Change& c) {
  return os << "moved (" << c.dx << ", " << c.dy << ") grew (" << c.dw << ", " << c.dh << ")";
}

class DiscussTemplateTest : public testing::Test {
 protected:
  void SetUp() override {
    m_hBefore = AfxGetResourceHandle();
    AfxSetResourceHandle(m_resources.Handle());
    ASSERT_TRUE(m_dlg.Create()) << m_dlg.GetLastErrorText();
    m_dlg.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(static_cast<QWidget*>(m_dlg.GetSafeHwnd())));
  }
  void TearDown() override {
    m_dlg.DestroyWindow();
    AfxSetResourceHandle(m_hBefore);
  }

  CRect ClientRectOf(int nID) {
    CRect rc;
    if (CWnd* pCtl = m_dlg.GetDlgItem(nID)) {
      pCtl->GetWindowRect(&rc);
      m_dlg.ScreenToClient(&rc);
    }
    return rc;
  }
  // Resizes the window by dx, dy and lets the platform report the new size.
  void Grow(int dx, int dy) {
    CRect rc;
    m_dlg.GetWindowRect(&rc);
    m_dlg.SetWindowPos(nullptr, 0, 0, rc.Width() + dx, rc.Height() + dy, SWP_NOMOVE | SWP_NOZORDER);
    QApplication::processEvents();
    CRect rcNow;
    m_dlg.GetWindowRect(&rcNow);
    ASSERT_EQ(rcNow.Width(), rc.Width() + dx);
    ASSERT_EQ(rcNow.Height(), rc.Height() + dy);
  }

  CHostResources m_resources{FindResourceFolder()};
  HRESMODULE m_hBefore = nullptr;
  pvtest::CAnchoredDialog m_dlg{110};
};

TEST_F(DiscussTemplateTest, ControlsFollowTheirEdgesWhenTheWindowGrowsBy100) {
  // As the window opens: 390 wide, the member panel out of sight on the right.
  CRect rcWnd;
  m_dlg.GetWindowRect(&rcWnd);
  m_dlg.SetWindowPos(nullptr, 0, 0, 390, rcWnd.Height(), SWP_NOMOVE | SWP_NOZORDER);
  QApplication::processEvents();

  const std::map<int, Change> expected{
      {1, {100, 100, 0, 0}},    {2, {100, 100, 0, 0}},    {1003, {0, 0, 100, 100}},
      {1002, {0, 100, 100, 0}}, {1184, {0, 100, 100, 0}}, {1020, {0, 100, 100, 0}},
      {1004, {0, 100, 0, 0}},   {1120, {0, 100, 0, 0}},   {1127, {0, 100, 0, 0}},
      {1131, {100, 100, 0, 0}},  // the second registration (right, bottom) wins
      {1062, {100, 0, 0, 0}},   {1060, {100, 0, 0, 100}}, {1061, {0, 0, 0, 0}},
      {1116, {0, 0, 0, 0}},  // not registered
  };
  std::map<int, CRect> before;
  for (const auto& [nID, change] : expected) {
    ASSERT_NE(m_dlg.GetDlgItem(nID), nullptr) << "template 110 lacks control " << nID;
    before[nID] = ClientRectOf(nID);
  }
  ASSERT_TRUE(pvtest::RegisterDiscussWindowAnchors(m_dlg.m_layout, &m_dlg));
  m_dlg.m_bAnchored = true;

  Grow(100, 100);
  for (const auto& [nID, change] : expected) {
    const CRect rcBefore = before[nID];
    const CRect rcAfter = ClientRectOf(nID);
    EXPECT_EQ((Change{rcAfter.left - rcBefore.left, rcAfter.top - rcBefore.top,
                      rcAfter.Width() - rcBefore.Width(), rcAfter.Height() - rcBefore.Height()}),
              change)
        << "control " << nID;
  }

  // Shrinking back puts every control where it was: nothing drifts.
  Grow(-100, -100);
  for (const auto& [nID, change] : expected) EXPECT_EQ(ClientRectOf(nID), before[nID]) << nID;
}

}  // namespace
