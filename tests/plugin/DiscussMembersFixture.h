// A discussion window over members the test adds, each with a record, a face and the state the
// host reports; the own user is 88, whose state is also its status record's.
#pragma once

#include "platform/ui/controls/ImageList.h"
#include "plugin/Parlavox.h"
#include "tests/plugin/DiscussWindowFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pvtest {

inline constexpr int32_t kSelfUin = 88;

class DiscussMembersTest : public DiscussWindowTest {
 protected:
  struct Member {
    int32_t nUin;
    const char* szName;
    LONG nState;
    BYTE nFace = 0;
  };

  void SetUp() override {
    DiscussWindowTest::SetUp();
    Kestrum()->OnSetUser(kSelfUin);
    m_host.Images().hSmallImages = m_small.GetSafeHandle();
    m_host.Images().hLargeImages = m_large.GetSafeHandle();
  }
  void TearDown() override {
    DiscussWindowTest::TearDown();
    SetSelfUin(0);
  }

  static std::string Id(int32_t nUin) { return std::to_string(nUin) + ".0.1"; }

  // A member with a record and a state; the own user's state is its status record's too.
  void AddMember(const Member& m) {
    m_host.UserInfo().AddUser(Id(m.nUin), m.nUin, m.szName, "", m.nFace);
    SetState(m.nUin, m.nState);
    m_members.push_back(m.nUin);
  }
  void SetState(int32_t nUin, LONG nState) {
    m_host.Status().userStates[Id(nUin)] = nState;
    if (nUin == kSelfUin) m_host.Status().selfStatus.bState = static_cast<BYTE>(nState);
  }
  FakeDiscussion& Discussion() {
    return m_host.UserInfo().discussions[GuidToString(kWindowDiscussGuid)];
  }
  // Opens the window over the members added so far.
  CSendAGMsgDlg* OpenMembers() {
    m_host.UserInfo().AddDiscussion(kWindowDiscussGuid, "春季计划", m_members, 1);
    m_pDlg = Open();
    return m_pDlg;
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    CListCtrl& list = m_pDlg->GetMemberList();
    for (int n = 0; n < list.GetItemCount(); ++n) entries.push_back(list.GetItemText(n, 0));
    return entries;
  }
  std::vector<int> Images() const {
    std::vector<int> images;
    CListCtrl& list = m_pDlg->GetMemberList();
    for (int n = 0; n < list.GetItemCount(); ++n) images.push_back(list.GetItemImage(n));
    return images;
  }
  std::string Caption() const { return m_pDlg->GetDlgItem(1061)->GetWindowText(); }

  void FireStatus(int32_t nUin, LONG nKind = 1) {
    CTestVariant id(Id(nUin).c_str());
    m_host.Events().FireStatusChange(nKind, &id.Get(), 0);
  }
  void FireProfile(const char* szId, LONG nKind) {
    CTestVariant id(szId);
    m_host.Events().FireProfileChange(nKind, &id.Get());
  }
  int CountCalls(std::string_view what) const {
    return static_cast<int>(
        std::count_if(m_host.Log().begin(), m_host.Log().end(),
                      [&](const std::string& e) { return e.find(what) != e.npos; }));
  }

  CImageList m_small;
  CImageList m_large;
  std::vector<int32_t> m_members;
  CSendAGMsgDlg* m_pDlg = nullptr;
};

}  // namespace pvtest
