// The reference host run as a program: its report on the way through, and its refusals.
#include "tests/host/HostFixture.h"

#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using pvtest::EnvSetting;
using pvtest::HasLine;
using pvtest::HostTest;
using pvtest::ReadFileBytes;
using pvtest::RunResult;

TEST_F(HostTest, LoadsRegistersInitialisesAndUnloadsThePlugin) {
  // Entries that are not this plug-in's, or not entries at all, are passed over.
  fs::create_directories(RegistrationFolder());
  std::ofstream(RegistrationFolder() / "garbage.ini") << "[Component]\nCLSID=nonsense\n";
  std::ofstream(RegistrationFolder() / "binary.ini", std::ios::binary)
      << std::string("\0\x01\x02[Component]\n", 16);
  std::ofstream(RegistrationFolder() / "{00000000-0000-0000-0000-000000000001}.ini")
      << "[Component]\nCLSID={00000000-0000-0000-0000-000000000001}\nPath=/nowhere/lib.so\n";

  const RunResult run = RunHost({});  // the plug-in is found beside the host
  EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  const std::string library = fs::canonical(Lib("libparlavox.so")).string();
  EXPECT_TRUE(HasLine(run.out, "tewhost: plug-in library " + library, "")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "tewhost: data store " + StoreFile().string(), " opened"))
      << run.out;
  for (const char* szStep :
       {"DllRegisterServer", "DllGetClassObject(IClassFactory)", "CreateInstance",
        "QueryInterface(IKestrumPlugin)", "Attach", "Initialize", "OnPluginInitialize",
        "OnSetUser(88)", "Detach", "DllCanUnloadNow"})
    EXPECT_TRUE(HasLine(run.out, std::string("tewhost: ") + szStep + " ", "S_OK (0x00000000)"))
        << szStep << "\n"
        << run.out;
  EXPECT_TRUE(HasLine(run.out, "tewhost:   module name \"Parrlavox\"", "")) << run.out;
  EXPECT_TRUE(HasLine(run.out,
                      "tewhost:   plug-in asked for module "
                      "{49A42686-9127-8B6B-A5EB-617B67726E41} 1 time(s): given",
                      ""));
  EXPECT_TRUE(HasLine(run.out, "tewhost: Release ", "0 reference(s) left")) << run.out;
  // Loaded, the library serves its class to the whole process; unloaded, no longer.
  EXPECT_TRUE(HasLine(run.out, "tewhost: CoGetClassObject before unload ", "S_OK (0x00000000)"));
  EXPECT_TRUE(HasLine(run.out, "tewhost: CoGetClassObject after unload ",
                      "REGDB_E_CLASSNOTREG (0x80040154)"))
      << run.out;
  EXPECT_TRUE(
      HasLine(run.out, "tewhost: plug-in loaded, registered, initialised and unloaded", ""));

  // The plug-in's registration is the one the host read.
  const fs::path entry = RegistrationFolder() / "{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.ini";
  EXPECT_NE(ReadFileBytes(entry).find("Path=" + library + "\n"), std::string::npos);
  EXPECT_TRUE(HasLine(run.out, "tewhost: registration " + entry.string(), ""));
}

// The names of the library's dynamic symbols that keep is true of, or a single "(…)" naming why the
// file could not be read.
template <typename Keep>
std::vector<std::string> DynamicSymbols(const fs::path& library, Keep keep) {
  const std::string bytes = ReadFileBytes(library);
  std::vector<std::string> names;
  if (bytes.size() < sizeof(Elf64_Ehdr)) return {"(not an ELF file)"};
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof header);
  const auto within = [&](std::uint64_t offset, std::uint64_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
  };
  if (header.e_shentsize != sizeof(Elf64_Shdr) ||
      !within(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr)))
    return {"(no section table)"};
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), bytes.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[section.sh_link];
    if (!within(section.sh_offset, section.sh_size) || !within(strings.sh_offset, strings.sh_size))
      return {"(symbol table out of the file)"};
    for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, bytes.data() + section.sh_offset + at, sizeof symbol);
      if (!keep(symbol)) continue;
      names.push_back(symbol.st_name < strings.sh_size
                          ? std::string(bytes.c_str() + strings.sh_offset + symbol.st_name)
                          : std::string("(unnamed)"));
    }
  }
  return names;
}

