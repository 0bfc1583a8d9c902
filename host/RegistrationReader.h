// Reading the plug-in registration files that components write when they register themselves:
// "$XDG_CONFIG_HOME/tewhost/plugins/{CLSID}.ini" (or "$HOME/.config/..."), each with a
// [Component] section giving CLSID, ProgID and the library's absolute Path.
#pragma once

#include "platform/com/Guid.h"

#include <string>
#include <vector>

struct CRegistrationEntry {
  CLSID clsid{};
  std::string strProgId;
  std::string strPath;
  std::string strFile;  // the registration file it came from
};

// Every well-formed entry of the folder (KestrumRegistrationFolder() names it), sorted by file
// name. Files that are too large, not regular, or lack a valid CLSID or an absolute Path are
// passed over; so is anything beyond the first kMaxRegistrationFiles files.
inline constexpr std::size_t kMaxRegistrationFiles = 1000;
inline constexpr std::size_t kMaxRegistrationFileBytes = 64 * 1024;
std::vector<CRegistrationEntry> ReadRegistrations(const std::string& folder);

// The entry whose library is the file at libraryPath (compared after resolving links), or null.
const CRegistrationEntry* FindRegistrationOf(const std::vector<CRegistrationEntry>& entries,
                                             const std::string& libraryPath);

// Why a component could not write its registration file into folder, as far as the host can
// see: the first level of the folder that exists and is no folder, or that the user cannot write
// into, with the system's text for it ("/home/u/.config/tewhost: Not a directory"). Empty when
// the folder, or the level from which it would be made, can be written.
std::string FolderWriteProblem(const std::string& folder);
