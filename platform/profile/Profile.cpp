/*
 * Looks up values in ini text that the caller holds or that is loaded from a file. The lookup
 * walks the text once, line by line, and carries only one piece of state: whether the current
 * section is the wanted one. Its result is a view into the caller's text, so that text must
 * outlive it. Integer reads build on the string lookup, and the file form loads the file anew on
 * every call.
 */
#include "platform/profile/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

namespace {

// The carriage return counts as a blank, so lines ending in CR LF compare like lines ending in LF.
std::string_view Trim(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\r\f\v";
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Leading sign and digits; nothing when the text does not start with a number.
std::optional<int32_t> LeadingInteger(std::string_view s) {
  std::size_t i = 0;
  bool bNegative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) bNegative = s[i++] == '-';
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
  // 2147483648, the magnitude of the smallest int32_t, held in 64 bits so that both signs can be
  // clamped from it.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t nValue = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Digits past the limit are consumed but no longer added. The largest value reached is
    // 2147483647 * 10 + 9, far inside int64_t, so a digit run of any length cannot overflow.
    if (nValue < kLimit) nValue = nValue * 10 + (s[i] - '0');
  }
  if (bNegative) return static_cast<int32_t>(std::max(-nValue, -kLimit));
  return static_cast<int32_t>(std::min(nValue, kLimit - 1));
}

}  // namespace

std::optional<std::string_view> ReadProfileString(std::string_view text, std::string_view section,
                                                  std::string_view key) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  section = Trim(section);
  key = Trim(key);

  bool bInSection = false;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = Trim(text.substr(0, eol));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);

    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // A header without its closing bracket still starts a section, named by what follows.
      const std::string_view name =
          line.substr(1, close == std::string_view::npos ? line.npos : close - 1);
      // A section that appears twice is searched both times, because every header sets the flag
      // again.
      bInSection = EqualNoCase(Trim(name), section);
      continue;
    }
    if (!bInSection) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || !EqualNoCase(Trim(line.substr(0, eq)), key)) continue;
    // "key=" gives an empty view, not nullopt; ReadProfileInt still falls back to its default
    // there, as no digit follows.
    return Trim(line.substr(eq + 1));
  }
  return std::nullopt;
}

int32_t ReadProfileInt(std::string_view text, std::string_view section, std::string_view key,
                       int32_t nDefault) {
  const std::optional<std::string_view> value = ReadProfileString(text, section, key);
  if (!value) return nDefault;
  return LeadingInteger(*value).value_or(nDefault);
}

std::optional<std::string> ReadProfileFile(const std::string& path, std::size_t maxBytes) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the regular-file
  // check below then turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), maxBytes), '\0');
  std::size_t nRead = 0;
  while (nRead < text.size()) {
    const ssize_t n = ::read(fd, text.data() + nRead, text.size() - nRead);
    if (n < 0 && errno == EINTR) continue;
    // A file that shrank since fstat, or a read error, ends the loop early; the text keeps what
    // was read up to then.
    if (n <= 0) break;
    nRead += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(nRead);
  if (text.find('\0') != std::string::npos) return std::nullopt;
  return text;
}

int32_t GetPrivateProfileIntFromFile(const std::string& path, std::string_view section,
                                     std::string_view key, int32_t nDefault) {
  const std::optional<std::string> text = ReadProfileFile(path);
  return text ? ReadProfileInt(*text, section, key, nDefault) : nDefault;
}