// Symbols bound as unique ones (STB_GNU_UNIQUE): the loader never unloads a library that defines
// one, so the plug-in would outlive the host's dlclose.
TEST_F(HostTest, ThePluginLibraryHasNoSymbolThatKeepsItLoaded) {
  EXPECT_EQ(DynamicSymbols(Lib("libparlavox.so"),
                           [](const Elf64_Sym& symbol) {
                             return ELF64_ST_BIND(symbol.st_info) == STB_GNU_UNIQUE;
                           }),
            std::vector<std::string>{});
}

// What a host can bind to in the plug-in is its three entry points and nothing else: the code it
// is built from stays its own, whatever other module links the same code.
TEST_F(HostTest, ThePluginLibraryExportsOnlyItsEntryPoints) {
  std::vector<std::string> exported =
      DynamicSymbols(Lib("libparlavox.so"), [](const Elf64_Sym& symbol) {
        const unsigned bind = ELF64_ST_BIND(symbol.st_info);
        // Defined here (not imported), not a mark the linker sets (_end and the like).
        return symbol.st_shndx != SHN_UNDEF && symbol.st_shndx != SHN_ABS &&
               (bind == STB_GLOBAL || bind == STB_WEAK || bind == STB_GNU_UNIQUE);
      });
  std::sort(exported.begin(), exported.end());
  EXPECT_EQ(exported, (std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject",
                                                 "DllRegisterServer"}));
}

// The start pays for every library it loads. What it does not use is not loaded: libzip (and the
// libcrypto it stands on) waits for the first file zipped, Qt's form reader (and Qt OpenGL) for
// the first dialog, Qt's image plug-ins for a picture its own decoders cannot read.
TEST_F(HostTest, TheStartLoadsNoLibraryItDoesNotUse) {
  ASSERT_EQ(RunHost({"--once"}).nExitStatus, 0);  // the profile made
  const RunResult run = RunHost({"--once"}, {{"LD_DEBUG", "files"}});
  ASSERT_EQ(run.nExitStatus, 0) << run.out << run.err;
  // The loader's report names each object it loads: "file=NAME [0];  needed by ..." or
  // "...;  dynamically loaded by ...".
  std::vector<std::string> loaded;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t nAt = line.find("file=");
    if (nAt == std::string::npos || line.find("loaded by") == std::string::npos) continue;
    loaded.push_back(line.substr(nAt + 5, line.find(' ', nAt) - nAt - 5));
  }
  ASSERT_FALSE(loaded.empty()) << run.err;
  const auto anyLoaded = [&](const char* szPart) {
    return std::any_of(loaded.begin(), loaded.end(), [&](const std::string& name) {
      return name.find(szPart) != std::string::npos;
    });
  };
  EXPECT_TRUE(anyLoaded("libparlavox.so"));
  for (const char* szUnused : {"libzip.so", "libcrypto.so", "libtewzipengine.so", "/imageformats/",
                               "libQt6UiTools.so", "libQt6OpenGL", "libpvuiforms.so"})
    EXPECT_FALSE(anyLoaded(szUnused)) << szUnused;
}

TEST_F(HostTest, TheStoreOfAnEarlierRunIsOpenedAgain) {
  // The first run creates the store; the second must accept that same file.
  ASSERT_EQ(RunHost({}).nExitStatus, 0);
  ASSERT_TRUE(fs::is_regular_file(StoreFile()));
  const RunResult run = RunHost({});
  EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(HasLine(run.out, "tewhost: data store " + StoreFile().string(), " opened"))
      << run.out;
}

