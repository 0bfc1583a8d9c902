// The name an attached file is shown and written under. A name can come from a received
// document, so it is reduced to a plain file name before anything is written under it: the last
// component of a path (either separator), without control characters or invisible format
// characters (those that would make a shown name lie about its order or look like another),
// without spaces of any kind at its ends, never "." or "..", never empty, bounded in bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fileobject {

// What a file system takes as one name, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;
// The name used when nothing usable is left of the given one.
inline constexpr char kStandInFileName[] = "attachment";

// The part of a path after its last '/' or '\'.
std::string_view LastPathComponent(std::string_view szPath);

// The cleaned file name of szName (UTF-8; malformed sequences become U+FFFD): a name that
// can be joined to a folder and stays in it. A name longer than kMaxFileNameBytes is cut at a
// character boundary, keeping a short extension so the file's type is still known.
std::string CleanFileName(std::string_view szName);

}  // namespace fileobject
