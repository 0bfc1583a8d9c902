// The folder of the host executable: the plug-in's files (Debug.ini, the users' message folders)
// live beside the program that loaded it.
#pragma once

#include "platform/os/ProcessPaths.h"

#include <string>

// The folder of the running executable up to and including its last '/', computed on first use
// and then kept for the life of the module. Empty when the path cannot be read.
std::string GetExeFolder();
