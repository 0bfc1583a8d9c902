// Reading ini files ("profiles") the way the platform's profile reads do: [section] headers,
// key=value lines, names compared without case.
#pragma once

#include "platform/com/ComTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// At most this much of a file is read; keys further down are not seen.
inline constexpr std::size_t kMaxProfileFileBytes = 1 << 20;

// The text of the value of `key` in `[section]` of the ini text, without surrounding blanks.
// Section and key names compare without case and without their surrounding blanks; the first
// matching key wins; lines starting with ';' or '#' are comments; a UTF-8 byte-order mark is
// skipped. Nothing when the section or key is missing.
PV_COM_API std::optional<std::string_view> ReadProfileString(std::string_view text,
                                                             std::string_view section,
                                                             std::string_view key);

// The value of `key` read as an integer: an optional sign followed by decimal digits; what
// follows the digits is ignored ("12abc" reads as 12), a value beyond the 32-bit range is
// clamped. A missing section or key, an empty value or a value that does not start with a number
// gives nDefault.
PV_COM_API int32_t ReadProfileInt(std::string_view text, std::string_view section,
                                  std::string_view key, int32_t nDefault);

// The text of an ini file, at most maxBytes of it. Nothing when the file is missing, unreadable,
// not a regular file, or holds a zero byte (binary data, not an ini text).
PV_COM_API std::optional<std::string> ReadProfileFile(const std::string& path,
                                                      std::size_t maxBytes = kMaxProfileFileBytes);

// ReadProfileInt on a file; nDefault when ReadProfileFile gives nothing.
PV_COM_API int32_t GetPrivateProfileIntFromFile(const std::string& path, std::string_view section,
                                                std::string_view key, int32_t nDefault);
