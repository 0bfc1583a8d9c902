// The folder under which the host keeps each signed-in user's data: the folder that holds
// <user number>/datastore.sqlite and <user number>/Files/, where the plug-in writes the files of
// the messages it sends. The program's own folder is not writable by its users on this platform,
// and the host hands the plug-in no path, so the plug-in follows the rule the host follows.
#pragma once

#include <string>

// $XDG_DATA_HOME/tewhost/, or $HOME/.local/share/tewhost/ when XDG_DATA_HOME is unset or not an
// absolute path, with its trailing '/'. Empty when neither is absolute. Read at every call.
std::string GetHostDataFolder();