// A store the host cannot use: the plug-in still runs, without it; the user reads why, the run
// fails, and the file is left exactly as it was.
TEST_F(HostTest, AStoreTheHostCannotUseIsReportedLeftAsItIsAndFailsTheRun) {
  struct Case {
    const char* szName;
    std::function<void(const fs::path&)> make;
    const char* szReason;  // what follows the file's name
  };
  const Case cases[] = {
      {"of a newer schema",
       [this](const fs::path& file) {
         // A store of this build, its version raised as a later build would (the header's
         // big-endian user version at offset 60).
         ASSERT_EQ(RunHost({}).nExitStatus, 0);
         std::fstream store(file, std::ios::in | std::ios::out | std::ios::binary);
         store.seekp(60);
         store.write("\0\0\0\x63", 4);
       },
       " has schema version 99, which this host does not know"},
      {"not a database",
       [](const fs::path& file) { std::ofstream(file) << "notes of another program\n"; },
       " is not a database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    fs::remove_all(m_root / "data");
    fs::create_directories(StoreFile().parent_path());
    c.make(StoreFile());
    const std::string before = ReadFileBytes(StoreFile());

    const RunResult run = RunHost({});
    EXPECT_EQ(run.nExitStatus, 1) << run.out << run.err;
    EXPECT_TRUE(
        HasLine(run.out, "tewhost: data store " + StoreFile().string(), " unusable, see the log"))
        << run.out;
    EXPECT_TRUE(HasLine(run.out, "tewhost: OnSetUser(88) ", "S_OK (0x00000000)")) << run.out;
    EXPECT_TRUE(HasLine(run.err, "tewhost: the data store " + StoreFile().string() + c.szReason,
                        "; the file is left as it is and not used"))
        << run.err;
    EXPECT_TRUE(HasLine(run.err,
                        "tewhost: error: the plug-in ran without its data store: " +
                            StoreFile().string() + " could not be used",
                        ""))
        << run.err;
    EXPECT_EQ(ReadFileBytes(StoreFile()), before);
  }
}

// Paths that lead to no library: each is refused with what it is, before anything is loaded.
TEST_F(HostTest, ANewProfileGetsTheDemoDirectoryAndAForeignOneStopsTheHost) {
  const fs::path directory = m_root / "data/tewhost/88/directory.sqlite";
  RunResult run = RunHost({});
  EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_TRUE(HasLine(run.out, "tewhost: directory " + directory.string(),
                      " made, 12 users, 2 discussions"))
      << run.out;
  run = RunHost({});
  EXPECT_TRUE(HasLine(run.out, "tewhost: directory " + directory.string(),
                      " opened, 12 users, 2 discussions"))
      << run.out;

  fs::remove(directory);
  fs::remove(directory.string() + "-wal");
  fs::remove(directory.string() + "-shm");
  std::ofstream(directory) << "a note of another program\n";
  ::chmod(directory.c_str(), 0600);
  run = RunHost({});
  EXPECT_EQ(run.nExitStatus, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("tewhost: error: the directory " + directory.string() +
                         " is not a database"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFileBytes(directory), "a note of another program\n");
  EXPECT_EQ(run.out.find("CreateInstance"), std::string::npos) << "stopped before the plug-in";
}

TEST_F(HostTest, AnotherUserSignsInWithTheProfileGiven) {
  const fs::path profile = m_root / "profile";
  const RunResult run = RunHost({"--user", "4242", "--profile=" + profile.string(), "--once"});
  EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_TRUE(HasLine(run.out, "tewhost: directory " +
                                   (profile / "tewhost/4242/directory.sqlite").string(),
                      " made, 12 users, 2 discussions"))
      << run.out;
  EXPECT_TRUE(HasLine(run.out,
                      "tewhost: data store " + (profile / "tewhost/4242/datastore.sqlite").string(),
                      " opened"))
      << run.out;
  EXPECT_TRUE(HasLine(run.out, "tewhost: OnSetUser(4242) ", "S_OK (0x00000000)")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "tewhost: embedded network up, quiet", "")) << run.out;
  EXPECT_FALSE(fs::exists(StoreFile())) << "nothing in the XDG data folder";
}

TEST_F(HostTest, AScriptDrivesTheHostAndItsMembersToTheEnd) {
  const fs::path script = m_root / "talk.tew";
  std::ofstream(script) << R"(signin 4242
user 10001 "张伟张伟张伟张伟" "研发部" face 3 state online
discussion talk "项目" members 4242,10001,10002 option 0
print user 10001
expect "user 10001 \"张伟张伟张\" \"研发部\" face 3 online"
say talk 10001 "你好"
print queue talk
expect "queued none"
print messages talk
expect "message 1: from 10001 \"你好\" plain \"你好\" files none state 4"
say-file talk 10002 "a file" "../../etc/report.txt" "hello" after 100
print queue talk
expect "queued 1: from 10002 \"a file\" rich \"\" files none state 1"
wait 300
print queue talk
expect "queued none"
print messages talk
expect "message 2: from 10002 \"a file\" rich \"\" files "
expect "/tewhost/4242/received/"
state 10002 away
rename 10002 "Robert"
print user 10002
expect "\"Robert\" \"市场部\" face 2 away"
answer -5
send talk "hi there"
send talk "again"
print sent
expect "sent 1: \"hi there\" done -5\nsent 2: \"again\" done 0"
print discussion talk
expect "members 4242,10001,10002 option 0 queued 0"
)";
  RunResult run = RunHost({"--script", script.string()});
  EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_TRUE(HasLine(run.out, "tewhost: OnSetUser(4242) ", "S_OK (0x00000000)")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "tewhost: dlclose", "done")) << run.out;
  // The file went where the host chose, whatever name the member gave it.
  EXPECT_FALSE(fs::exists(m_root / "data/tewhost/etc"));

  std::ofstream(script) << "say talk 10001 \"hi\"\n";
  run = RunHost({"--script=" + script.string()});
  EXPECT_EQ(run.nExitStatus, 2);
  EXPECT_EQ(run.err, "tewhost: script line 1: no discussion is named talk\n");
  EXPECT_EQ(run.out, "") << "nothing ran";

  std::ofstream(script) << "print user 88\nexpect \"Nobody\"\nprint user 1\n";
  run = RunHost({"--script", script.string()});
  EXPECT_EQ(run.nExitStatus, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("tewhost: error: script line 2: expected \"Nobody\""), std::string::npos)
      << run.err;
  EXPECT_TRUE(HasLine(run.out, "user 88 \"我\"", "online")) << run.out;
  EXPECT_TRUE(HasLine(run.out, "tewhost: dlclose", "done")) << "unloaded all the same";
}

