// How a host finds this component: one registration file per class, per user.
//
// "$XDG_CONFIG_HOME/tewhost/plugins/{CLSID}.ini" (with "$HOME/.config" when XDG_CONFIG_HOME is
// unset or not an absolute path), an ini text of one section:
//
//   [Component]
//   CLSID={D3CFF443-4D86-4C6B-B937-E30EDDABCD81}
//   ProgID=TEWPlugin.DiscussPlugin
//   Path=/absolute/path/of/libparlavox.so
//
// The file is written to a temporary name in the same folder and renamed over the old one, so a
// host reading the folder sees either the old entry or the new one, never half of one.
#pragma once

#include "platform/com/Guid.h"

#include <string>
#include <string_view>

// The folder that holds the registration files; empty when neither variable gives one.
std::string GetRegistrationFolder();

// The registration text of one class.
std::string FormatRegistration(const CLSID& clsid, std::string_view progId,
                               std::string_view libraryPath);

// Writes the registration file of clsid into folder (created when missing). False when the path
// or ProgID cannot be written into an ini line (a line break or other control character) or a
// file operation failed; nothing is left behind then.
bool WriteRegistrationFile(const std::string& folder, const CLSID& clsid, std::string_view progId,
                           std::string_view libraryPath);

// The absolute path of the library (or program) that holds this code.
std::string GetOwnLibraryPath();
