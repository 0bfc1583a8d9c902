// Modules that a library loads from its own folder the first time it needs them (the zip engine,
// the form reader): the same folder in the build tree and in an install, whatever the working
// folder or the program. Header only, so that a library with no other dependency on the platform
// (the zip library) can use it too.
#pragma once

#include <dlfcn.h>

#include <string>

namespace pvos {

// Opens fileName from the folder of the module that holds pAnchor (an address in the caller's
// own library), RTLD_NOW | RTLD_LOCAL. *pPath is the path tried (empty when the folder is
// unknown); on failure the result is null and *pWhy says why.
inline void* OpenModuleBeside(const void* pAnchor, const char* szFileName, std::string* pPath,
                              std::string* pWhy) {
  pPath->clear();
  Dl_info info{};
  if (::dladdr(pAnchor, &info) == 0 || info.dli_fname == nullptr) {
    *pWhy = "the folder of the module that loads it is unknown";
    return nullptr;
  }
  const std::string library = info.dli_fname;
  const std::size_t nSlash = library.rfind('/');
  if (nSlash == std::string::npos) {
    *pWhy = "the folder of the module that loads it is unknown";
    return nullptr;
  }
  *pPath = library.substr(0, nSlash + 1) + szFileName;
  void* hModule = ::dlopen(pPath->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (hModule == nullptr) {
    const char* szWhy = ::dlerror();
    *pWhy = szWhy ? szWhy : "it cannot be loaded";
  }
  return hModule;
}

}  // namespace pvos
