// The discussion window's member list: how it is filled, ordered and counted, the caption under
// it, the periodic refresh, and the member numbers of a discussion larger than a record's buffer.
#include "tests/plugin/DiscussMembersFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pvtest::CTestVariant;
using pvtest::DiscussMembersTest;
using pvtest::kSelfUin;
using pvtest::kWindowDiscuss;

using Strings = std::vector<std::string>;

// --- Filling, order and counts ------------------------------------------------------------------

TEST_F(DiscussMembersTest, FiveMembersInOrderOnlineAwayOfflineEachByNameIgnoringCase) {
  AddMember({kSelfUin, "Zed", kStateOnline, 2});
  AddMember({89, "bob", kStateOffline, 1});
  AddMember({90, "amy", kStateOnline, 0});
  AddMember({91, "Carl", kStateOffline, 3});
  AddMember({92, "Max", kStateAway, 4});
  ASSERT_NE(OpenMembers(), nullptr);

  EXPECT_EQ(Entries(), (Strings{"amy(90)", "Zed(88)", "Max(92)", "bob(89)", "Carl(91)"}));
  // Three pictures per face: online, offline, away.
  EXPECT_EQ(Images(), (std::vector<int>{0, 2 * 3, 4 * 3 + 2, 1 * 3 + 1, 3 * 3 + 1}));
  EXPECT_EQ(m_pDlg->GetMemberList().GetItemData(1), static_cast<DWORD_PTR>(kSelfUin));
  EXPECT_EQ(Caption(), "5人 (2人在线/2人离线/1人离开)");
  EXPECT_TRUE(m_pDlg->IsMembersFilled());
  EXPECT_EQ(m_pDlg->GetOnlineCount(), 2);
  EXPECT_EQ(m_pDlg->GetOfflineCount(), 2);
  // The refresh at set-up gave the window the discussion's title.
  EXPECT_EQ(m_pDlg->GetWindowText(), "春季计划");
}

TEST_F(DiscussMembersTest, TheOwnStateComesFromTheStatusRecord) {
  AddMember({kSelfUin, "me", kStateOnline});
  AddMember({89, "bob", kStateOnline});
  // The host's state of the own user is not what the list shows.
  m_host.Status().userStates[Id(kSelfUin)] = kStateOffline;
  ASSERT_NE(OpenMembers(), nullptr);
  EXPECT_EQ(Entries(), (Strings{"bob(89)", "me(88)"}));
  EXPECT_EQ(Images(), (std::vector<int>{0, 0}));
  EXPECT_EQ(Caption(), "2人 (2人在线/0人离线/0人离开)");
}

TEST_F(DiscussMembersTest, AMemberWithoutARecordCountsOnlyInTheTotal) {
  AddMember({kSelfUin, "me", kStateOnline});
  AddMember({89, "bob", kStateOffline});
  m_members.push_back(93);  // the host knows no such user
  m_host.Status().userStates[Id(93)] = kStateOnline;
  m_host.UserInfo().AddUser(Id(94), 0, "ghost");  // a record of number 0
  m_members.push_back(94);
  ASSERT_NE(OpenMembers(), nullptr);
  EXPECT_EQ(Entries(), (Strings{"me(88)", "bob(89)"}));
  EXPECT_EQ(Caption(), "4人 (1人在线/1人离线/2人离开)");
}

TEST_F(DiscussMembersTest, OtherStatesShowThePictureZeroAndFallInTheRest) {
  AddMember({kSelfUin, "me", kStateOnline, 5});
  AddMember({89, "bob", 7, 5});
  AddMember({90, "amy", kStateOffline, 5});
  ASSERT_NE(OpenMembers(), nullptr);
  const Strings entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries.back(), "amy(90)");  // offline after every other state
  for (int n = 0; n < 3; ++n) {
    const int nImage = m_pDlg->GetMemberList().GetItemImage(n);
    EXPECT_EQ(nImage, entries[n] == "bob(89)" ? 0 : entries[n] == "me(88)" ? 15 : 16) << n;
  }
  EXPECT_EQ(Caption(), "3人 (1人在线/1人离线/1人离开)");
}

// Equal names answer "after" both ways; the list's sort stays whole and in order on them.
TEST_F(DiscussMembersTest, ManyEqualNamesSortSafelyIntoTheirGroups) {
  const LONG kStates[] = {kStateOnline, kStateAway, kStateOffline, 9};
  for (int32_t n = 0; n < 64; ++n) AddMember({1000 + n, n % 2 ? "同名" : "SAME", kStates[n % 4]});
  ASSERT_NE(OpenMembers(), nullptr);
  CListCtrl& list = m_pDlg->GetMemberList();
  ASSERT_EQ(list.GetItemCount(), 64);
  std::vector<int32_t> seen;
  for (int n = 0; n < 64; ++n) seen.push_back(static_cast<int32_t>(list.GetItemData(n)));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen.front(), 1000);
  EXPECT_EQ(seen.back(), 1063);
  // Every offline member is below every other one.
  bool bOffline = false;
  for (int n = 0; n < 64; ++n) {
    const bool bThis =
        m_host.Status().userStates[Id(static_cast<int32_t>(list.GetItemData(n)))] == kStateOffline;
    EXPECT_FALSE(bOffline && !bThis) << n;
    bOffline = bOffline || bThis;
  }
}