// The script drives the plug-in's own window: what arrives, what the user types and attaches and
// sends, and the member changes all show in it, and the sent message is in the store.
TEST_F(HostTest, AScriptDrivesThePluginsDiscussionWindow) {
  const fs::path notes = m_root / "notes.txt";
  std::ofstream(notes) << "attached content\n";
  const fs::path script = m_root / "window.tew";
  std::ofstream(script) << R"(signin 4242
user 10001 "张伟" "研发部" face 3 state online
user 10002 "Bob" "市场部" face 2 state online
discussion talk "项目" members 4242,10001,10002 option 0
open talk
print window talk title
expect "title \"项目\""
print window talk members
expect "members \"3人 (3人在线/0人离线/0人离开)\"\nmember 1: \"Bob(10002)\"\nmember 2: \"张伟(10001)\"\nmember 3: \"我(4242)\"\n"
say-picture talk 10001 "看" after 50
print window talk display
expect "display none"
wait 300
print window talk display
expect "display: 张伟(研发部) "
expect "display: 看\ndisplay: [object]"
press talk send
print window talk boxes
expect "box 1: "
type talk "hello there"
attach talk ")" + notes.string() + R"("
print window talk editor
expect "editor \"hello there[object]\""
press talk send
wait 300
print window talk editor
expect "editor \"\""
print window talk display
expect "\ndisplay: 我() "
expect "\ndisplay: hello there[object]\n"
state 10002 away
rename 10001 "Zhang"
print window talk members
expect "members \"3人 (2人在线/0人离线/1人离开)\"\nmember 1: \"Zhang(10001)\"\nmember 2: \"我(4242)\"\nmember 3: \"Bob(10002)\"\n"
print messages talk
expect "message 1: from 10001 \"看\" rich \"\" files "
expect "message 2: from 4242 \"[附件]hello there\" rich "
print window talk boxes
expect "box 1: "
close talk
)";
  RunResult run = RunHost({"--script", script.string()});
  EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("box 2:"), std::string::npos) << "the good send showed no box: " << run.out;
  EXPECT_TRUE(HasLine(run.out, "tewhost: dlclose", "done")) << run.out;

  // A closed window (its title bar's or its own close button) is gone; a file that is not there is not attached.
  const struct {
    const char* szCommand;
    const char* szError;
  } cases[] = {
      {"close talk\ntype talk \"x\"\n", "line 7: the discussion "},
      {"press talk close\nprint window talk title\n", "line 7: the discussion "},
      {"attach talk \"/nowhere/file\"\n", "line 6: /nowhere/file is not a file"},
  };
  for (const auto& c : cases) {
    std::ofstream(script) << "signin 4242\nuser 10001 \"A\" state online\n"
                             "discussion talk \"t\" members 4242,10001\nopen talk\n# \n"
                          << c.szCommand;
    run = RunHost({"--script", script.string()});
    EXPECT_EQ(run.nExitStatus, 1) << c.szCommand << run.out << run.err;
    EXPECT_NE(run.err.find(std::string("tewhost: error: script ") + c.szError), std::string::npos)
        << run.err;
  }

  std::ofstream(script) << "open talk\n";
  run = RunHost({"--script", script.string()});
  EXPECT_EQ(run.nExitStatus, 2);
  EXPECT_EQ(run.err, "tewhost: script line 1: no discussion is named talk\n");
}

