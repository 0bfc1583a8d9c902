// Where the running program lives: the plug-in's files (Debug.ini, the users' folders) and the
// host's (its plug-in library, its resources) are found beside it.
#pragma once

#include "platform/com/ComTypes.h"

#include <string>
#include <string_view>

// The absolute path of the running executable; empty when it cannot be read or may have been cut.
PV_COM_API std::string GetExecutablePath();

// The part of path up to and including its last '/'; empty when path has no separator.
PV_COM_API std::string FolderOfPath(std::string_view path);
