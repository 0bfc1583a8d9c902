// One face of the face-name list: what the font enumeration reported of it, attached to the list
// item that shows it and owned by that item.
#pragma once

#include <cstdint>
#include <string>

// FaceEntry::flags: the face is TrueType (its item shows the TrueType mark).
inline constexpr std::uint32_t kFaceTrueType = 0x200;

struct FaceEntry {
  std::string name;    // the face name as the platform reports it (UTF-8)
  std::string script;  // the script name reported with the face
  std::uint8_t charSet = 0;
  std::uint8_t pitchAndFamily = 0;
  std::uint32_t flags = 0;
};
