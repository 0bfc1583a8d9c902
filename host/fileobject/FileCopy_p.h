// Where the file object writes a copy of its bytes: a file replaced only once the whole copy is
// written, and a private folder for copies the desktop opens.
#pragma once

#include <string>
#include <string_view>

namespace fileobject {

// Writes the bytes to szPath through a temporary file in the same folder that is renamed into
// place; false on failure, and then szPath is as it was.
bool WriteFileReplacing(const std::string& szPath, std::string_view bytes);

// Writes the bytes to a file that must not exist yet (in a folder of our own: no temporary file
// is needed, and a name as long as a file system allows still fits); false on failure, and then
// no file is left.
bool WriteNewFile(const std::string& szPath, std::string_view bytes);

// A new folder that only this user may enter (mode 0700) under the system's temporary folder;
// empty when it cannot be made.
std::string MakePrivateTempFolder();

}  // namespace fileobject
