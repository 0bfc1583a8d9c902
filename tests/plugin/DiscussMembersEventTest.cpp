// The member list kept current from the host's events, the member combo box, and the host
// services the list hands its selected members to.
#include "identifiers/IdentifierList.h"
#include "platform/com/SafeArray.h"
#include "platform/ui/dialogs/Menu.h"
#include "tests/plugin/DiscussMembersFixture.h"

#include <gtest/gtest.h>
#include <QMenu>
#include <QTimer>

#include <string>
#include <vector>

namespace {

using pvtest::CTestVariant;
using pvtest::DiscussMembersTest;
using pvtest::kSelfUin;
using pvtest::kWindowDiscuss;

using Strings = std::vector<std::string>;

class MemberEventTest : public DiscussMembersTest {
 protected:
  // Me and amy online, Max away, bob and Carl offline.
  void OpenFive() {
    AddMember({kSelfUin, "me", kStateOnline});
    AddMember({89, "bob", kStateOffline, 1});
    AddMember({90, "amy", kStateOnline});
    AddMember({91, "Carl", kStateOffline});
    AddMember({92, "Max", kStateAway});
    ASSERT_NE(OpenMembers(), nullptr);
    ASSERT_EQ(Entries(), (Strings{"amy(90)", "me(88)", "Max(92)", "bob(89)", "Carl(91)"}));
    ASSERT_EQ(Caption(), "5人 (2人在线/2人离线/1人离开)");
  }

  // The caption a full recount over the host's states and records gives now.
  std::string Recounted() {
    const pvtest::FakeDiscussion& d = Discussion();
    int nOnline = 0;
    int nOffline = 0;
    for (const int32_t n : d.members) {
      auto user = m_host.UserInfo().users.find(Id(n));
      if (user == m_host.UserInfo().users.end() || user->second.nUin == 0) continue;
      auto state = m_host.Status().userStates.find(Id(n));
      const LONG s = state == m_host.Status().userStates.end() ? m_host.Status().nDefaultUserState
                                                               : state->second;
      nOnline += s == kStateOnline;
      nOffline += s == kStateOffline;
    }
    const auto nTotal = static_cast<long long>(d.members.size());
    return std::to_string(nTotal) + "人 (" + std::to_string(nOnline) + "人在线/" +
           std::to_string(nOffline) + "人离线/" + std::to_string(nTotal - nOnline - nOffline) +
           "人离开)";
  }

  void Select(std::initializer_list<int> items) {
    CListCtrl& list = m_pDlg->GetMemberList();
    for (int n = 0; n < list.GetItemCount(); ++n) list.SetItemState(n, 0, LVIS_SELECTED);
    for (int n : items) list.SetItemState(n, LVIS_SELECTED, LVIS_SELECTED);
  }
  void Notify(UINT nCode) {
    NMITEMACTIVATE record{};
    record.hdr.hwndFrom = m_pDlg->GetMemberList().GetSafeHwnd();
    record.hdr.idFrom = CSendAGMsgDlg::IDC_MEMBERS;
    record.hdr.code = nCode;
    record.iItem = -1;
    EXPECT_EQ(m_pDlg->SendMessage(WM_NOTIFY, CSendAGMsgDlg::IDC_MEMBERS,
                                  reinterpret_cast<LPARAM>(&record)),
              0);
  }
  Strings ComboLines() {
    CMyComboBox& combo = m_pDlg->GetMemberCombo();
    Strings lines;
    for (int n = 0; n < combo.GetCount(); ++n) {
      std::string line;
      combo.GetLBText(n, line);
      lines.push_back(line);
    }
    return lines;
  }
  void DropDown() {
    m_pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(CSendAGMsgDlg::IDC_MEMBER_COMBO, CBN_DROPDOWN),
                        reinterpret_cast<LPARAM>(m_pDlg->GetMemberCombo().GetSafeHwnd()));
  }
};

// --- Status changes -----------------------------------------------------------------------------

