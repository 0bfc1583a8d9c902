// Reading one integer key of an ini file, the way the platform's profile read does it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// At most this much of a file is read; keys further down are not seen.
inline constexpr std::size_t kMaxProfileFileBytes = 1 << 20;

// The value of `key` in `[section]` of the ini text. Section and key names compare without
// case and without their surrounding blanks; the first matching key wins. The value is read as
// an optional sign followed by decimal digits; what follows the digits is ignored ("12abc" reads
// as 12), a value beyond the 32-bit range is clamped. A missing section or key, an empty value
// or a value that does not start with a number gives nDefault.
int32_t ReadProfileInt(std::string_view text, std::string_view section, std::string_view key,
                       int32_t nDefault);

// The same for a file. A file that is missing, unreadable, not a regular file, or that holds a
// zero byte (binary data, not an ini text) gives nDefault.
int32_t GetPrivateProfileIntFromFile(const std::string& path, std::string_view section,
                                     std::string_view key, int32_t nDefault);
