// The directory a new profile starts with: a dozen users with Chinese and Latin names and
// different faces, the signed-in user among them, and two discussions, so that a person who
// starts the host for the first time has somebody to talk to.
#pragma once

#include "host/directory/HostDirectory.h"

#include <cstdint>
#include <string>

// Fills an empty directory. The signed-in user is one of the users, named "我", online, and a
// member of both discussions. The
// discussions' GUIDs are new each time. False with the reason when a write fails.
bool SeedDemoDirectory(CHostDirectory& directory, int32_t nSelfUin, std::string* pError);