TEST_F(MemberEventTest, AStatusChangeMovesTheMemberAndRecounts) {
  OpenFive();
  SetState(89, kStateOnline);
  FireStatus(89);
  EXPECT_EQ(Entries(), (Strings{"amy(90)", "bob(89)", "me(88)", "Max(92)", "Carl(91)"}));
  EXPECT_EQ(Images()[1], 3);  // face 1, online
  EXPECT_EQ(Caption(), "5人 (3人在线/1人离线/1人离开)");

  SetState(90, kStateAway);
  FireStatus(90);
  EXPECT_EQ(Entries(), (Strings{"bob(89)", "me(88)", "amy(90)", "Max(92)", "Carl(91)"}));
  EXPECT_EQ(Caption(), "5人 (2人在线/1人离线/2人离开)");
  EXPECT_EQ(Caption(), Recounted());
}

TEST_F(MemberEventTest, EventsThatChangeNothingLeaveListAndCaption) {
  OpenFive();
  // Another member's state changes without an event: a recount would see it.
  m_host.Status().userStates[Id(91)] = kStateOnline;
  struct Case {
    const char* szWhy;
    int32_t nUin;
    LONG nKind;
  } const kCases[] = {
      {"not a member", 777, 1},
      {"the picture already matches", 89, 1},
      {"not a user", 89, 2},
  };
  m_host.UserInfo().AddUser(Id(777), 777, "stranger");
  SetState(777, kStateOnline);
  for (const Case& c : kCases) {
    FireStatus(c.nUin, c.nKind);
    EXPECT_EQ(Entries(), (Strings{"amy(90)", "me(88)", "Max(92)", "bob(89)", "Carl(91)"}))
        << c.szWhy;
    EXPECT_EQ(Caption(), "5人 (2人在线/2人离线/1人离开)") << c.szWhy;
  }
}

TEST_F(MemberEventTest, TheCountsStayThoseOfAFullRecount) {
  OpenFive();
  // The own user's host state differs from its status record; members join and leave; a member
  // loses its record.
  m_host.Status().userStates[Id(kSelfUin)] = kStateAway;
  FireStatus(kSelfUin);  // its picture follows its status record: nothing changes yet
  EXPECT_EQ(Caption(), "5人 (2人在线/2人离线/1人离开)");
  SetState(92, kStateOnline);
  FireStatus(92);
  EXPECT_EQ(Caption(), Recounted());

  AddMember({93, "dan", kStateOnline});
  Discussion().members = m_members;
  SetState(89, kStateAway);
  FireStatus(89);
  EXPECT_EQ(Caption(), Recounted());
  EXPECT_EQ(Caption(), "6人 (3人在线/1人离线/2人离开)");

  m_host.UserInfo().users.erase(Id(91));
  SetState(91, 5);
  FireStatus(91);  // no record now: nothing shown changes, but the next recount knows
  SetState(90, kStateOffline);
  FireStatus(90);
  EXPECT_EQ(Caption(), Recounted());

  Discussion().members.erase(Discussion().members.begin() + 1);  // bob leaves
  SetState(92, kStateAway);
  FireStatus(92);
  EXPECT_EQ(Caption(), Recounted());
}

TEST_F(MemberEventTest, AStateOutsideTheThreeAlwaysReplacesTheEntry) {
  OpenFive();
  SetState(89, 6);
  FireStatus(89);
  const Strings entries = Entries();
  ASSERT_EQ(entries.size(), 5u);
  const int nBob =
      static_cast<int>(std::find(entries.begin(), entries.end(), "bob(89)") - entries.begin());
  EXPECT_EQ(Images()[nBob], 0);
  EXPECT_EQ(entries.back(), "Carl(91)");
  EXPECT_EQ(Caption(), "5人 (2人在线/1人离线/2人离开)");
  m_host.ClearLog();
  FireStatus(89);  // picture 0 again, and still replaced and recounted
  EXPECT_EQ(CountCalls("HostUserInfo.GetDiscussInfo("), 2);
  EXPECT_EQ(Caption(), Recounted());
}

