// Every test program runs in a home of its own, so that nothing a test or the toolkit under it
// writes for the user (Qt's settings, font caches, plug-in registrations, data stores) reaches the
// real home, and nothing left there by an earlier run is read.
//
// The test mains make one before anything else: a fresh folder under the temporary folder
// ($TMPDIR, else /tmp) holding home/, config/, data/, cache/ and runtime/ (0700), named by HOME,
// XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR for the process and the
// programs it starts. A test that sets any of these itself still may. The folder goes, with
// everything in it, when the object does.
//
// PVTEST_HOME names the folder for the programs the test starts: a test program started by one
// (a death test's child, which runs the same main again and may end without returning) keeps the
// home it was given, which its parent removes.
#pragma once

#include <filesystem>

namespace pvtest {

class CPrivateHome {
 public:
  CPrivateHome();
  ~CPrivateHome();
  CPrivateHome(const CPrivateHome&) = delete;
  CPrivateHome& operator=(const CPrivateHome&) = delete;

  // False, with a line on standard error saying why, when the folders could not be made; the
  // environment is then left as it was and the program should not run its tests.
  bool Made() const { return !m_root.empty(); }
  const std::filesystem::path& Root() const { return m_root; }

 private:
  std::filesystem::path m_root;
  bool m_bOwned = false;  // made here, and removed here
};

}  // namespace pvtest