TEST_F(DiscussMembersTest, AnUnreadableRecordLeavesTheListUnfilled) {
  AddMember({kSelfUin, "me", kStateOnline});
  m_host.UserInfo().SetResult("GetDiscussInfo", E_FAIL);
  ASSERT_NE(OpenMembers(), nullptr);
  EXPECT_FALSE(m_pDlg->IsMembersFilled());
  EXPECT_EQ(m_pDlg->GetMemberList().GetItemCount(), 0);
  EXPECT_EQ(m_pDlg->GetWindowText(), "");
}

TEST_F(DiscussMembersTest, WithoutTheStatusModuleTheListStaysEmpty) {
  AddMember({kSelfUin, "me", kStateOnline});
  m_host.RemoveModule(GUID_HostStatus);
  ASSERT_NE(OpenMembers(), nullptr);
  EXPECT_TRUE(m_pDlg->IsMembersFilled());
  EXPECT_EQ(m_pDlg->GetMemberList().GetItemCount(), 0);
  EXPECT_EQ(CSendAGMsgDlg::CompareMembers(89, 88, 0), 0);
  m_host.RestoreModule(GUID_HostStatus);
}

// --- The caption and the record's buffer --------------------------------------------------------

TEST_F(DiscussMembersTest, CountsBeyondTheBufferAreReportedButNeverRead) {
  // Members 100000 and up, of which three have records; the host counts one or very many more
  // than the record's buffer of 10 240 numbers holds, and fills the buffer.
  for (int32_t n = 0; n <= 10240; ++n) m_members.push_back(100000 + n);
  for (const auto& m : {Member{100000, "a", kStateOnline}, Member{100001, "b", kStateOnline},
                        Member{100002, "c", kStateOffline}}) {
    m_host.UserInfo().AddUser(Id(m.nUin), m.nUin, m.szName);
    SetState(m.nUin, m.nState);
  }
  // The last member, past the buffer, is online and has a record: it is never read.
  m_host.UserInfo().AddUser(Id(110240), 110240, "past");
  SetState(110240, kStateOnline);
  ASSERT_NE(OpenMembers(), nullptr);
  EXPECT_EQ(Entries(), (Strings{"a(100000)", "b(100001)", "c(100002)"}));
  EXPECT_EQ(Caption(), "10241人 (2人在线/1人离线/10238人离开)");

  // The widest numbers still fit the caption whole.
  Discussion().nReportedCount = 4294967295u;
  m_pDlg->FillUsersToList();
  EXPECT_EQ(Caption(), "4294967295人 (2人在线/1人离线/4294967292人离开)");

  // The combo box lists the count line, the two headers and what the buffer holds.
  m_pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(CSendAGMsgDlg::IDC_MEMBER_COMBO, CBN_DROPDOWN),
                      reinterpret_cast<LPARAM>(m_pDlg->GetMemberCombo().GetSafeHwnd()));
  EXPECT_EQ(m_pDlg->GetMemberCombo().GetCount(), 3 + 10240);
  // A status change recounts over what the buffer holds.
  SetState(100002, kStateOnline);
  FireStatus(100002);
  EXPECT_EQ(Caption(), "4294967295人 (3人在线/0人离线/4294967292人离开)");

  // A member past the buffer is no member for the events.
  CTestVariant past(Id(110240).c_str());
  EXPECT_FALSE(m_pDlg->IsLocalGroupUser(&past.Get()));
  CTestVariant first(Id(100000).c_str());
  EXPECT_TRUE(m_pDlg->IsLocalGroupUser(&first.Get()));
}

TEST_F(DiscussMembersTest, TheCaptionHoldsTheWidestCountsWhole) {
  // Four-digit online and offline counts beside the widest totals a host can report.
  for (int32_t n = 0; n < 2000; ++n)
    AddMember({200000 + n, "m", n % 2 ? kStateOffline : kStateOnline});
  ASSERT_NE(OpenMembers(), nullptr);
  struct Case {
    uint32_t nReported;
    const char* szCaption;
  } const kCases[] = {
      {2000, "2000人 (1000人在线/1000人离线/0人离开)"},
      {2147483648u, "2147483648人 (1000人在线/1000人离线/2147481648人离开)"},
      {4294967295u, "4294967295人 (1000人在线/1000人离线/4294965295人离开)"},
  };
  for (const Case& c : kCases) {
    Discussion().nReportedCount = c.nReported;
    m_pDlg->FillUsersToList();
    EXPECT_EQ(Caption(), c.szCaption);
  }
}

