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
#include <string_view>

namespace {

std::optional<CRegistrationEntry> ParseEntry(std::string_view text) {
  // A missing key reads as empty text, which for the path fails the check below.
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

std::string FileNameOf(const CLSID& clsid) {
  return GuidToString(clsid) + kRegistrationFileExtension;
}

// The class whose registration file name is name, as registration writes it ("{CLSID}.ini",
// upper-case digits), or nothing for any other name.
std::optional<CLSID> ClassOfFileName(std::string_view name) {
  const std::string_view extension = kRegistrationFileExtension;
  if (!name.ends_with(extension)) return std::nullopt;
  CLSID clsid{};
  if (!GuidFromString(name.substr(0, name.size() - extension.size()), &clsid)) return std::nullopt;
  if (FileNameOf(clsid) != name) return std::nullopt;
  return clsid;
}

// Falls back to the path as given when realpath fails, so entries whose library is gone are
// compared by spelling.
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

std::optional<CRegistrationEntry> ReadRegistration(const std::string& folder, const CLSID& clsid) {
  const std::string file = folder + "/" + FileNameOf(clsid);
  const std::optional<std::string> text = ReadProfileFile(file, kMaxRegistrationFileBytes);
  if (!text) return std::nullopt;
  std::optional<CRegistrationEntry> entry = ParseEntry(*text);
  // A file under another class's name is a copy, not this class's registration.
  if (!entry || entry->clsid != clsid) return std::nullopt;
  entry->strFile = file;
  return entry;
}

std::vector<CRegistrationEntry> ReadRegistrations(const std::string& folder, std::string* pError) {
  if (pError) pError->clear();
  std::vector<std::pair<std::string, CLSID>> files;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec && ec != std::errc::no_such_file_or_directory && pError)
    *pError = "cannot read the folder " + folder + ": " + ec.message();
  for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (const std::optional<CLSID> clsid = ClassOfFileName(name))
      files.emplace_back(std::move(name), *clsid);
  }
  if (ec && pError && pError->empty() && ec != std::errc::no_such_file_or_directory)
    *pError = "the folder " + folder + " could not be read to its end: " + ec.message();
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<CRegistrationEntry> entries;
  for (const auto& [name, clsid] : files)
    if (std::optional<CRegistrationEntry> entry = ReadRegistration(folder, clsid))
      entries.push_back(std::move(*entry));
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
