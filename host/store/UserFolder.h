// The signed-in user's folder of the host: $XDG_DATA_HOME/tewhost/<user number>/, or
// $HOME/.local/share/tewhost/<user number>/ when XDG_DATA_HOME is unset or not absolute.
#pragma once

#include <string>

// The folder, with its trailing slash, made (with every missing parent) when it is missing.
// It and tewhost/ above it are the host's: each is private to the user (0700; rights of others
// found on one are taken away), and one that is a symbolic link, not a folder, or another user's
// is refused. Empty, with the reason in *pError, when there is no home to put it in, or it cannot
// be made or is refused.
std::string HostUserFolder(long nUser, std::string* pError);
