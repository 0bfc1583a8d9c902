// The module's entry points: the class factory, the unload check, the process registry entry
// made at load, and the registration file.
#include "kestrum/PluginHost.h"
#include "platform/com/Assert.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComPtr.h"
#include "platform/richedit/RichEditCtrl.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "plugin/Parlavox.h"
#include "plugin/Registration.h"
#include "plugin/TEWPlugin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Drives the module through its exported functions and checks the answers a COM caller would get.
// The class factory tests share one module-wide count, read through ParlavoxCanUnloadNow: live
// plug-ins and server locks raise it, and S_OK means it is back at zero. A test that left an
// object or lock behind would therefore upset the ones after it, so references sit in ComPtr
// locals and locks are paired. The registration tests instead point the environment at a scratch
// folder and inspect the files written there.
constexpr IID kSomeOtherIid = GuidLiteral("{12345678-1234-1234-1234-123456789ABC}");

// Uses EXPECT because ASSERT cannot return from a function with a result; on failure the caller
// gets an empty pointer and has to check it where that matters.
ComPtr<IClassFactory> Factory() {
  ComPtr<IClassFactory> pFactory;
  EXPECT_EQ(ParlavoxGetClassObject(CLSID_TEWPlugin, IID_IClassFactory, pFactory.PutVoid()), S_OK);
  return pFactory;
}

TEST(ClassFactoryTest, ThePluginKeepsTheModuleLoadedWhileItLives) {
  // The baseline: something still alive from an earlier test stops this one here, before the later
  // answers could mislead.
  ASSERT_EQ(ParlavoxCanUnloadNow(), S_OK);
  ComPtr<IClassFactory> pFactory = Factory();
  ASSERT_TRUE(pFactory);
  EXPECT_EQ(ParlavoxCanUnloadNow(), S_OK);  // holding the factory alone does not

  ComPtr<IKestrumPlugin> pPlugin;
  ASSERT_EQ(pFactory->CreateInstance(nullptr, IID_IKestrumPlugin, pPlugin.PutVoid()), S_OK);
  ASSERT_TRUE(pPlugin);
  EXPECT_EQ(ParlavoxCanUnloadNow(), S_FALSE);

  // Each request makes a new object.
  ComPtr<IKestrumPlugin> pSecond;
  ASSERT_EQ(pFactory->CreateInstance(nullptr, IID_IKestrumPlugin, pSecond.PutVoid()), S_OK);
  // Compared while both are alive, so a reused address cannot pass for the same object.
  EXPECT_FALSE(pSecond == pPlugin);
  pSecond.Reset();
  // The count has gone 0, 1, 2 and back to 1, so releasing one of two plug-ins must not free the
  // module.
  EXPECT_EQ(ParlavoxCanUnloadNow(), S_FALSE);

  pPlugin.Reset();
  EXPECT_EQ(ParlavoxCanUnloadNow(), S_OK);
}

TEST(ClassFactoryTest, ThePluginIsTheDiscussionPlugin) {
  ComPtr<IKestrumPlugin> pPlugin;
  ASSERT_EQ(Factory()->CreateInstance(nullptr, IID_IKestrumPlugin, pPlugin.PutVoid()), S_OK);
  CLSID clsid{};
  EXPECT_EQ(pPlugin->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_TEWPlugin);
  BSTR name = nullptr;
  ASSERT_EQ(pPlugin->GetModuleName(&name), S_OK);
  EXPECT_EQ(BstrView(name), u"Parrlavox");
  // The caller owns the returned string and has to free it.
  SysFreeString(name);
  // The automation interface is on the plug-in's own table.
  auto pDispatch = ComPtr<IUnknown>::Query(pPlugin.Get(), IID_ITEWPluginDispatch);
  EXPECT_TRUE(pDispatch);
}

