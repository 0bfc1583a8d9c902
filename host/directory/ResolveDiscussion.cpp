#include "host/directory/ResolveDiscussion.h"

std::optional<GUID> ResolveDiscussion(CHostDirectory& directory, int32_t nSelfUin,
                                      const std::vector<int32_t>& users, std::string* pError) {
  std::vector<int32_t> members{nSelfUin};
  members.insert(members.end(), users.begin(), users.end());
  if (std::optional<GUID> found = directory.FindDiscussionOfMembers(members)) return found;
  CDirectoryDiscussion discussion;
  CoCreateGuid(&discussion.id);
  discussion.members = members;
  discussion.title = TitleOfMembers(directory, nSelfUin, members);
  if (!directory.PutDiscussion(discussion, pError)) return std::nullopt;
  return discussion.id;
}

std::string TitleOfMembers(const CHostDirectory& directory, int32_t nSelfUin,
                           const std::vector<int32_t>& members) {
  std::string title;
  for (int32_t nUin : members) {
    if (nUin == nSelfUin) continue;
    const std::optional<CDirectoryUser> user = directory.FindUser(nUin);
    if (!user) continue;
    if (!title.empty()) title += "、";
    title += user->name.empty() ? std::to_string(nUin) : user->name;
    if (title.size() > 127) break;  // the directory cuts it to its field
  }
  if (title.empty())
    if (const std::optional<CDirectoryUser> self = directory.FindUser(nSelfUin)) title = self->name;
  return title;
}
