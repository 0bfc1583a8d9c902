#include "host/directory/DemoDirectory.h"

#include "kestrum/Records.h"

#include <vector>

namespace {

struct CDemoUser {
  int32_t nUin;
  const char* szName;
  const char* szSecond;
  int nFace;
  int32_t nState;
};

// Eleven others; the signed-in user joins them.
constexpr CDemoUser kDemoUsers[] = {
    {88, "我", "", 0, kStateOnline},
    {10001, "张伟", "研发部", 1, kStateOnline},
    {10002, "王芳", "市场部", 2, kStateAway},
    {10003, "李娜", "", 3, kStateOnline},
    {10004, "刘洋", "出差中", 4, kStateOffline},
    {10005, "陈静", "设计", 5, kStateOnline},
    {10006, "Alice", "QA", 6, kStateOnline},
    {10007, "Bob", "ops", 7, kStateAway},
    {10008, "Carol", "", 8, kStateOffline},
    {10009, "David", "support", 9, kStateOnline},
    {10010, "Émile", "Paris", 10, kStateOnline},
    {10011, "赵磊 Leo", "", 11, kStateOffline},
};

}  // namespace

bool SeedDemoDirectory(CHostDirectory& directory, int32_t nSelfUin, std::string* pError) {
  bool bSelfSeeded = false;
  for (const CDemoUser& demo : kDemoUsers) {
    // The demo's own number 88 stands for whoever signs in.
    const bool bSelf = demo.nUin == 88 || demo.nUin == nSelfUin;
    if (bSelf && bSelfSeeded) continue;
    CDirectoryUser user{bSelf ? nSelfUin : demo.nUin, demo.szName, demo.szSecond, demo.nFace,
                        bSelf ? kStateOnline : demo.nState};
    if (!directory.PutUser(user, pError)) return false;
    bSelfSeeded = bSelfSeeded || bSelf;
  }
  struct CDemoDiscussion {
    const char* szTitle;
    std::vector<int32_t> others;
  };
  const CDemoDiscussion discussions[] = {
      {"项目讨论", {10001, 10002, 10003, 10006}},
      {"Weekend hike", {10006, 10007, 10009, 10010, 10005}},
  };
  for (const CDemoDiscussion& demo : discussions) {
    CDirectoryDiscussion discussion;
    CoCreateGuid(&discussion.id);
    discussion.title = demo.szTitle;
    discussion.members.push_back(nSelfUin);
    discussion.members.insert(discussion.members.end(), demo.others.begin(), demo.others.end());
    if (!directory.PutDiscussion(discussion, pError)) return false;
  }
  return true;
}
