// Where hosts find plug-ins: one registration file per component class, written by the
// plug-in library's DllRegisterServer and read by every host at start-up.
//
//   $XDG_CONFIG_HOME/tewhost/plugins/{CLSID}.ini   (XDG_CONFIG_HOME defaults to $HOME/.config)
//
//   [Component]
//   CLSID={D3CFF443-4D86-4C6B-B937-E30EDDABCD81}
//   ProgID=TEWPlugin.DiscussPlugin
//   Path=/absolute/path/to/libparlavox.so
//
// Both sides take the folder and the names from here, so they cannot drift apart.
#pragma once

#include "kestrum/KestrumApi.h"
#include "platform/com/Guid.h"

#include <string>

inline constexpr const char* kRegistrationSection = "Component";
inline constexpr const char* kRegistrationKeyClsid = "CLSID";
inline constexpr const char* kRegistrationKeyProgId = "ProgID";
inline constexpr const char* kRegistrationKeyPath = "Path";
inline constexpr const char* kRegistrationFileExtension = ".ini";

// The folder of the registration files, without a trailing slash. A relative XDG_CONFIG_HOME is
// ignored, as the XDG base directory rules say; empty when neither it nor HOME is absolute, and
// then pWhyNone (when given) gets what each of the two is ("XDG_CONFIG_HOME is unset and HOME is
// relative (\"home\")").
KESTRUM_API std::string KestrumRegistrationFolder(std::string* pWhyNone = nullptr);
// The registration file of one class in that folder; empty when the folder is.
KESTRUM_API std::string KestrumRegistrationFile(const CLSID& clsid);