TEST_F(MemberEventTest, AnEventFindsItsMemberAmongEqualNames) {
  for (int32_t n = 0; n < 40; ++n) AddMember({300 + n, n % 2 ? "same" : "SAME", kStateOnline, 1});
  ASSERT_NE(OpenMembers(), nullptr);
  for (const int32_t nUin : {317, 300, 339}) {
    SetState(nUin, kStateAway);
    FireStatus(nUin);
    CListCtrl& list = m_pDlg->GetMemberList();
    ASSERT_EQ(list.GetItemCount(), 40);
    int nAway = 0;
    for (int n = 0; n < 40; ++n) {
      const auto nData = static_cast<int32_t>(list.GetItemData(n));
      const bool bAway = list.GetItemImage(n) == 5;
      EXPECT_EQ(bAway, m_host.Status().userStates[Id(nData)] == kStateAway) << nData;
      // The away members are below every online one.
      if (bAway)
        ++nAway;
      else
        EXPECT_EQ(nAway, 0) << n;
    }
  }
  EXPECT_EQ(Caption(), Recounted());
}

// --- Profile changes ----------------------------------------------------------------------------

TEST_F(MemberEventTest, ARenameChangesTheTextAtTheTopWithoutSortingOrCounting) {
  OpenFive();
  m_host.UserInfo().AddUser(Id(91), 91, "Anne");
  SetState(91, kStateOnline);  // a state change seen only by a status event
  FireProfile("91.0.1", 1);
  EXPECT_EQ(Entries(), (Strings{"Anne(91)", "amy(90)", "me(88)", "Max(92)", "bob(89)"}));
  EXPECT_EQ(Caption(), "5人 (2人在线/2人离线/1人离开)");
  // Nothing changed: nothing moves.
  FireProfile("91.0.1", 1);
  EXPECT_EQ(Entries().front(), "Anne(91)");

  // The next status change puts every entry in order again.
  SetState(92, kStateOffline);
  FireStatus(92);
  EXPECT_EQ(Entries(), (Strings{"amy(90)", "Anne(91)", "me(88)", "bob(89)", "Max(92)"}));
  EXPECT_EQ(Caption(), Recounted());
}

