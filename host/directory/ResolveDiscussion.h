// The discussion of a set of users: the signed-in user and the given ones, found in the directory
// when one has exactly these members, made otherwise.
#pragma once

#include "host/directory/HostDirectory.h"

#include <optional>
#include <string>
#include <vector>

// The GUID of the discussion of nSelfUin and users, or nullopt with the reason (an unknown user,
// too many members). A new discussion is titled by its members' names and has option flag 1.
std::optional<GUID> ResolveDiscussion(CHostDirectory& directory, int32_t nSelfUin,
                                      const std::vector<int32_t>& users, std::string* pError);

// "张伟、王芳、Alice": the names of the members other than nSelfUin, or the signed-in user's own
// name for a discussion of one.
std::string TitleOfMembers(const CHostDirectory& directory, int32_t nSelfUin,
                           const std::vector<int32_t>& members);