// The main window of a script run: its own state reaches the open discussion's member list, a
// new discussion comes of its member dialog (owned by the main window, which the frame module
// answers) and opens, an arrival marks a discussion unread until it is opened from the list, and
// a received file shows in the status bar until it is there.
TEST_F(HostTest, AScriptDrivesTheMainWindow) {
  const fs::path script = m_root / "main.tew";
  std::ofstream(script) << R"(signin 4242
user 10001 "张伟" "研发部" face 3 state online
user 10002 "Bob" "市场部" face 2 state online
discussion talk "项目" members 4242,10001,10002 option 1
discussion other "别的" members 4242,10001 option 1
print main frame
expect "frame main window"
print main contacts
expect "contact 10002 \"Bob\" online \"市场部\"\n"
open talk
main state away
print main self
expect "self 4242 \"我\" away face 0 shown \"离开\""
print window talk members
expect "members \"3人 (2人在线/0人离线/1人离开)\""
main state online
print window talk members
expect "members \"3人 (3人在线/0人离线/0人离开)\""
say other 10001 "没有窗口"
print main discussions
expect "\"别的\" members 2 waiting 1 unread\n"
main open other
print window other display
expect "display: 没有窗口"
print main discussions
expect "\"别的\" members 2 waiting 0 read\n"
expect "\"项目\" members 3 waiting 0 read\n"
say talk 10002 "窗口不在前面"
print main discussions
expect "\"项目\" members 3 waiting 0 unread\n"
main open talk
print main discussions
expect "\"项目\" members 3 waiting 0 read\n"
main new "新话题" members 10001,10002 as fresh
print window fresh title
expect "title \"新话题\""
print main discussions
expect "\"新话题\" members 3 waiting 0 read\n"
main new cancel
say-file talk 10001 "文件" "a.txt" "x" after 500
wait 50
print main status
expect "network up "
expect "transfer \"接收文件… "
wait 800
print main status
expect "transfer \"文件已收到\""
main picture ")" + (m_root / "main.png").string() + R"(" beside fresh
)";
  RunResult run = RunHost({"--script", script.string()});
  EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_TRUE(HasLine(run.out, "tewhost: plug-in loaded", "unloaded")) << run.out;
  // Newest activity first: the new discussion, then the one spoken in last.
  const std::size_t nLast = run.out.rfind("\"新话题\" members 3");
  ASSERT_NE(nLast, std::string::npos);
  EXPECT_LT(nLast, run.out.find("\"项目\" members 3", nLast)) << run.out;
  EXPECT_LT(run.out.find("\"项目\" members 3", nLast), run.out.find("\"别的\" members 2", nLast));
  EXPECT_EQ(ReadFileBytes(m_root / "main.png").substr(1, 3), "PNG");

  // The dialog unanswered is cancelled, and a cancelled one makes nothing; what is not the main
  // window's is refused with the line.
  const struct {
    const char* szCommands;
    const char* szError;
  } cases[] = {
      {"main open {11111111-2222-3333-4444-555555555555}\n",
       "line 2: the discussion {11111111-2222-3333-4444-555555555555} is not in the directory"},
      {"main picture /nowhere/at/all.png\n",
       "line 2: the picture could not be written to /nowhere/at/all.png"},
      {"main new \"t\" members 10001\nprint window {11111111-2222-3333-4444-555555555555} title\n",
       "line 3: the discussion {11111111-2222-3333-4444-555555555555} has no open window"},
  };
  for (const auto& c : cases) {
    std::ofstream(script) << "user 10001 \"A\" state online\n" << c.szCommands;
    run = RunHost({"--script", script.string()});
    EXPECT_EQ(run.nExitStatus, 1) << c.szCommands << run.out << run.err;
    EXPECT_NE(run.err.find(std::string("tewhost: error: script ") + c.szError), std::string::npos)
        << run.err;
  }
}

// The main window's size, splitter and columns are the signed-in user's, kept from one run to
// the next under the XDG config folder; another user starts from the window's own.
TEST_F(HostTest, TheMainWindowsLayoutIsKeptBetweenRuns) {
  const fs::path script = m_root / "layout.tew";
  const std::string profile = "--profile=" + (m_root / "profile").string();
  std::ofstream(script) << "signin 4242\nprint main layout\nexpect \"layout size 760 480 \"\n"
                           "main size 900 560\n";
  RunResult run = RunHost({profile, "--script", script.string()});
  ASSERT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_TRUE(fs::exists(m_root / "config/tewhost/4242/mainwindow.ini"));
  // A script that only reads the layout leaves the person's file as it was.
  const fs::path settings = m_root / "config/tewhost/4242/mainwindow.ini";
  const fs::file_time_type written = fs::last_write_time(settings) - std::chrono::hours(1);
  fs::last_write_time(settings, written);
  std::ofstream(script) << "signin 4242\nprint main layout\nexpect \"layout size 900 560 \"\n";
  run = RunHost({profile, "--script", script.string()});
  EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
  EXPECT_EQ(fs::last_write_time(settings), written) << "a script that changed nothing wrote it";
  std::ofstream(script) << "signin 4243\nprint main layout\nexpect \"layout size 760 480 \"\n";
  run = RunHost({profile, "--script", script.string()});
  EXPECT_EQ(run.nExitStatus, 0) << run.out << run.err;
}