// --- The periodic refresh -----------------------------------------------------------------------

TEST_F(DiscussMembersTest, TheOwnStateGoingAwayRebuildsTheListOnce) {
  AddMember({kSelfUin, "me", kStateOnline});
  AddMember({89, "bob", kStateAway});
  ASSERT_NE(OpenMembers(), nullptr);
  EXPECT_EQ(m_pDlg->GetSelfState(), kStateOnline);
  EXPECT_EQ(Entries(), (Strings{"me(88)", "bob(89)"}));

  SetState(kSelfUin, kStateAway);
  m_host.ClearLog();
  m_pDlg->SendMessage(WM_TIMER, CSendAGMsgDlg::kMemberTimer, 0);
  EXPECT_EQ(CountCalls("GetUserInfo(\"89.0.1\")"), 1);
  EXPECT_EQ(Entries(), (Strings{"bob(89)", "me(88)"}));
  EXPECT_EQ(m_pDlg->GetSelfState(), kStateAway);
  m_host.ClearLog();
  m_pDlg->SendMessage(WM_TIMER, CSendAGMsgDlg::kMemberTimer, 0);
  EXPECT_EQ(CountCalls("GetUserInfo("), 0);
}

TEST_F(DiscussMembersTest, AWindowOpenedWhileAwayRebuildsOnceAtItsFirstRefresh) {
  AddMember({kSelfUin, "me", kStateAway});
  ASSERT_NE(OpenMembers(), nullptr);
  // The set-up's refresh: the first fill, then once more for the own state, then the set-up's
  // own fill.
  EXPECT_EQ(CountCalls("GetUserInfo(\"88.0.1\")"), 3);
  EXPECT_EQ(m_pDlg->GetSelfState(), kStateAway);
}

TEST_F(DiscussMembersTest, ADiscussionWithoutMembersClosesOnlyAFilledWindow) {
  AddMember({kSelfUin, "me", kStateOnline});
  m_host.UserInfo().SetResult("GetDiscussInfo", E_FAIL);
  ASSERT_NE(OpenMembers(), nullptr);
  Discussion().members.clear();
  CTestVariant id(kWindowDiscuss);
  // Never filled: a record that cannot be read keeps the window.
  m_pDlg->SendMessage(WM_TIMER, CSendAGMsgDlg::kMemberTimer, 0);
  QApplication::processEvents();
  ASSERT_NE(m_pPlugin->FindDiscuss(&id.Get()), nullptr);

  // Readable again with its member: filled. Then every member leaves: the next refresh closes.
  m_host.UserInfo().SetResult("GetDiscussInfo", S_OK);
  Discussion().members = {kSelfUin};
  m_pDlg->SendMessage(WM_TIMER, CSendAGMsgDlg::kMemberTimer, 0);
  QApplication::processEvents();
  ASSERT_NE(m_pPlugin->FindDiscuss(&id.Get()), nullptr);
  EXPECT_TRUE(m_pDlg->IsMembersFilled());
  Discussion().members.clear();
  m_pDlg->SendMessage(WM_TIMER, CSendAGMsgDlg::kMemberTimer, 0);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(m_pPlugin->FindDiscuss(&id.Get()), nullptr);
}

TEST_F(DiscussMembersTest, TheRefreshWaitsWhileTheComboBoxHasTheFocus) {
  AddMember({kSelfUin, "me", kStateOnline});
  ASSERT_NE(OpenMembers(), nullptr);
  m_pDlg->SendMessage(WM_COMMAND, CSendAGMsgDlg::IDC_PANEL_TOGGLE, 0);
  m_pDlg->GetMemberCombo().SetFocus();
  QApplication::processEvents();
  ASSERT_TRUE(m_pDlg->IsMemberComboActive());
  m_host.ClearLog();
  m_pDlg->SendMessage(WM_TIMER, CSendAGMsgDlg::kMemberTimer, 0);
  EXPECT_EQ(CountCalls("GetDiscussInfo("), 0);
}

// --- The image lists ----------------------------------------------------------------------------

TEST_F(DiscussMembersTest, TheHostsImageListsAreTheListsAndStayTheHosts) {
  AddMember({kSelfUin, "me", kStateOnline});
  ASSERT_NE(OpenMembers(), nullptr);
  CListCtrl& list = m_pDlg->GetMemberList();
  EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &m_small);
  EXPECT_EQ(list.GetImageList(LVSIL_NORMAL), &m_large);
  // Closing the window leaves them to the host (the fixture's own objects).
  m_pDlg->SendMessage(WM_CLOSE);
  QApplication::processEvents();
  EXPECT_EQ(m_small.GetImageCount(), 0);
}

}  // namespace
