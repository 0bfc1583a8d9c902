// The signed-in user's folder of the host: $XDG_DATA_HOME/tewhost/<user number>/, or
// $HOME/.local/share/tewhost/<user number>/ when XDG_DATA_HOME is unset or not absolute.
#pragma once

#include <string>

// The folder, with its trailing slash, made (with every missing parent) private to the user
// (0700) when it is missing. Empty, with the reason in *pError, when there is no home to put it
// in or it cannot be made.
std::string HostUserFolder(long nUser, std::string* pError);
