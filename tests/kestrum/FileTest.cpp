// CFile: a round trip through a real file, and the refusals that keep callers safe.
#include "kestrum/File.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Gives each test a fresh temporary directory and runs CFile against a real file in it. SetUp
// creates the directory, the tests open the one file named by Path(), and TearDown deletes that
// file before the directory, since rmdir only removes an empty one. The tests cover reading and
// writing, truncation on create, and the answers of an object that has no file open.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kestrum_file_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::remove((m_dir + "/a.bin").c_str());
    rmdir(m_dir.c_str());
  }
  std::string Path() const { return m_dir + "/a.bin"; }
  std::string m_dir;
};

TEST_F(FileTest, WritesReadsBackAndReportsLength) {
  CFile out;
  ASSERT_TRUE(out.Open(Path().c_str(), CFile::modeWrite | CFile::modeCreate));
  EXPECT_TRUE(out.Write("hello world", 11));
  EXPECT_EQ(out.GetLength(), 11);
  out.Close();
  EXPECT_FALSE(out.IsOpen());

  CFile in;
  ASSERT_TRUE(in.Open(Path().c_str(), CFile::modeRead | CFile::shareDenyWrite));
  EXPECT_EQ(in.GetFilePath(), Path());
  char buf[32] = {};
  EXPECT_EQ(in.Read(buf, 5), 5u);
  EXPECT_EQ(std::string(buf, 5), "hello");
  EXPECT_EQ(in.Read(buf, sizeof buf), 6u);  // the rest, then the end
  EXPECT_EQ(std::string(buf, 6), " world");
  EXPECT_EQ(in.Read(buf, sizeof buf), 0u);
  EXPECT_EQ(in.Seek(6), 6);
  EXPECT_EQ(in.Read(buf, 5), 5u);
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_FALSE(in.Write("x", 1));  // opened for reading only
}

TEST_F(FileTest, CreateTruncatesUnlessToldToKeep) {
  CFile f;
  ASSERT_TRUE(f.Open(Path().c_str(), CFile::modeWrite | CFile::modeCreate));
  f.Write("12345", 5);
  // Opens again while the object still has the file open; the 5 bytes already written must survive
  // because of modeNoTruncate.
  ASSERT_TRUE(
      f.Open(Path().c_str(), CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate));
  EXPECT_EQ(f.GetLength(), 5);
  ASSERT_TRUE(f.Open(Path().c_str(), CFile::modeWrite | CFile::modeCreate));
  EXPECT_EQ(f.GetLength(), 0);
}

TEST_F(FileTest, RefusesWhatItCannotOpenAndDoesNothingWhenClosed) {
  CFile f;
  EXPECT_FALSE(f.Open((m_dir + "/missing").c_str(), CFile::modeRead));
  EXPECT_FALSE(f.Open(m_dir.c_str(), CFile::modeRead));  // a directory
  EXPECT_FALSE(f.Open(nullptr, CFile::modeRead));
  EXPECT_FALSE(f.Open("", CFile::modeRead));
  EXPECT_FALSE(f.Open(Path().c_str(), 0x3 | CFile::modeCreate));  // no such access mode
  char buf[4];
  // Each Open above failed, so the object is still closed: reads give 0 bytes, writes fail, and
  // length and position are -1.
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
  EXPECT_FALSE(f.Write("x", 1));
  EXPECT_EQ(f.GetLength(), -1);
  EXPECT_EQ(f.Seek(0), -1);
}

}  // namespace