TEST_F(HostTest, APathThatNamesNoLibraryIsRefusedWithWhatItIs) {
  fs::create_directories(m_root / "folder");
  fs::create_symlink(m_root / "loop-b", m_root / "loop-a");
  fs::create_symlink(m_root / "loop-a", m_root / "loop-b");
  fs::create_symlink(m_root / "nothing-here", m_root / "dangling");
  ASSERT_EQ(::mkfifo((m_root / "pipe").c_str(), 0600), 0);
  std::ofstream(m_root / "libtext.so") << "Not a shared object: a text long enough to hold an ELF "
                                          "header, which it does not.\n";
  const struct {
    const char* szName;
    const char* szBefore;  // the error line is "tewhost: error: " szBefore path szAfter
    const char* szAfter;
  } cases[] = {
      {"nowhere/libparlavox.so", "no plug-in library at ", ""},
      {"loop-a", "cannot open the plug-in library ", ": Too many levels of symbolic links"},
      {"dangling", "", " is a symbolic link to a file that does not exist"},
      {"folder", "", " is not a regular file: it is a folder"},
      {"pipe", "", " is not a regular file: it is a pipe"},
      {"libtext.so", "", " is not a shared library: it is not an ELF file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szName);
    const std::string path = (m_root / c.szName).string();
    const RunResult run = RunHost({"--plugin", path});
    EXPECT_EQ(run.nExitStatus, 1) << run.err;
    EXPECT_NE(run.err.find(std::string("tewhost: error: ") + c.szBefore + path + c.szAfter + "\n"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(HasLine(run.out, "tewhost: plug-in library " + path, "")) << run.out;
  }
}

// The plug-in's own library, changed in one place, the way a damaged or foreign file would be.
// The host refuses each before the dynamic loader sees it: a truncated library used to end the
// host in a bus error inside dlopen, with no word of why.
TEST_F(HostTest, ALibraryThatIsNotAWholeLibraryOfThisMachineIsRefusedBeforeLoading) {
  std::string library = ReadFileBytes(Lib("libparlavox.so"));
  ASSERT_GE(library.size(), sizeof(ElfW(Ehdr)));
  ElfW(Ehdr) header;
  std::memcpy(&header, library.data(), sizeof(header));
  ASSERT_EQ(header.e_type, ET_DYN);
  const auto programHeader = [&](std::string& bytes, std::size_t i) {
    return bytes.data() + header.e_phoff + i * sizeof(ElfW(Phdr));
  };
  // The second loadable segment: where the file is cut, and which is made to reach past the end.
  std::size_t nSecondLoad = 0, nLoads = 0;
  ElfW(Phdr) second{};
  for (std::size_t i = 0; i < header.e_phnum && nLoads < 2; ++i) {
    ElfW(Phdr) segment;
    std::memcpy(&segment, programHeader(library, i), sizeof(segment));
    if (segment.p_type == PT_LOAD && ++nLoads == 2) {
      nSecondLoad = i;
      second = segment;
    }
  }
  ASSERT_EQ(nLoads, 2u);
  ASSERT_GT(second.p_offset, 0u);
  const auto setHeader = [&](std::string& bytes, auto ElfW(Ehdr)::*field, auto value) {
    ElfW(Ehdr) changed;
    std::memcpy(&changed, bytes.data(), sizeof(changed));
    changed.*field = value;
    std::memcpy(bytes.data(), &changed, sizeof(changed));
  };
  const unsigned otherMachine = header.e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;

  const struct Case {
    const char* szName;
    std::function<void(std::string&)> change;
    const char* szError;  // what follows the path
  } cases[] = {
      {"cut inside its loadable segments",
       [&](std::string& bytes) { bytes.resize(second.p_offset & ~std::size_t{4095}); },
       " is damaged or truncated: its loadable segment "},
      {"a loadable segment past the end",
       [&](std::string& bytes) {
         ElfW(Phdr) segment = second;
         segment.p_filesz = bytes.size();
         std::memcpy(programHeader(bytes, nSecondLoad), &segment, sizeof(segment));
       },
       " is damaged or truncated: its loadable segment "},
      {"program headers past the end",
       [&](std::string& bytes) { setHeader(bytes, &ElfW(Ehdr)::e_phoff, bytes.size() - 8); },
       " is damaged or truncated: its program headers reach past the end of the file"},
      {"shorter than a header", [](std::string& bytes) { bytes.resize(20); },
       " is not a shared library: at 20 bytes it is too short for an ELF header"},
      {"32-bit", [](std::string& bytes) { bytes[EI_CLASS] = ELFCLASS32; },
       " is not a library of this machine: it is 32-bit, this host is 64-bit"},
      {"big-endian", [](std::string& bytes) { bytes[EI_DATA] = ELFDATA2MSB; },
       " is not a library of this machine: it is big-endian, this host is little-endian"},
      {"another processor",
       [&](std::string& bytes) {
         setHeader(bytes, &ElfW(Ehdr)::e_machine, static_cast<ElfW(Half)>(otherMachine));
       },
       " is not a library of this machine: it is for "},
      {"an object file",
       [&](std::string& bytes) { setHeader(bytes, &ElfW(Ehdr)::e_type, ElfW(Half){ET_REL}); },
       " is not a shared library: it is a relocatable object file"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    std::string bytes = library;
    c.change(bytes);
    const fs::path path = m_root / ("libchanged" + std::to_string(++n) + ".so");
    std::ofstream(path, std::ios::binary) << bytes;
    const RunResult run = RunHost({"--plugin", path.string()});
    EXPECT_EQ(run.nExitStatus, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("tewhost: error: " + path.string() + c.szError), std::string::npos)
        << run.err;
    EXPECT_TRUE(HasLine(run.out, "tewhost: plug-in library " + path.string(), "")) << run.out;
    EXPECT_FALSE(HasLine(run.out, "tewhost: DllRegisterServer", "")) << run.out;
  }
}

TEST_F(HostTest, ALibraryWithoutTheEntryPointsIsNamedWithWhatItLacks) {
  const RunResult run = RunHost({"--plugin", Lib("libhosttest_noexports.so").string()});
  EXPECT_EQ(run.nExitStatus, 1);
  // The closing newline shows that the list ends there: DllGetClassObject, which the library does
  // export, must not be named.
  EXPECT_NE(run.err.find("is not a plug-in: it lacks DllCanUnloadNow DllRegisterServer\n"),
            std::string::npos)
      << run.err;
}

// Each step's line is written before the next step runs, so a plug-in that ends the process
// (here at once, without flushing anything) leaves the report up to it.
TEST_F(HostTest, APluginThatEndsTheProcessLeavesTheStepsPrintedBeforeIt) {
  const std::string library = fs::canonical(Lib("libhosttest_exits.so")).string();
  const RunResult run = RunHost({"--plugin", library});
  EXPECT_EQ(run.nExitStatus, 3) << run.err;
  EXPECT_EQ(run.out, "tewhost: plug-in library " + library + "\n");
}

TEST_F(HostTest, APluginThatDoesNotRegisterIsRefused) {
  // DllRegisterServer here answers S_OK without writing anything, so the host has to look for the
  // entry itself. The fresh config folder holds none from elsewhere.
  const RunResult run = RunHost({"--plugin", Lib("libhosttest_unregistered.so").string()});
  EXPECT_EQ(run.nExitStatus, 1);
  EXPECT_NE(run.err.find("left no registration entry in " + RegistrationFolder().string()),
            std::string::npos)
      << run.err;
}

// The plug-in can only answer a code when it cannot write its entry; the host says what it sees.
TEST_F(HostTest, ARegistrationThatCannotBeWrittenFailsWithTheReason) {
  const std::string home = (m_root / "home").string();
  const struct Case {
    const char* szName;
    std::vector<EnvSetting> env;
    std::string reason;  // what follows "DllRegisterServer answered SELFREG_E_CLASS (...); "
  } cases[] = {
      {"a file where a folder should be",
       {},
       "the registration folder " + RegistrationFolder().string() +
           " could not be written: " + (m_root / "config/tewhost").string() + ": Not a directory"},
      {"a relative HOME",
       {{"XDG_CONFIG_HOME", nullptr}, {"HOME", "relative/home"}},
       "there is no registration folder: XDG_CONFIG_HOME is unset and HOME is relative "
       "(\"relative/home\")"},
      {"a relative XDG_CONFIG_HOME and an empty HOME",
       {{"XDG_CONFIG_HOME", "config"}, {"HOME", ""}},
       "there is no registration folder: XDG_CONFIG_HOME is relative (\"config\") and HOME is "
       "empty"},
  };
  std::ofstream(m_root / "config/tewhost") << "a file where the folder should be";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    const RunResult run = RunHost({}, c.env);
    EXPECT_EQ(run.nExitStatus, 1) << run.out << run.err;
    EXPECT_TRUE(HasLine(run.out, "tewhost: DllRegisterServer ", "SELFREG_E_CLASS (0x80040201)"))
        << run.out;
    EXPECT_NE(run.err.find("tewhost: error: the plug-in could not register: DllRegisterServer "
                           "answered SELFREG_E_CLASS (0x80040201); " +
                           c.reason + "\n"),
              std::string::npos)
        << run.err;
  }
}

// However many files the folder holds, the entry the plug-in has just written is found, in the
// file named after its class.
TEST_F(HostTest, TheEntryIsFoundAmongManyOtherRegistrations) {
  fs::create_directories(RegistrationFolder());
  // Every other one a stranger's entry, the rest names of entries nobody filled in.
  for (unsigned i = 0; i < 20000; ++i) {
    char szName[64];
    std::snprintf(szName, sizeof szName, "{%08X-0000-0000-0000-000000000000}.ini", i + 1);
    std::ofstream file(RegistrationFolder() / szName);
    if (i % 2 == 0)
      file << "[Component]\nCLSID=" << std::string(szName, 38) << "\nPath=/nowhere/lib.so\n";
  }
  // A copy of the plug-in's entry under another class's name is not its registration.
  std::ofstream(RegistrationFolder() / "{00000000-0000-0000-0000-0000000000AA}.ini")
      << "[Component]\nCLSID={D3CFF443-4D86-4C6B-B937-E30EDDABCD81}\nPath="
      << fs::canonical(Lib("libparlavox.so")).string() << "\n";
  const RunResult run = RunHost({});
  EXPECT_EQ(run.nExitStatus, 0) << run.err;
  EXPECT_TRUE(
      HasLine(run.out,
              "tewhost: registration " +
                  (RegistrationFolder() / "{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.ini").string(),
              ""))
      << run.err;
}

// The command line is the host's own: Qt sees none of it (it would read "--plugin PATH" as its
// own "-plugin" option and complain about it).
TEST_F(HostTest, ThePluginIsNamedEitherWayAndQtIsNotGivenTheOption) {
  const std::string library = Lib("libparlavox.so").string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--plugin", library}, {"--plugin=" + library}}) {
    SCOPED_TRACE(args.front());
    const RunResult run = RunHost(args);
    EXPECT_EQ(run.nExitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(HasLine(run.out, "tewhost: plug-in library " + fs::canonical(library).string(), ""))
        << run.out;
  }
}

TEST_F(HostTest, AWrongCommandLineIsAUsageError) {
  const struct {
    std::vector<std::string> args;
    const char* szWhy;
  } cases[] = {
      {{"--plugin"}, "--plugin needs a path"},
      {{"--frobnicate"}, "unknown argument --frobnicate"},
      {{"--plugin", ""}, "--plugin was given an empty path"},
      {{"--plugin="}, "--plugin was given an empty path"},
      {{"--plugin", "/a.so", "--plugin=/b.so"}, "--plugin was given twice"},
      {{"--user"}, "--user needs a user number"},
      {{"--user", "0"}, "--user 0 is not a user number (1 to 2147483647)"},
      {{"--user=12ab"}, "--user 12ab is not a user number (1 to 2147483647)"},
      {{"--user", "99999999999"}, "--user 99999999999 is not a user number (1 to 2147483647)"},
      {{"--user", "5", "--user", "6"}, "--user was given twice"},
      {{"--profile"}, "--profile needs a folder"},
      {{"--profile="}, "--profile needs a folder"},
      {{"--script"}, "--script needs a file (or - for standard input)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szWhy);
    const RunResult run = RunHost(c.args);
    EXPECT_EQ(run.nExitStatus, 2);
    EXPECT_EQ(run.err, std::string("tewhost: ") + c.szWhy +
                           "\nusage: tewhost [--user N] [--profile DIR] [--plugin PATH] [--once] "
                           "[--script FILE|-] [--help]\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
