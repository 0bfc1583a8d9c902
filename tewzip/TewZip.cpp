// Zip and UnZip hand their work to the zip engine, a module loaded the first time either is
// called: libzip and the libraries it stands on (libcrypto among them) cost every program that
// loads them time at its start, and most starts zip nothing.
#include "tewzip/TewZip.h"

#include "tewzip/ZipEngine_p.h"
#include "platform/os/ModuleBeside.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

struct CEngine {
  tewzip::PfnEngineCall pfnZip = nullptr;
  tewzip::PfnEngineCall pfnUnZip = nullptr;
};

// Loaded once and kept for the life of the process. A module that is missing or lacks an entry
// point is said once on standard error; every call then fails with TEWZIP_E_INTERNAL.
const CEngine& Engine() {
  static const CEngine engine = [] {
    CEngine loaded;
    std::string path, why;
    void* hModule = pvos::OpenModuleBeside(reinterpret_cast<const void*>(&Engine),
                                           tewzip::kEngineFileName, &path, &why);
    if (hModule == nullptr) {
      std::fprintf(stderr, "tewzip: the zip engine %s cannot be loaded: %s\n",
                   path.empty() ? tewzip::kEngineFileName : path.c_str(), why.c_str());
      return loaded;
    }
    loaded.pfnZip = reinterpret_cast<tewzip::PfnEngineCall>(::dlsym(hModule, tewzip::kEngineZip));
    loaded.pfnUnZip =
        reinterpret_cast<tewzip::PfnEngineCall>(::dlsym(hModule, tewzip::kEngineUnZip));
    if (loaded.pfnZip == nullptr || loaded.pfnUnZip == nullptr) {
      std::fprintf(stderr, "tewzip: the zip engine %s lacks its entry points\n", path.c_str());
      loaded = CEngine{};
    }
    return loaded;
  }();
  return engine;
}

bool IsEmpty(const char* szPath) {
  return szPath == nullptr || szPath[0] == '\0';
}

}  // namespace

extern "C" int Zip(const char* source, const char* destination) {
  if (IsEmpty(source) || IsEmpty(destination)) return TEWZIP_E_ARGUMENT;
  const CEngine& engine = Engine();
  return engine.pfnZip ? engine.pfnZip(source, destination) : TEWZIP_E_INTERNAL;
}

extern "C" int UnZip(const char* archive, const char* target) {
  if (IsEmpty(archive) || IsEmpty(target)) return TEWZIP_E_ARGUMENT;
  const CEngine& engine = Engine();
  return engine.pfnUnZip ? engine.pfnUnZip(archive, target) : TEWZIP_E_INTERNAL;
}
