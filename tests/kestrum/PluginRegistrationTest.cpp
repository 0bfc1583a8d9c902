// Where hosts and plug-ins agree to keep the registration files.
#include "kestrum/PluginRegistration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    // The old value is copied into a string before the variable is changed, because the pointer
    // from getenv may not survive setenv or unsetenv.
    if (const char* old = std::getenv(name)) m_old = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    // An absent m_old means the variable was not set, which is different from set but empty; only
    // the former is restored by unsetting.
    if (m_old)
      setenv(m_name, m_old->c_str(), 1);
    else
      unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

struct FolderCase {
  const char* xdg;
  const char* home;
  const char* folder;
  const char* whyNone;  // what the folder's absence is put down to
};

TEST(PluginRegistration, FolderFollowsTheXdgRules) {
  const FolderCase cases[] = {
      {"/cfg", "/home/u", "/cfg/tewhost/plugins", ""},
      {"/cfg///", "/home/u", "/cfg/tewhost/plugins", ""},
      {"relative/cfg", "/home/u", "/home/u/.config/tewhost/plugins", ""},
      {"", "/home/u/", "/home/u/.config/tewhost/plugins", ""},
      {nullptr, "/home/u", "/home/u/.config/tewhost/plugins", ""},
      {"/", "/home/u", "/tewhost/plugins", ""},
      {nullptr, "relative", "", "XDG_CONFIG_HOME is unset and HOME is relative (\"relative\")"},
      {"cfg", "", "", "XDG_CONFIG_HOME is relative (\"cfg\") and HOME is empty"},
      {"", nullptr, "", "XDG_CONFIG_HOME is empty and HOME is unset"},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(std::string("XDG_CONFIG_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                 " HOME=" + (c.home ? c.home : "(unset)"));
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(KestrumRegistrationFolder(), c.folder);
    std::string whyNone = "left from before";
    EXPECT_EQ(KestrumRegistrationFolder(&whyNone), c.folder);
    EXPECT_EQ(whyNone, c.whyNone);
  }
}

TEST(PluginRegistration, FileIsNamedAfterTheClass) {
  ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
  EXPECT_EQ(KestrumRegistrationFile(GuidLiteral("{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}")),
            "/cfg/tewhost/plugins/{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.ini");
  // Overrides the variable a second time. Destruction in reverse order first restores "/cfg" and
  // then the value from before the test.
  ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
  ScopedEnv noHome("HOME", nullptr);
  // Without a folder the whole path is empty, not a bare file name.
  EXPECT_EQ(KestrumRegistrationFile(GUID_NULL), "");
}

}  // namespace
