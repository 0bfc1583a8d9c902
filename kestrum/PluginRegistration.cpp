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

// What a variable that gives no absolute folder is: "NAME is unset", "... empty", "... relative".
std::string WhyNotAFolder(const char* szName) {
  const char* szValue = std::getenv(szName);
  if (!szValue) return std::string(szName) + " is unset";
  if (!*szValue) return std::string(szName) + " is empty";
  return std::string(szName) + " is relative (\"" + szValue + "\")";
}

}  // namespace

std::string KestrumRegistrationFolder(std::string* pWhyNone) {
  if (pWhyNone) pWhyNone->clear();
  std::string base;
  if (!AbsoluteFolder(std::getenv("XDG_CONFIG_HOME"), &base)) {
    if (!AbsoluteFolder(std::getenv("HOME"), &base)) {
      if (pWhyNone) *pWhyNone = WhyNotAFolder("XDG_CONFIG_HOME") + " and " + WhyNotAFolder("HOME");
      return {};
    }
    base += "/.config";
  }
  return base + "/tewhost/plugins";
}

std::string KestrumRegistrationFile(const CLSID& clsid) {
  std::string folder = KestrumRegistrationFolder();
  if (folder.empty()) return {};
  return folder + "/" + GuidToString(clsid) + kRegistrationFileExtension;
}
