// The host's directory: what a new profile holds, what is cut and what refused, the files it will
// not touch, and the changes it tells.
#include "host/directory/DemoDirectory.h"
#include "host/directory/HostDirectory.h"
#include "kestrum/Records.h"

#include "tests/host/TestFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr GUID kDiscussion = GuidLiteral("{11111111-2222-3333-4444-555555555555}");

class DirectoryTest : public testing::Test {
 protected:
  std::string Path() const { return (m_folder / "directory.sqlite").string(); }

  std::unique_ptr<CHostDirectory> OpenOrFail() {
    std::string error;
    auto directory = CHostDirectory::Open(Path(), &error);
    EXPECT_TRUE(directory) << error;
    return directory;
  }

  // A directory holding users 1 to n.
  std::unique_ptr<CHostDirectory> WithUsers(int n) {
    auto directory = OpenOrFail();
    std::string error;
    for (int i = 1; i <= n; ++i)
      EXPECT_TRUE(directory->PutUser({i, "u" + std::to_string(i), "", 0, kStateOnline}, &error))
          << error;
    return directory;
  }

  pvtest::CTestFolder m_testFolder{"directory"};
  const fs::path& m_folder = m_testFolder.Path();
};

TEST_F(DirectoryTest, ANewProfileIsSeededWithUsersAndTwoDiscussionsOfTheSignedInUser) {
  {
    auto directory = OpenOrFail();
    ASSERT_TRUE(directory->IsNew());
    std::string error;
    ASSERT_TRUE(SeedDemoDirectory(*directory, 4242, &error)) << error;
  }
  struct stat info;
  ASSERT_EQ(::stat(Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  auto directory = OpenOrFail();  // what was seeded is in the file
  EXPECT_FALSE(directory->IsNew());
  const std::vector<CDirectoryUser> users = directory->Users();
  EXPECT_EQ(users.size(), 12u);
  std::set<int> faces;
  bool bChinese = false, bLatin = false;
  for (const CDirectoryUser& user : users) {
    faces.insert(user.nFace);
    bChinese = bChinese || static_cast<unsigned char>(user.name[0]) >= 0x80;
    bLatin = bLatin || std::isalpha(static_cast<unsigned char>(user.name[0]));
  }
  EXPECT_EQ(faces.size(), users.size());
  EXPECT_TRUE(bChinese && bLatin);
  ASSERT_TRUE(directory->FindUser(4242));
  EXPECT_EQ(directory->FindUser(4242)->nState, kStateOnline);
  EXPECT_FALSE(directory->FindUser(88)) << "the demo's own number stands for the signed-in user";

  const std::vector<CDirectoryDiscussion> discussions = directory->Discussions();
  ASSERT_EQ(discussions.size(), 2u);
  for (const CDirectoryDiscussion& discussion : discussions) {
    EXPECT_NE(std::find(discussion.members.begin(), discussion.members.end(), 4242),
              discussion.members.end());
    for (int32_t nUin : discussion.members) EXPECT_TRUE(directory->FindUser(nUin)) << nUin;
  }
}

TEST_F(DirectoryTest, TextsAreCutAtACharacterBoundaryToFitTheirFields) {
  auto directory = OpenOrFail();
  struct Case {
    std::string given, stored;
  } cases[] = {
      {"张伟张伟张伟", "张伟张伟张"},          // 18 bytes: five characters fit in 15
      {"abcdefghijklmnopqrst", "abcdefghijklmno"},  // 15 bytes and the terminator
      {"abcdefghijklmn张", "abcdefghijklmn"},  // the character would end in byte 17
      {"Bob", "Bob"},
  };
  int32_t nUin = 1;
  for (const Case& c : cases) {
    std::string error;
    ASSERT_TRUE(directory->PutUser({nUin, c.given, c.given, 0, kStateOnline}, &error)) << error;
    EXPECT_EQ(directory->FindUser(nUin)->name, c.stored) << c.given;
    EXPECT_EQ(directory->FindUser(nUin)->secondText, c.stored) << c.given;
    ++nUin;
  }
  std::string title;
  for (int i = 0; i < 50; ++i) title += "讨";  // 150 bytes
  std::string error;
  ASSERT_TRUE(directory->PutDiscussion({kDiscussion, title, {1}, 1}, &error)) << error;
  EXPECT_EQ(directory->FindDiscussion(kDiscussion)->title, title.substr(0, 126));
}

TEST_F(DirectoryTest, ValuesThatCannotBeStoredAreRefusedWithAReason) {
  auto directory = WithUsers(3);
  struct UserCase {
    CDirectoryUser user;
    const char* szReason;
  } userCases[] = {
      {{0, "zero", "", 0, kStateOnline}, "not a user number"},
      {{-5, "minus", "", 0, kStateOnline}, "not a user number"},
      {{9, "face", "", kHostFaceCount, kStateOnline}, "beyond the host's"},
      {{9, "face", "", -1, kStateOnline}, "beyond the host's"},
      {{9, "state", "", 0, 3}, "not online"},
  };
  for (const UserCase& c : userCases) {
    std::string error;
    EXPECT_FALSE(directory->PutUser(c.user, &error)) << c.user.name;
    EXPECT_NE(error.find(c.szReason), std::string::npos) << error;
  }
  EXPECT_FALSE(directory->FindUser(9));

  std::vector<int32_t> tooMany(kDiscussMemberCapacity + 1);
  for (std::size_t i = 0; i < tooMany.size(); ++i) tooMany[i] = int32_t(i + 1);
  struct DiscussionCase {
    std::vector<int32_t> members;
    const char* szReason;
  } discussionCases[] = {
      {{}, "at least one member"},
      {{1, 2, 77}, "user 77 is not in the directory"},
      {tooMany, "more than the 10240"},
  };
  for (const DiscussionCase& c : discussionCases) {
    std::string error;
    EXPECT_FALSE(directory->PutDiscussion({kDiscussion, "t", c.members, 1}, &error));
    EXPECT_NE(error.find(c.szReason), std::string::npos) << error;
  }
  EXPECT_FALSE(directory->FindDiscussion(kDiscussion));
  std::string error;
  EXPECT_FALSE(directory->SetUserState(77, kStateAway, &error));
  EXPECT_FALSE(directory->SetDiscussionOption(kDiscussion, 0, &error));
}

TEST_F(DirectoryTest, ADiscussionOfTheLargestSizeIsKeptWhole) {
  auto directory = WithUsers(int(kDiscussMemberCapacity));
  std::vector<int32_t> members(kDiscussMemberCapacity);
  for (std::size_t i = 0; i < members.size(); ++i) members[i] = int32_t(members.size() - i);
  std::string error;
  ASSERT_TRUE(directory->PutDiscussion({kDiscussion, "all", members, 1}, &error)) << error;
  EXPECT_EQ(directory->FindDiscussion(kDiscussion)->members, members);
}

TEST_F(DirectoryTest, TheDiscussionOfAMemberSetIsFoundOnlyForExactlyThatSet) {
  auto directory = WithUsers(4);
  std::string error;
  ASSERT_TRUE(directory->PutDiscussion({kDiscussion, "a", {1, 2, 3}, 1}, &error)) << error;
  EXPECT_EQ(directory->FindDiscussionOfMembers({3, 1, 2}), kDiscussion);
  EXPECT_EQ(directory->FindDiscussionOfMembers({3, 1, 2, 2}), kDiscussion);
  EXPECT_FALSE(directory->FindDiscussionOfMembers({1, 2}));
  EXPECT_FALSE(directory->FindDiscussionOfMembers({1, 2, 3, 4}));
}

TEST_F(DirectoryTest, ObserversHearEachChangeThatWasMade) {
  auto directory = WithUsers(2);
  std::vector<CDirectoryChange::Kind> heard;
  directory->AddObserver([&](const CDirectoryChange& change) { heard.push_back(change.kind); });
  std::string error;
  ASSERT_TRUE(directory->PutUser({3, "new", "", 0, kStateOffline}, &error));
  ASSERT_TRUE(directory->SetUserState(3, kStateAway, &error));
  ASSERT_TRUE(directory->PutUser({3, "renamed", "", 1, kStateAway}, &error));
  ASSERT_TRUE(directory->PutUser({3, "renamed", "", 1, kStateAway}, &error));  // no change
  ASSERT_TRUE(directory->PutDiscussion({kDiscussion, "t", {1, 2}, 1}, &error));
  ASSERT_TRUE(directory->SetDiscussionOption(kDiscussion, 0, &error));
  ASSERT_TRUE(directory->PutDiscussion({kDiscussion, "t", {1, 2, 3}, 0}, &error));
  using K = CDirectoryChange;
  EXPECT_EQ(heard, (std::vector<CDirectoryChange::Kind>{K::kUserAdded, K::kUserState,
                                                        K::kUserProfile, K::kDiscussionAdded,
                                                        K::kDiscussionProfile,
                                                        K::kDiscussionMembers}));
}

// A file that is not the directory is named and left exactly as it was.
TEST_F(DirectoryTest, AFileThatIsNotTheDirectoryIsNamedAndLeftAlone) {
  struct Case {
    const char* szName;
    std::function<void(const std::string&)> fnMake;
    const char* szReason;
  } cases[] = {
      {"text", [](const std::string& path) { std::ofstream(path) << "not a database at all\n"; },
       "is not a database"},
      {"foreign",
       [](const std::string& path) {
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE notes(x); INSERT INTO notes VALUES(1)", nullptr, nullptr,
                      nullptr);
         sqlite3_close(db);
       },
       "another program"},
      {"newer",
       [](const std::string& path) {
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE users(x); PRAGMA application_id = 1413830468; "
                          "PRAGMA user_version = 9",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "newer version"},
  };
  for (const Case& c : cases) {
    fs::remove(Path());
    c.fnMake(Path());
    ::chmod(Path().c_str(), 0600);
    const std::string before = pvtest::ReadFileBytes(Path());
    std::string error;
    EXPECT_FALSE(CHostDirectory::Open(Path(), &error)) << c.szName;
    EXPECT_NE(error.find(Path()), std::string::npos) << error;
    EXPECT_NE(error.find(c.szReason), std::string::npos) << error;
    EXPECT_EQ(pvtest::ReadFileBytes(Path()), before) << c.szName;
    EXPECT_FALSE(fs::exists(Path() + "-wal")) << c.szName;
  }
  fs::remove(Path());
  fs::create_symlink(m_folder / "elsewhere.sqlite", Path());
  std::string error;
  EXPECT_FALSE(CHostDirectory::Open(Path(), &error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(m_folder / "elsewhere.sqlite"));
}

}  // namespace
