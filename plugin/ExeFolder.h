// The folder of the host executable: the plug-in's files (Debug.ini, the users' message folders)
// live beside the program that loaded it.
#pragma once

#include <string>
#include <string_view>

// The folder of the running executable up to and including its last '/', computed on first use
// and then kept for the life of the module. Empty when the path cannot be read.
std::string GetExeFolder();

// The part of path up to and including its last '/'; empty when path has no separator.
std::string FolderOfPath(std::string_view path);
