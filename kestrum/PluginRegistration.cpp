/*
 * Builds registration paths from environment variables alone, without touching the file system, so
 * a returned folder need not exist.
 */
#include "kestrum/PluginRegistration.h"

#include <cstdlib>

namespace {

// An absolute folder without its trailing slashes ("/" becomes ""), or nothing.
bool AbsoluteFolder(const char* value, std::string* out) {
  if (!value || value[0] != '/') return false;
  *out = value;
  while (!out->empty() && out->back() == '/') out->pop_back();
  return true;
}

}  // namespace

std::string KestrumRegistrationFolder() {
  std::string base;
  // An unset, empty or relative value falls through to HOME; HOME set to "/" gives "/.config",
  // with no doubled slash.
  if (!AbsoluteFolder(std::getenv("XDG_CONFIG_HOME"), &base)) {
    if (!AbsoluteFolder(std::getenv("HOME"), &base)) return {};
    base += "/.config";
  }
  return base + "/tewhost/plugins";
}

std::string KestrumRegistrationFile(const CLSID& clsid) {
  std::string folder = KestrumRegistrationFolder();
  if (folder.empty()) return {};
  return folder + "/" + GuidToString(clsid) + kRegistrationFileExtension;
}
