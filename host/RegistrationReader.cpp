#include "host/RegistrationReader.h"

#include "kestrum/PluginRegistration.h"
#include "platform/profile/Profile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

namespace {

std::optional<CRegistrationEntry> ParseEntry(std::string_view text) {
  const auto value = [&](const char* key) {
    return ReadProfileString(text, kRegistrationSection, key).value_or(std::string_view());
  };
  CRegistrationEntry entry;
  if (!GuidFromString(value(kRegistrationKeyClsid), &entry.clsid)) return std::nullopt;
  entry.strProgId = value(kRegistrationKeyProgId);
  entry.strPath = value(kRegistrationKeyPath);
  if (entry.strPath.empty() || entry.strPath.front() != '/') return std::nullopt;
  return entry;
}

std::string Resolved(const std::string& path) {
  char szResolved[PATH_MAX];
  return ::realpath(path.c_str(), szResolved) ? std::string(szResolved) : path;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::vector<CRegistrationEntry> ReadRegistrations(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().extension() == kRegistrationFileExtension) files.push_back(it->path());
    if (files.size() >= kMaxRegistrationFiles) break;
  }
  std::sort(files.begin(), files.end());

  std::vector<CRegistrationEntry> entries;
  for (const auto& file : files) {
    const std::optional<std::string> text =
        ReadProfileFile(file.string(), kMaxRegistrationFileBytes);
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

std::string FolderWriteProblem(const std::string& folder) {
  // Up from the folder to the first level that is there: the component makes the missing ones
  // below it, so that level must be a folder the user can write into.
  std::string level = folder.empty() ? "." : folder;
  struct stat st {};
  while (::stat(level.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return level + ": " + std::strerror(errno);
    const std::string parent = ParentOf(level);
    if (parent == level) return level + ": " + std::strerror(errno);
    level = parent;
  }
  if (!S_ISDIR(st.st_mode)) return level + ": " + std::strerror(ENOTDIR);
  if (::access(level.c_str(), W_OK | X_OK) != 0) return level + ": " + std::strerror(errno);
  return {};
}