TEST_F(MemberEventTest, ADiscussionsProfileChangeRebuildsItsListOnly) {
  OpenFive();
  AddMember({93, "dan", kStateOnline});
  Discussion().members = m_members;
  struct Case {
    const char* szId;
    bool bRebuilds;
  } const kCases[] = {
      {"{11111111-2222-3333-4444-555555555555}.0.4", false},
      // 38 characters of the GUID match, the 39th does not.
      {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", false},
      {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.9.9", true},
  };
  for (const Case& c : kCases) {
    FireProfile(c.szId, 4);
    EXPECT_EQ(Entries().size(), c.bRebuilds ? 6u : 5u) << c.szId;
  }
  EXPECT_EQ(Caption(), "6人 (3人在线/2人离线/1人离开)");
  // Other kinds do nothing.
  Discussion().members = {kSelfUin};
  FireProfile(kWindowDiscuss, 3);
  EXPECT_EQ(Entries().size(), 6u);
}

// --- Identifiers --------------------------------------------------------------------------------

TEST_F(MemberEventTest, GetUserUinTakesOneUserOfKindOneOrTwo) {
  OpenFive();
  m_host.UserInfo().AddUser("12345", 12345, "large");
  m_host.UserInfo().AddUser("999.0.5", 999, "small");
  struct Case {
    const char* szId;
    int32_t nUin;
  } const kCases[] = {
      {"89.0.1", 89}, {"12345", 12345}, {"999.0.5", 0}, {"0.0.1", 0}, {"nobody.0.1", 0},
  };
  for (const Case& c : kCases) {
    CTestVariant id(c.szId);
    EXPECT_EQ(CSendAGMsgDlg::GetUserUin(&id.Get()), c.nUin) << c.szId;
  }
  // A text array naming two users.
  CIdentifierList two;
  two.AddItem(89, IdNumber, 0, 0);
  two.AddItem(90, IdNumber, 0, 0);
  VARIANT both;
  VariantInit(&both);
  ASSERT_TRUE(two.ToVariant(&both, false));
  EXPECT_EQ(CSendAGMsgDlg::GetUserUin(&both), 0);
  EXPECT_FALSE(m_pDlg->IsLocalGroupUser(&both));
  VariantClear(&both);
  EXPECT_FALSE(m_pDlg->IsLocalGroupUser(nullptr));
}

// --- The combo box ------------------------------------------------------------------------------

TEST_F(MemberEventTest, TheComboBoxListsTheCountThenTheMembersByHostState) {
  OpenFive();
  m_members.push_back(95);  // no record: listed all the same
  Discussion().members = m_members;
  // The host's state of the own user counts here.
  m_host.Status().userStates[Id(kSelfUin)] = kStateAway;
  DropDown();
  EXPECT_EQ(ComboLines(),
            (Strings{"本讨论组共有6位成员", "在线成员：", "   amy(90)", "其他成员：", "   me(88)",
                     "   bob(89)", "   Carl(91)", "   Max(92)", "   (0)"}));
  EXPECT_EQ(m_pDlg->GetMemberCombo().GetCurSel(), 0);
}

TEST_F(MemberEventTest, ACountFormatWithOtherConversionsIsNotUsed) {
  OpenFive();
  for (const char* szFormat : {"%s位成员", "%d/%d", "%n", "100%"}) {
    m_overlay.strings[1356] = szFormat;
    DropDown();
    const Strings lines = ComboLines();
    ASSERT_FALSE(lines.empty()) << szFormat;
    EXPECT_EQ(lines.front(), "在线成员：") << szFormat;
    EXPECT_EQ(m_pDlg->GetMemberCombo().GetCurSel(), CB_ERR) << szFormat;
  }
  m_overlay.strings[1356] = "共%d人，100%%";
  DropDown();
  EXPECT_EQ(ComboLines().front(), "共5人，100%");
}

// --- Double-click and right-click ---------------------------------------------------------------

TEST_F(MemberEventTest, ADoubleClickOpensTheSelectedMembers) {
  OpenFive();
  m_host.ClearLog();
  Select({});
  Notify(NM_DBLCLK);
  EXPECT_EQ(CountCalls("ExecuteCommand"), 0);
  Select({3});
  Notify(NM_DBLCLK);
  Select({0, 2});
  Notify(NM_DBLCLK);
  EXPECT_EQ(m_host.Commands().Calls(),
            (Strings{"ExecuteCommand({5AD72A1D-69E0-4A5B-96BB-83022861E9CF}, \"89.0.1\", empty)",
                     "ExecuteCommand({5AD72A1D-69E0-4A5B-96BB-83022861E9CF}, [\"90.0.1\", "
                     "\"92.0.1\"], empty)"}));
  m_host.RemoveModule(GUID_HostCommands);
  Notify(NM_DBLCLK);
  EXPECT_EQ(m_host.Commands().Calls().size(), 2u);
  m_host.RestoreModule(GUID_HostCommands);
}

TEST_F(MemberEventTest, ARightClickShowsTheHostsMenuForTheSelectedMembers) {
  OpenFive();
  Select({1});
  Notify(NM_RCLICK);
  Select({1, 4});
  Notify(NM_RCLICK);
  const std::string window = pvtest::DescribeHandle(m_pDlg->GetSafeHwnd());
  EXPECT_EQ(m_host.UserMenu().Calls(),
            (Strings{"AddMenuSet(1)", "ShowUserMenu(" + window + ", \"88.0.1\", 0)",
                     "AddMenuSet(1)", "AppendMenuItem(2048, 0, \"\", null)", "AddMenuSet(3)",
                     "ShowUserMenu(" + window + ", [\"88.0.1\", \"91.0.1\"], 0)"}));
}

TEST_F(MemberEventTest, ARightClickOverNoMemberOffersTheListsViews) {
  OpenFive();
  m_pDlg->SendMessage(WM_COMMAND, CSendAGMsgDlg::IDC_PANEL_TOGGLE, 0);
  Select({});
  QStringList texts;
  QTimer::singleShot(0, [&] {
    auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (pMenu == nullptr) return;
    for (QAction* pAction : pMenu->actions()) texts << pAction->text();
    QAction* pSmall = MenuItemAction(pMenu, 40030, MF_BYCOMMAND);
    if (pSmall == nullptr) {
      pMenu->close();
      return;
    }
    QTest::mouseClick(pMenu, Qt::RightButton, {}, pMenu->actionGeometry(pSmall).center());
  });
  Notify(NM_RCLICK);
  EXPECT_EQ(texts.size(), 2);
  EXPECT_EQ(m_pDlg->GetMemberList().GetStyle() & LVS_TYPEMASK, LVS_SMALLICON);
  EXPECT_TRUE(m_host.UserMenu().Calls().empty());
}

}  // namespace
