/*
 * Opens a plug-in library and resolves its entry points, all or nothing: when one is missing, the
 * library is closed again and the reason stays readable. The function pointers may be called only
 * after Load has returned true and until Unload.
 */
#include "host/PluginLoader.h"

#include "platform/os/ProcessPaths.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace {

// Records a missing name instead of stopping, so one failed load reports them all.
template <class Fn>
Fn FindExport(void* hLibrary, const char* szName, std::vector<std::string>& missing) {
  // dlsym's result is a data pointer by its declaration; entry points are functions.
  void* p = ::dlsym(hLibrary, szName);
  if (!p) missing.emplace_back(szName);
  return reinterpret_cast<Fn>(p);
}

}  // namespace

bool CPluginLibrary::Load(const std::string& path) {
  Unload();
  m_strPath = path;
  m_strError.clear();
  m_missing.clear();

  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    m_strError = "no plug-in library at " + path;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    m_strError = path + " is not a file";
    return false;
  }
  // RTLD_NOW makes unresolved functions fail here rather than at a later call.
  m_hLibrary = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_hLibrary) {
    const char* szWhy = ::dlerror();
    m_strError = "cannot load " + path + ": " + (szWhy ? szWhy : "unknown reason");
    return false;
  }
  m_pfnGetClassObject =
      FindExport<PFN_DllGetClassObject>(m_hLibrary, "DllGetClassObject", m_missing);
  m_pfnCanUnloadNow = FindExport<PFN_DllCanUnloadNow>(m_hLibrary, "DllCanUnloadNow", m_missing);
  m_pfnRegisterServer =
      FindExport<PFN_DllRegisterServer>(m_hLibrary, "DllRegisterServer", m_missing);
  if (!m_missing.empty()) {
    m_strError = path + " is not a plug-in: it lacks";
    for (const std::string& name : m_missing) m_strError += " " + name;
    // Unload leaves m_strError and m_missing alone, so the caller can still read them.
    Unload();
    return false;
  }
  return true;
}

// True also when nothing is loaded, so the destructor may follow an explicit call.
bool CPluginLibrary::Unload() {
  m_pfnGetClassObject = nullptr;
  m_pfnCanUnloadNow = nullptr;
  m_pfnRegisterServer = nullptr;
  if (!m_hLibrary) return true;
  const bool bClosed = ::dlclose(m_hLibrary) == 0;
  m_hLibrary = nullptr;
  return bClosed;
}

std::string DefaultPluginPath() {
  const std::string folder = FolderOfPath(GetExecutablePath());
  return folder.empty() ? "libparlavox.so" : folder + "../lib/libparlavox.so";
}
