// How a host finds this component: one registration file per class, per user, in the folder
// and format of kestrum/PluginRegistration.h.
//
// The file is written to a temporary name in the same folder and renamed over the old one, so a
// host reading the folder sees either the old entry or the new one, never half of one.
#pragma once

#include "platform/com/Guid.h"

#include <string>
#include <string_view>

// The registration text of one class.
std::string FormatRegistration(const CLSID& clsid, std::string_view progId,
                               std::string_view libraryPath);

// Writes the registration file of clsid into folder (created when missing). False when the path
// or ProgID cannot be written into an ini line (a line break or other control character) or a
// file operation failed; nothing is left behind then. A file that already holds exactly this
// entry (a regular file of the user, mode 0644) is left as it is: a host registers the plug-in
// on every start, and writing it again would wait on the disk each time.
bool WriteRegistrationFile(const std::string& folder, const CLSID& clsid, std::string_view progId,
                           std::string_view libraryPath);

// The absolute path of the library (or program) that holds this code.
std::string GetOwnLibraryPath();
