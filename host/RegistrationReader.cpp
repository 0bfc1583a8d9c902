#include "host/RegistrationReader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

namespace {

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto nSize = std::filesystem::file_size(path, ec);
  if (ec || nSize > kMaxRegistrationFileBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<std::size_t>(nSize), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

std::optional<CRegistrationEntry> ParseEntry(std::string_view text) {
  CRegistrationEntry entry;
  bool bInComponent = false, bHaveClsid = false;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = Trim(text.substr(0, eol));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      bInComponent = line == "[Component]";
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!bInComponent || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    if (key == "CLSID")
      bHaveClsid = GuidFromString(value, &entry.clsid);
    else if (key == "ProgID")
      entry.strProgId = value;
    else if (key == "Path")
      entry.strPath = value;
  }
  if (!bHaveClsid || entry.strPath.empty() || entry.strPath.front() != '/') return std::nullopt;
  return entry;
}

std::string Resolved(const std::string& path) {
  char szResolved[PATH_MAX];
  return ::realpath(path.c_str(), szResolved) ? std::string(szResolved) : path;
}

}  // namespace

std::string RegistrationFolder() {
  std::string base;
  const char* szXdg = std::getenv("XDG_CONFIG_HOME");
  const char* szHome = std::getenv("HOME");
  if (szXdg && szXdg[0] == '/')
    base = szXdg;
  else if (szHome && szHome[0] == '/')
    base = std::string(szHome) + "/.config";
  else
    return {};
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/tewhost/plugins";
}

std::vector<CRegistrationEntry> ReadRegistrations(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().extension() == ".ini") files.push_back(it->path());
    if (files.size() >= kMaxRegistrationFiles) break;
  }
  std::sort(files.begin(), files.end());

  std::vector<CRegistrationEntry> entries;
  for (const auto& file : files) {
    const std::optional<std::string> text = ReadSmallFile(file);
    if (!text) continue;
    if (std::optional<CRegistrationEntry> entry = ParseEntry(*text)) {
      entry->strFile = file.string();
      entries.push_back(std::move(*entry));
    }
  }
  return entries;
}

const CRegistrationEntry* FindRegistrationOf(const std::vector<CRegistrationEntry>& entries,
                                             const std::string& libraryPath) {
  const std::string target = Resolved(libraryPath);
  for (const CRegistrationEntry& entry : entries)
    if (Resolved(entry.strPath) == target) return &entry;
  return nullptr;
}
