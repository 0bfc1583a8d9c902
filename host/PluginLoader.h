// Loading a plug-in library and finding its three entry points.
#pragma once

#include "platform/com/Unknown.h"

#include <string>
#include <vector>

using PFN_DllGetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
using PFN_DllCanUnloadNow = HRESULT (*)();
using PFN_DllRegisterServer = HRESULT (*)();

// One loaded plug-in library. Unloads it when destroyed, unless Unload already did.
class CPluginLibrary {
 public:
  CPluginLibrary() = default;
  CPluginLibrary(const CPluginLibrary&) = delete;
  CPluginLibrary& operator=(const CPluginLibrary&) = delete;
  ~CPluginLibrary() { Unload(); }

  // Checks that the file is a whole shared library of this machine (a regular ELF file of this
  // class, byte order and processor, of type ET_DYN, whose program headers and loadable segments
  // lie within the file), then opens it and looks up the entry points. A file that fails the
  // check is never handed to the dynamic loader, which would map a truncated library and kill
  // the process on its first touch past the end. On failure the reason is in Error(), and
  // MissingExports() names each entry point the library lacks.
  bool Load(const std::string& path);
  bool Unload();

  const std::string& Path() const { return m_strPath; }
  const std::string& Error() const { return m_strError; }
  const std::vector<std::string>& MissingExports() const { return m_missing; }

  PFN_DllGetClassObject m_pfnGetClassObject = nullptr;
  PFN_DllCanUnloadNow m_pfnCanUnloadNow = nullptr;
  PFN_DllRegisterServer m_pfnRegisterServer = nullptr;

 private:
  void* m_hLibrary = nullptr;
  std::string m_strPath;
  std::string m_strError;
  std::vector<std::string> m_missing;
};

// Where the host looks for the plug-in when it is not told: beside itself in the build tree
// (bin/../lib) or in its install prefix (the same relative place).
std::string DefaultPluginPath();