TEST(ClassFactoryTest, RefusesAggregationAndUnknownInterfaces) {
  ComPtr<IClassFactory> pFactory = Factory();
  // A non-null start value makes the null checks below meaningful: they pass only if the failing
  // call cleared the output itself. It is set again before the second call because the first has
  // already cleared it.
  void* pv = reinterpret_cast<void*>(0x1);
  IUnknown* pOuter = pFactory.Get();  // any object will do as the would-be outer one
  EXPECT_EQ(pFactory->CreateInstance(pOuter, IID_IUnknown, &pv), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(pv, nullptr);
  pv = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(pFactory->CreateInstance(nullptr, kSomeOtherIid, &pv), E_NOINTERFACE);
  EXPECT_EQ(pv, nullptr);
  EXPECT_EQ(pFactory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
  // Nothing made along the way is left alive.
  EXPECT_EQ(ParlavoxCanUnloadNow(), S_OK);
}

TEST(ClassFactoryTest, LockServerCountsInTheModule) {
  ComPtr<IClassFactory> pFactory = Factory();
  EXPECT_EQ(pFactory->LockServer(TRUE), S_OK);
  EXPECT_EQ(ParlavoxCanUnloadNow(), S_FALSE);
  EXPECT_EQ(pFactory->LockServer(FALSE), S_OK);
  EXPECT_EQ(ParlavoxCanUnloadNow(), S_OK);
  // An unlock without a lock is the caller's error; the count does not go below zero.
  EXPECT_EQ(pFactory->LockServer(FALSE), E_UNEXPECTED);
  EXPECT_EQ(ParlavoxCanUnloadNow(), S_OK);
}

#if PV_ASSERTS_ON
// The static factory never goes, but a release below the callers' references is still a fault.
TEST(ClassFactoryTest, AReleaseWithoutAReferenceStopsWhereChecksAreOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the module may have started threads
  IClassFactory* pFactory = nullptr;
  ASSERT_EQ(ParlavoxGetClassObject(CLSID_TEWPlugin, IID_IClassFactory,
                                   reinterpret_cast<void**>(&pFactory)),
            S_OK);
  // Every reference let go (the class registry's too), and one more.
  EXPECT_DEATH(
      {
        while (pFactory->Release() > 1) {
        }
        pFactory->Release();
      },
      "Release without a reference");
  pFactory->Release();
}
#endif

TEST(ClassFactoryTest, LockServerCannotReleaseTheLockOfALivePlugin) {
  ComPtr<IClassFactory> pFactory = Factory();
  ComPtr<IKestrumPlugin> pPlugin;
  ASSERT_EQ(pFactory->CreateInstance(nullptr, IID_IKestrumPlugin, pPlugin.PutVoid()), S_OK);
  // The plug-in holds the module's count at 1 but no server lock was taken, so the unlock must be
  // refused. Judging by the total alone would let it drop to 0 and report the module unloadable
  // under a live object.
  EXPECT_EQ(pFactory->LockServer(FALSE), E_UNEXPECTED);
  EXPECT_EQ(ParlavoxCanUnloadNow(), S_FALSE);
  pPlugin.Reset();
  EXPECT_EQ(ParlavoxCanUnloadNow(), S_OK);
  // The module's count is still whole: a later lock and unlock pair balances.
  EXPECT_EQ(pFactory->LockServer(TRUE), S_OK);
  EXPECT_EQ(pFactory->LockServer(FALSE), S_OK);
  EXPECT_EQ(ParlavoxCanUnloadNow(), S_OK);
}

TEST(ClassObjectTest, AnswersOnlyForItsClass) {
  void* pv = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(ParlavoxGetClassObject(kSomeOtherIid, IID_IClassFactory, &pv),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(pv, nullptr);
  EXPECT_EQ(ParlavoxGetClassObject(CLSID_TEWPlugin, kSomeOtherIid, &pv), E_NOINTERFACE);
  EXPECT_EQ(pv, nullptr);
  EXPECT_EQ(ParlavoxGetClassObject(CLSID_TEWPlugin, IID_IClassFactory, nullptr), E_POINTER);
}

TEST(ClassObjectTest, LoadingRegisteredTheFactoryWithTheProcess) {
  ComPtr<IKestrumPlugin> pPlugin;
  // Goes through the process's class registry instead of the module's own export. The test
  // registers nothing first, so success depends on the entry made at load.
  EXPECT_EQ(CoCreateInstance(CLSID_TEWPlugin, nullptr, CLSCTX_INPROC_SERVER, IID_IKestrumPlugin,
                             pPlugin.PutVoid()),
            S_OK);
  EXPECT_TRUE(pPlugin);
}

// The host's templates name the editors "QTextEdit"; the module's start makes the template loader
// build them as rich edit controls.
TEST(ModuleStartTest, TheTemplatesEditorsBecomeRichEditControls) {
  // Compares function addresses, so no widget has to be built.
  EXPECT_EQ(FindControlWidgetClass("QTextEdit"), &CRichEditCtrl::CreateControlWidget);
}

// --- Registration -------------------------------------------------------------------------------

// Runs with XDG_CONFIG_HOME and HOME pointed into a folder of the test's own.
class RegistrationTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps tests running side by side out of each other's folders.
    m_root =
        fs::temp_directory_path() / ("parlavox-reg-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // A reused process id could bring back a folder left by an interrupted run.
    fs::remove_all(m_root);
    // Only "home" is made. "config" stays absent, so registration has to create its whole folder
    // chain, and one test can put a plain file at that name.
    fs::create_directories(m_root / "home");
    // Both values must be saved before the setenv calls overwrite them.
    Save("XDG_CONFIG_HOME", m_savedXdg);
    Save("HOME", m_savedHome);
    ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
    ::setenv("HOME", (m_root / "home").c_str(), 1);
  }
  void TearDown() override {
    Restore("XDG_CONFIG_HOME", m_savedXdg);
    Restore("HOME", m_savedHome);
    fs::remove_all(m_root);
  }
  // Copies the text, since a later setenv may invalidate getenv's pointer, and keeps "unset" apart
  // from "set but empty" so that Restore can bring back either.
  static void Save(const char* szName, std::optional<std::string>& saved) {
    const char* sz = std::getenv(szName);
    saved = sz ? std::optional<std::string>(sz) : std::nullopt;
  }
  static void Restore(const char* szName, const std::optional<std::string>& saved) {
    if (saved)
      ::setenv(szName, saved->c_str(), 1);
    else
      ::unsetenv(szName);
  }
  // A file that cannot be opened reads as an empty string, so the searches in it fail instead of
  // throwing.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // With the error code, a missing folder gives an empty list, not an exception. Directory order
  // is unspecified, so compare whole lists only when at most one name is expected.
  static std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
      names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path m_root;
  std::optional<std::string> m_savedXdg, m_savedHome;
};

TEST_F(RegistrationTest, RegisterServerWritesTheClassEntry) {
  EXPECT_EQ(ParlavoxRegisterServer(), S_OK);
  const fs::path folder = m_root / "config/tewhost/plugins";
  EXPECT_EQ(FilesIn(folder),
            std::vector<std::string>{"{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.ini"});
  // The library holding the code: in this test, the test program itself.
  char szExe[PATH_MAX];
  ASSERT_NE(::realpath("/proc/self/exe", szExe), nullptr);
  const std::string text = Read(folder / "{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.ini");
  // The line breaks on both sides make these whole-line matches: "Path=/a/b.old" would not pass
  // for "Path=/a/b".
  EXPECT_NE(text.find("\n[Component]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nCLSID={D3CFF443-4D86-4C6B-B937-E30EDDABCD81}\n"), std::string::npos);
  EXPECT_NE(text.find("\nProgID=TEWPlugin.DiscussPlugin\n"), std::string::npos);
  EXPECT_NE(text.find("\nPath=" + std::string(szExe) + "\n"), std::string::npos) << text;

  // Registering again replaces the entry and leaves no temporary file.
  EXPECT_EQ(ParlavoxRegisterServer(), S_OK);
  EXPECT_EQ(FilesIn(folder).size(), 1u);
}

// A host told S_OK looks for an entry; when none could be written, registration says so.
TEST_F(RegistrationTest, NowhereToWriteFailsTheRegistration) {
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(ParlavoxRegisterServer(), SELFREG_E_CLASS);
}

TEST_F(RegistrationTest, AFolderThatCannotBeMadeFailsTheRegistration) {
  std::ofstream(m_root / "config") << "a file where the folder should be";
  EXPECT_EQ(ParlavoxRegisterServer(), SELFREG_E_CLASS);
  EXPECT_TRUE(fs::is_regular_file(m_root / "config"));
}

TEST_F(RegistrationTest, TextsThatWouldBreakTheIniAreRefused) {
  const std::string folder = (m_root / "plugins").string();
  // Written as it stands, this one value would spread over three lines and add a second section
  // with its own Path.
  EXPECT_FALSE(WriteRegistrationFile(folder, CLSID_TEWPlugin, "TEWPlugin.DiscussPlugin",
                                     "/lib/x.so\n[Component]\nPath=/tmp/evil.so"));
  EXPECT_FALSE(WriteRegistrationFile(folder, CLSID_TEWPlugin, "Prog\rID", "/lib/x.so"));
  EXPECT_FALSE(WriteRegistrationFile(folder, CLSID_TEWPlugin, "TEWPlugin.DiscussPlugin", ""));
  // Holds whether the folder was never made or was left empty.
  EXPECT_TRUE(FilesIn(folder).empty());
  EXPECT_TRUE(
      WriteRegistrationFile(folder, CLSID_TEWPlugin, "TEWPlugin.DiscussPlugin", "/lib/x.so"));
  // The same folder and class succeed with plain texts, so the refusals above came from the texts.
  EXPECT_EQ(FilesIn(folder).size(), 1u);
}

// The host registers the plug-in on every start: an entry that is already current is left as it
// is (same file, never rewritten), and anything else in its place is replaced by the entry.
TEST_F(RegistrationTest, ACurrentEntryIsLeftAndAnyOtherFileReplaced) {
  const std::string folder = (m_root / "plugins").string();
  const fs::path entry = fs::path(folder) / "{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.ini";
  const auto write = [&] {
    return WriteRegistrationFile(folder, CLSID_TEWPlugin, "TEWPlugin.DiscussPlugin", "/lib/x.so");
  };
  const auto inode = [&] {
    struct stat st {};
    return ::lstat(entry.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  ASSERT_TRUE(write());
  const std::string current = Read(entry);
  const ino_t written = inode();
  ASSERT_TRUE(write());
  EXPECT_EQ(inode(), written);
  EXPECT_EQ(FilesIn(folder).size(), 1u);

  struct Case {
    const char* szName;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"another library's path",
       [&] {
         ASSERT_TRUE(WriteRegistrationFile(folder, CLSID_TEWPlugin, "TEWPlugin.DiscussPlugin",
                                           "/lib/y.so"));
       }},
      {"the entry and more", [&] { std::ofstream(entry, std::ios::app) << "Extra=1\n"; }},
      {"the entry cut short", [&] { fs::resize_file(entry, current.size() - 1); }},
      {"the entry with another mode", [&] { fs::permissions(entry, fs::perms::owner_read); }},
      {"a link to the entry",
       [&] {
         const fs::path target = m_root / "elsewhere.ini";
         fs::copy_file(entry, target, fs::copy_options::overwrite_existing);
         fs::permissions(target, fs::perms(0644));
         fs::remove(entry);
         fs::create_symlink(target, entry);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    c.spoil();
    ASSERT_TRUE(write());
    EXPECT_FALSE(fs::is_symlink(entry));
    EXPECT_EQ(fs::status(entry).permissions(), fs::perms(0644));
    EXPECT_EQ(Read(entry), current);
    EXPECT_EQ(FilesIn(folder).size(), 1u);
  }
}

}  // namespace
