// The folder of the user's message files: made private beside the data store, refused when it
// is a link or no folder.
#include "host/store/UserFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class UserFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "userfiles-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
  }
  void TearDown() override { fs::remove_all(m_root); }
  static unsigned ModeOf(const fs::path& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777u;
  }
  fs::path m_root;
};

TEST_F(UserFilesTest, TheFolderIsMadeOrMadePrivate) {
  std::string error;
  EXPECT_TRUE(MakeUserFilesFolder(m_root.string() + "/", &error)) << error;
  EXPECT_EQ(ModeOf(m_root / "Files"), 0700u);
  ::chmod((m_root / "Files").c_str(), 0755);
  EXPECT_TRUE(MakeUserFilesFolder(m_root.string() + "/", &error)) << error;
  EXPECT_EQ(ModeOf(m_root / "Files"), 0700u);
}

TEST_F(UserFilesTest, ALinkOrAFileIsRefused) {
  fs::create_directory(m_root / "elsewhere");
  fs::create_directory_symlink(m_root / "elsewhere", m_root / "Files");
  std::string error;
  EXPECT_FALSE(MakeUserFilesFolder(m_root.string() + "/", &error));
  EXPECT_NE(error, "");
  fs::remove(m_root / "Files");
  {
    std::FILE* f = std::fopen((m_root / "Files").c_str(), "w");
    std::fclose(f);
  }
  EXPECT_FALSE(MakeUserFilesFolder(m_root.string() + "/", &error));
}

}  // namespace
