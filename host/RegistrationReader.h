// Reading the plug-in registration files that components write when they register themselves:
// "$XDG_CONFIG_HOME/tewhost/plugins/{CLSID}.ini" (or "$HOME/.config/..."), each with a
// [Component] section giving CLSID, ProgID and the library's absolute Path.
#pragma once

#include "platform/com/Guid.h"

#include <optional>
#include <string>
#include <vector>

struct CRegistrationEntry {
  CLSID clsid{};
  std::string strProgId;
  std::string strPath;
  std::string strFile;  // the registration file it came from
};

// A registration file is read up to this size; keys past it are not seen.
inline constexpr std::size_t kMaxRegistrationFileBytes = 64 * 1024;

// The registration of one class: its own file, "{CLSID}.ini" in folder (KestrumRegistrationFolder()
// names it). Nothing when that file is missing, not regular, not an ini text, or lacks the class's
// own CLSID or an absolute Path.
std::optional<CRegistrationEntry> ReadRegistration(const std::string& folder, const CLSID& clsid);

// Every registration in the folder, sorted by file name: the whole folder, however many files it
// holds, each file named "{CLSID}.ini" read as ReadRegistration reads it; other names are not
// registrations and are passed over. pError (when given) gets why the folder could not be read,
// or read to its end; it is left empty when the folder was read, or does not exist.
std::vector<CRegistrationEntry> ReadRegistrations(const std::string& folder,
                                                  std::string* pError = nullptr);

// The entry whose library is the file at libraryPath (compared after resolving links), or null.
const CRegistrationEntry* FindRegistrationOf(const std::vector<CRegistrationEntry>& entries,
                                             const std::string& libraryPath);

// Why a component could not write its registration file into folder, as far as the host can
// see: the first level of the folder that exists and is no folder, or that the user cannot write
// into, with the system's text for it ("/home/u/.config/tewhost: Not a directory"). Empty when
// the folder, or the level from which it would be made, can be written.
std::string FolderWriteProblem(const std::string& folder);
