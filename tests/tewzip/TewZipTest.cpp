#include "tewzip/TewZip.h"

#include "tests/support/FileBytes.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using pvtest::ReadFile;
using pvtest::WriteFile;

// Lists one level only and includes names starting with a dot, so a hidden temporary file shows up
// as well. The set makes comparisons independent of the order in which the directory is read.
std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Reads from the highest byte down, shifting the earlier ones up: the bytes 10 27 00 00 (hex) give
// 0x2710, which is 10000. The caller must make sure that nOffset + 3 lies inside the string.
uint32_t Le32(const std::string& bytes, std::size_t nOffset) {
  uint32_t n = 0;
  // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and set all
  // the higher bits of the result.
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[nOffset + i]);
  return n;
}
// Overwrites four bytes in place and leaves the length alone, so the offsets stored elsewhere in
// the archive stay valid.
void PutLe32(std::string* pBytes, std::size_t nOffset, uint32_t n) {
  for (int i = 0; i < 4; ++i) (*pBytes)[nOffset + i] = static_cast<char>((n >> (8 * i)) & 0xff);
}

// Rewrites the uncompressed size of a one-entry archive in both of its headers, so that the
// archive stays consistent and only the content can show the lie.
void PatchDeclaredSize(std::string* pArchive, uint32_t nSize) {
  // A failed ASSERT returns from this helper only; the calling test goes on with the archive
  // unpatched.
  ASSERT_EQ(pArchive->compare(0, 4, "PK\x03\x04"), 0);
  const std::size_t nCentral = pArchive->find("PK\x01\x02");
  ASSERT_NE(nCentral, std::string::npos);
  // In a zip header this value means that the real size is in the zip64 extra field, where the two
  // writes below would not reach it.
  ASSERT_NE(Le32(*pArchive, 22), 0xffffffffu) << "a zip64 entry; patch its extra field instead";
  // The uncompressed size is at byte 22 of a local header, which starts the archive here, and at
  // byte 24 of a central header, which has one more two-byte version field before it.
  PutLe32(pArchive, 22, nSize);
  PutLe32(pArchive, nCentral + 24, nSize);
}

// Little-endian fields of the given widths in bytes, one after the other.
std::string Fields(std::initializer_list<std::pair<uint64_t, int>> fields) {
  std::string bytes;
  for (const auto& [n, nWidth] : fields)
    for (int i = 0; i < nWidth; ++i) bytes.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  return bytes;
}

// A zip64 archive of one empty stored entry, as a hand would write it, with the offset of the
// entry's header and the size of the central directory as given (none: the true ones).
std::string Zip64Archive(std::optional<uint64_t> nHeaderOffset,
                         std::optional<uint64_t> nDirectorySize) {
  const std::string name = "a.txt";
  constexpr uint64_t k32 = 0xffffffff;  // "in the zip64 field"
  // Both headers: flags, method (stored), time and date, the CRC of nothing, both sizes, the
  // name's length.
  const std::string common =
      Fields({{0, 2}, {0, 2}, {0, 4}, {0, 4}, {k32, 4}, {k32, 4}, {name.size(), 2}});
  // The local header: the version needed, those, the extra field's length; the zip64 field holds
  // both sizes.
  std::string bytes = "PK\x03\x04" + Fields({{45, 2}}) + common + Fields({{20, 2}}) + name +
                      Fields({{1, 2}, {16, 2}, {0, 8}, {0, 8}});
  const uint64_t nDirectoryStart = bytes.size();
  // The central header: the versions made by and needed, those, the lengths of extra field and
  // comment, disk, attributes; the zip64 field holds the header's offset too.
  bytes += "PK\x01\x02" + Fields({{45, 2}, {45, 2}}) + common +
           Fields({{28, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 4}, {k32, 4}}) + name +
           Fields({{1, 2}, {24, 2}, {0, 8}, {0, 8}, {nHeaderOffset.value_or(0), 8}});
  const uint64_t nDirectoryEnd = bytes.size();
  // The zip64 end record (its size, versions, disks, entry counts, the directory's size and
  // start), its locator, and the end record that points to them.
  const uint64_t nDirectorySizeField = nDirectorySize.value_or(nDirectoryEnd - nDirectoryStart);
  bytes += "PK\x06\x06" + Fields({{44, 8},
                                  {45, 2},
                                  {45, 2},
                                  {0, 4},
                                  {0, 4},
                                  {1, 8},
                                  {1, 8},
                                  {nDirectorySizeField, 8},
                                  {nDirectoryStart, 8}});
  bytes += "PK\x06\x07" + Fields({{0, 4}, {nDirectoryEnd, 8}, {1, 4}});
  bytes += "PK\x05\x06" +
           Fields({{0xffff, 2}, {0xffff, 2}, {0xffff, 2}, {0xffff, 2}, {k32, 4}, {k32, 4}, {0, 2}});
  return bytes;
}

// Owns the temporary folder that the tests work in. Files made through Path land inside it and
// need no cleanup of their own.
class TewZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X characters in place with the name it
    // chose.
    char szTemplate[] = "/tmp/tewzip_test-XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    m_folder = szTemplate;
  }
  void TearDown() override { fs::remove_all(m_folder); }

  fs::path Path(const std::string& name) const { return m_folder / name; }

  // An archive built by libzip; nEncryption other than ZIP_EM_NONE encrypts every entry.
  struct CEntry {
    std::string name;
    std::string content;
    fs::path sparseFile = {};  // content from this file instead (large archives, little memory)
  };
  // The sources are only registered in the loop; libzip reads them when zip_close writes the
  // archive. The entries and any sparse file must therefore exist until this method returns, and
  // callers may delete the file after that.
  void MakeArchive(const fs::path& path, const std::vector<CEntry>& entries,
                   zip_uint16_t nEncryption = ZIP_EM_NONE) {
    int nError = 0;
    zip_t* pArchive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &nError);
    ASSERT_NE(pArchive, nullptr) << nError;
    for (const CEntry& entry : entries) {
      // The last argument 0 of zip_source_buffer leaves the buffer's ownership with the entry. For
      // a file, start 0 and length -1 mean the whole file.
      zip_source_t* pSource =
          entry.sparseFile.empty()
              ? zip_source_buffer(pArchive, entry.content.data(), entry.content.size(), 0)
              : zip_source_file(pArchive, entry.sparseFile.c_str(), 0, -1);
      ASSERT_NE(pSource, nullptr);
      const zip_int64_t nIndex = zip_file_add(pArchive, entry.name.c_str(), pSource, 0);
      ASSERT_GE(nIndex, 0) << zip_strerror(pArchive);
      if (nEncryption != ZIP_EM_NONE) {
        ASSERT_EQ(zip_file_set_encryption(pArchive, nIndex, nEncryption, "secret"), 0);
      }
    }
    ASSERT_EQ(zip_close(pArchive), 0) << zip_strerror(pArchive);
  }

  fs::path m_folder;
};

// ---- round trips -------------------------------------------------------------------------------

std::string RandomBytes(std::size_t nBytes) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(42);
  std::string bytes(nBytes, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

TEST_F(TewZipTest, RoundTripGivesBackTheSameBytes) {
  std::string allBytes;
  // 1024 bytes holding each byte value four times, including zero bytes and line breaks, which
  // text handling would damage.
  for (int i = 0; i < 256 * 4; ++i) allBytes.push_back(static_cast<char>(i & 0xff));
  const struct {
    const char* szName;
    std::string content;
  } cases[] = {
      {"empty.rtf", ""},
      {"small.rtf", "{\\rtf1 hello}"},
      {"binary.bin", allBytes},
      // Above the 10 MiB a message may attach, incompressible.
      {"large.bin", RandomBytes(11u * 1024 * 1024)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szName);
    const fs::path source = Path(c.szName);
    const fs::path archive = Path(std::string(c.szName) + ".zip");
    const fs::path target = Path(std::string(c.szName) + ".out");
    WriteFile(source, c.content);
    ASSERT_EQ(Zip(source.c_str(), archive.c_str()), TEWZIP_OK);
    ASSERT_EQ(UnZip(archive.c_str(), target.c_str()), TEWZIP_OK);
    // Compared inside EXPECT_TRUE so that a mismatch does not print 11 MiB of binary content.
    EXPECT_TRUE(ReadFile(target) == c.content);
  }
  // Nothing but the sources, archives and targets: no temporary file stayed behind.
  EXPECT_EQ(NamesIn(m_folder).size(), std::size(cases) * 3);
}

TEST_F(TewZipTest, ArchiveHoldsOneDeflatedEntryNamedAfterTheSource) {
  WriteFile(Path("报告 final.txt"), std::string(10000, 'a'));
  ASSERT_EQ(Zip(Path("报告 final.txt").c_str(), Path("a.zip").c_str()), TEWZIP_OK);

  int nError = 0;
  // Opened with libzip instead of UnZip, so a mistake shared by Zip and UnZip cannot hide.
  // ZIP_CHECKCONS adds libzip's stricter consistency checks on the headers.
  zip_t* pArchive = zip_open(Path("a.zip").c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &nError);
  ASSERT_NE(pArchive, nullptr);
  ASSERT_EQ(zip_get_num_entries(pArchive, 0), 1);
  zip_stat_t stat;
  ASSERT_EQ(zip_stat_index(pArchive, 0, 0, &stat), 0);
  EXPECT_STREQ(stat.name, "报告 final.txt");
  EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
  EXPECT_EQ(stat.size, 10000u);
  // Ten thousand equal bytes deflate to far less than a tenth, while a stored entry would take all
  // 10000.
  EXPECT_LT(stat.comp_size, 1000u);
  zip_discard(pArchive);
}

TEST_F(TewZipTest, SuccessReplacesAnExistingDestination) {
  WriteFile(Path("new.txt"), "new content");
  WriteFile(Path("a.zip"), "an old file that is not an archive");
  WriteFile(Path("target"), "old target");
  ASSERT_EQ(Zip(Path("new.txt").c_str(), Path("a.zip").c_str()), TEWZIP_OK);
  ASSERT_EQ(UnZip(Path("a.zip").c_str(), Path("target").c_str()), TEWZIP_OK);
  EXPECT_EQ(ReadFile(Path("target")), "new content");
}

// A new file gets what the user's umask allows anyone else's new file; a replaced one keeps its
// permissions, so unpacking over a shared file does not make it private or public.
TEST_F(TewZipTest, WrittenFilesTakeTheUmaskOrTheReplacedFilesMode) {
  WriteFile(Path("source.txt"), "content");
  ASSERT_EQ(Zip(Path("source.txt").c_str(), Path("made.zip").c_str()), TEWZIP_OK);
  // The mask drops the file type bits and keeps the permissions along with the setuid, setgid and
  // sticky bits.
  const auto ModeOf = [](const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  };
  // With no old file, the expected mode is 0666 less the umask: 027 gives 0640. With an old file
  // the umask must not matter: 0664 stays 0664 even under 077.
  const struct {
    mode_t nUmask;
    mode_t nOldMode;  // 0: no file there before
    mode_t nExpected;
  } cases[] = {
      {022, 0, 0644}, {027, 0, 0640}, {077, 0, 0600}, {022, 0604, 0604}, {077, 0664, 0664},
  };
  // The umask belongs to the whole process, so it is saved here and put back after the loop for
  // the tests that follow.
  const mode_t nSavedUmask = umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "umask " << std::oct << c.nUmask << ", old mode " << c.nOldMode);
    umask(c.nUmask);
    for (const fs::path& out : {Path("out.zip"), Path("out.txt")}) {
      SCOPED_TRACE(out.filename());
      if (c.nOldMode != 0) {
        WriteFile(out, "old");
        // chmod ignores the umask, so the old file has exactly the mode of the case, whatever
        // WriteFile created it with.
        ASSERT_EQ(chmod(out.c_str(), c.nOldMode), 0);
      }
      const int nResult = out.extension() == ".zip" ? Zip(Path("source.txt").c_str(), out.c_str())
                                                    : UnZip(Path("made.zip").c_str(), out.c_str());
      EXPECT_EQ(nResult, TEWZIP_OK);
      EXPECT_EQ(ModeOf(out), c.nExpected);
      // The next case may need to start without a file; one left here would pass its mode on.
      fs::remove(out);
    }
  }
  umask(nSavedUmask);
}

// ---- Zip refusals ------------------------------------------------------------------------------

TEST_F(TewZipTest, ZipRefusesWhatItCannotReadOrWrite) {
  WriteFile(Path("source.txt"), "content");
  fs::create_directory(Path("folder"));
  WriteFile(Path("existing.zip"), "keep me");
  const struct {
    const char* szWhat;
    std::string source, destination;
    int nExpected;
  } cases[] = {
      {"missing source", Path("missing.txt"), Path("existing.zip"), TEWZIP_E_SOURCE},
      {"folder as source", Path("folder"), Path("existing.zip"), TEWZIP_E_SOURCE},
      {"folder that does not exist", Path("source.txt"), Path("nowhere/a.zip"),
       TEWZIP_E_DESTINATION},
      {"folder as destination", Path("source.txt"), Path("folder"), TEWZIP_E_DESTINATION},
      {"empty source", "", Path("existing.zip"), TEWZIP_E_ARGUMENT},
      {"empty destination", Path("source.txt"), "", TEWZIP_E_ARGUMENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szWhat);
    EXPECT_EQ(Zip(c.source.c_str(), c.destination.c_str()), c.nExpected);
  }
  // Tested apart from the table, whose std::string members cannot hold a null pointer.
  EXPECT_EQ(Zip(nullptr, Path("a.zip").c_str()), TEWZIP_E_ARGUMENT);
  // Three of the refused calls named this file as destination, so a refusal must come before the
  // old content is touched.
  EXPECT_EQ(ReadFile(Path("existing.zip")), "keep me");
  EXPECT_EQ(NamesIn(m_folder), (std::set<std::string>{"source.txt", "folder", "existing.zip"}));
  EXPECT_TRUE(fs::is_empty(Path("folder")));
}

TEST_F(TewZipTest, ZipRefusesASourceAboveTheCap) {
  std::ofstream(Path("huge")).close();
  // One byte over the limit, the smallest size that must be refused.
  fs::resize_file(Path("huge"), TEWZIP_MAX_ENTRY_BYTES + 1);  // sparse: no disk used
  EXPECT_EQ(Zip(Path("huge").c_str(), Path("a.zip").c_str()), TEWZIP_E_TOO_LARGE);
  EXPECT_FALSE(fs::exists(Path("a.zip")));
}

// ---- UnZip refusals ----------------------------------------------------------------------------

// Every refusal leaves no target (and no temporary file) when there was none, and an existing
// target as it was.
class UnZipRefusalTest : public TewZipTest {
 protected:
  // Takes the listing after the archive is in place and compares against it twice, so the archive
  // itself never counts as a leftover. The old target is created only after the first comparison
  // and removed before the second.
  void ExpectRefused(const fs::path& archive, int nExpected) {
    const std::set<std::string> before = NamesIn(m_folder);
    EXPECT_EQ(UnZip(archive.c_str(), Path("fresh-target").c_str()), nExpected);
    EXPECT_EQ(NamesIn(m_folder), before);

    WriteFile(Path("old-target"), "old");
    EXPECT_EQ(UnZip(archive.c_str(), Path("old-target").c_str()), nExpected);
    EXPECT_EQ(ReadFile(Path("old-target")), "old");
    fs::remove(Path("old-target"));
    EXPECT_EQ(NamesIn(m_folder), before);
  }

  // The entry is named "valid-source", and a caller uses the length of that name to find the
  // compressed data. Both files are removed again so that they do not appear in later listings.
  std::string ValidArchiveBytes(const std::string& content) {
    WriteFile(Path("valid-source"), content);
    // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(Zip(Path("valid-source").c_str(), Path("valid.zip").c_str()), TEWZIP_OK);
    std::string bytes = ReadFile(Path("valid.zip"));
    fs::remove(Path("valid-source"));
    fs::remove(Path("valid.zip"));
    return bytes;
  }
};

TEST_F(UnZipRefusalTest, DamagedOrForeignFiles) {
  const std::string valid = ValidArchiveBytes(RandomBytes(5000));
  std::string flipped = valid;
  flipped[30 + std::strlen("valid-source") + 100] ^= 0x55;  // inside the compressed data
  // An archive with a central directory and no entry: only the end record.
  const std::string noEntry = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  const struct {
    const char* szWhat;
    std::string bytes;
    int nExpected;
  } cases[] = {
      {"text file", "this is not an archive\n", TEWZIP_E_NOT_ZIP},
      {"empty file", "", TEWZIP_E_NOT_ZIP},
      {"first half of an archive", valid.substr(0, valid.size() / 2), TEWZIP_E_NOT_ZIP},
      {"archive without its last byte", valid.substr(0, valid.size() - 1), TEWZIP_E_NOT_ZIP},
      {"damaged compressed data", flipped, TEWZIP_E_CORRUPT},
      {"no entry", noEntry, TEWZIP_E_ENTRY_COUNT},
      // Positions past what any file can hold: the archive's claim, not a failing file.
      {"an entry header past 2^63 bytes", Zip64Archive(1ull << 63, {}), TEWZIP_E_CORRUPT},
      {"a central directory of 2^64 - 1 bytes", Zip64Archive({}, ~0ull), TEWZIP_E_CORRUPT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szWhat);
    WriteFile(Path("case.zip"), c.bytes);
    ExpectRefused(Path("case.zip"), c.nExpected);
  }
}

TEST_F(UnZipRefusalTest, AZip64ArchiveWithTrueOffsetsUnpacks) {
  WriteFile(Path("honest.zip"), Zip64Archive({}, {}));
  ASSERT_EQ(UnZip(Path("honest.zip").c_str(), Path("target").c_str()), TEWZIP_OK);
  EXPECT_EQ(ReadFile(Path("target")), "");
}

// An entry that is not a file's content is refused, not unpacked as a file: a folder, named as
// one or so by its attributes, and a link, whose content is the path it points to.
TEST_F(UnZipRefusalTest, AnEntryThatIsNoFile) {
  const struct {
    const char* szWhat;
    const char* szName;
    mode_t nUnixType;  // 0: the attributes libzip gives
  } cases[] = {
      {"a folder", "folder/", 0},
      {"a folder by its attributes", "folder", S_IFDIR},
      {"a link", "link", S_IFLNK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szWhat);
    int nError = 0;
    zip_t* pArchive = zip_open(Path("case.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &nError);
    ASSERT_NE(pArchive, nullptr) << nError;
    const std::string content = "/etc/passwd";
    const zip_int64_t nIndex =
        c.nUnixType == 0
            ? zip_dir_add(pArchive, c.szName, 0)
            : zip_file_add(pArchive, c.szName,
                           zip_source_buffer(pArchive, content.data(), content.size(), 0), 0);
    ASSERT_GE(nIndex, 0) << zip_strerror(pArchive);
    if (c.nUnixType != 0) {
      ASSERT_EQ(zip_file_set_external_attributes(pArchive, zip_uint64_t(nIndex), 0, ZIP_OPSYS_UNIX,
                                                 (c.nUnixType | 0755u) << 16),
                0);
    }
    ASSERT_EQ(zip_close(pArchive), 0);
    ExpectRefused(Path("case.zip"), TEWZIP_E_NOT_FILE);
  }
  // A file's entry made on a Unix system says it is a regular file, and is unpacked.
  MakeArchive(Path("file.zip"), {{"file", "content"}});
  ASSERT_EQ(UnZip(Path("file.zip").c_str(), Path("target").c_str()), TEWZIP_OK);
  EXPECT_EQ(ReadFile(Path("target")), "content");
}

TEST_F(UnZipRefusalTest, ArchivesThatAreNotOneFile) {
  MakeArchive(Path("two.zip"), {{"a.txt", "first"}, {"b.txt", "second"}});
  ExpectRefused(Path("two.zip"), TEWZIP_E_ENTRY_COUNT);
  ExpectRefused(Path("missing.zip"), TEWZIP_E_SOURCE);
  fs::create_directory(Path("folder.zip"));
  ExpectRefused(Path("folder.zip"), TEWZIP_E_SOURCE);
  // A pipe nobody writes to: refused at once instead of waited on.
  ASSERT_EQ(mkfifo(Path("pipe.zip").c_str(), 0600), 0);
  ExpectRefused(Path("pipe.zip"), TEWZIP_E_SOURCE);
  // Zip has to refuse the pipe in the same way, since opening one for reading normally waits for a
  // writer.
  EXPECT_EQ(Zip(Path("pipe.zip").c_str(), Path("out.zip").c_str()), TEWZIP_E_SOURCE);
  EXPECT_FALSE(fs::exists(Path("out.zip")));
}

TEST_F(UnZipRefusalTest, EncryptedEntry) {
  zip_uint16_t nMethod = ZIP_EM_NONE;
  // Takes the first method that this libzip can encrypt with (the argument 1 asks about
  // encrypting, not decrypting), so AES is preferred and the older one is a fallback.
  for (zip_uint16_t n : {ZIP_EM_AES_256, ZIP_EM_TRAD_PKWARE})
    if (nMethod == ZIP_EM_NONE && zip_encryption_method_supported(n, 1)) nMethod = n;
  if (nMethod == ZIP_EM_NONE) GTEST_SKIP() << "this libzip cannot encrypt";
  MakeArchive(Path("secret.zip"), {{"a.txt", "secret content"}}, nMethod);
  ExpectRefused(Path("secret.zip"), TEWZIP_E_ENCRYPTED);
}

TEST_F(UnZipRefusalTest, EntryAboveTheCapWithAnHonestOrALyingSize) {
  // Zeros compress to about a thousandth, so the archive is small while its entry is not.
  std::ofstream(Path("zeros")).close();
  fs::resize_file(Path("zeros"), TEWZIP_MAX_ENTRY_BYTES + 1024 * 1024);
  CEntry entry{"zeros", "", Path("zeros")};
  MakeArchive(Path("bomb.zip"), {entry});
  // Safe only now that MakeArchive has closed the archive, because libzip read the file during
  // that close.
  fs::remove(Path("zeros"));
  ExpectRefused(Path("bomb.zip"), TEWZIP_E_TOO_LARGE);

  // The same archive claiming a small size: inflating stops once the bytes pass the claim.
  std::string lying = ReadFile(Path("bomb.zip"));
  // The honest archive is refused for its size, but this one claims 1000 bytes, which is under the
  // cap, so the refusal has to come from the content and carries a different code.
  PatchDeclaredSize(&lying, 1000);
  WriteFile(Path("lying.zip"), lying);
  ExpectRefused(Path("lying.zip"), TEWZIP_E_CORRUPT);
}

// While it lives, no file of this process may grow past nBytes, and a write past that fails with
// EFBIG instead of the signal ending the process. Both are put back as they were.
class CFileSizeLimit {
 public:
  // The signal is ignored before the limit is lowered, so no write can hit the new limit while the
  // signal would still end the process. The limit is process-wide, so keep the object's scope
  // small.
  explicit CFileSizeLimit(rlim_t nBytes) {
    m_bHadLimit = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
    m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = m_old;
    // Only the soft limit changes, and it may not exceed the hard one. Leaving the hard limit
    // alone is what lets the destructor raise the soft limit again without privileges.
    lowered.rlim_cur = std::min(nBytes, m_old.rlim_max);
    m_bSet = m_bHadLimit && setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  // A copy would restore the limit and the handler a second time, possibly while the original is
  // still in use.
  CFileSizeLimit(const CFileSizeLimit&) = delete;
  CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;
  ~CFileSizeLimit() {
    // The limit goes back before the handler, the reverse of the constructor, so the lowered limit
    // is never in force with the old handler.
    if (m_bHadLimit) setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_pOldHandler);
  }
  bool IsSet() const { return m_bSet; }

 private:
  rlimit m_old{};
  void (*m_pOldHandler)(int) = SIG_DFL;
  bool m_bHadLimit = false;
  bool m_bSet = false;
};

// A lying entry is read by libzip to its real end, so only UnZip's own count stops it: with the
// disk too small for the real content, a check made only at the end would first fail to write.
TEST_F(UnZipRefusalTest, LyingSizeStopsInflatingLongBeforeTheRealEnd) {
  std::ofstream(Path("zeros")).close();
  fs::resize_file(Path("zeros"), 300u * 1024 * 1024);
  MakeArchive(Path("lying.zip"), {CEntry{"zeros", "", Path("zeros")}});
  fs::remove(Path("zeros"));
  std::string lying = ReadFile(Path("lying.zip"));
  PatchDeclaredSize(&lying, 1000);
  WriteFile(Path("lying.zip"), lying);

  const std::set<std::string> before = NamesIn(m_folder);
  {
    // The entry claims 1000 bytes and really holds 300 MiB. Stopping soon after the claim stays
    // far below 4 MiB and gives TEWZIP_E_CORRUPT; writing on would run into the limit and fail as
    // a write error. The block ends the limit before the folder is checked.
    CFileSizeLimit limit(4 * 1024 * 1024);
    ASSERT_TRUE(limit.IsSet());
    EXPECT_EQ(UnZip(Path("lying.zip").c_str(), Path("target").c_str()), TEWZIP_E_CORRUPT);
  }
  EXPECT_EQ(NamesIn(m_folder), before);
}

TEST_F(UnZipRefusalTest, EntryLongerOrShorterThanItsDeclaredSize) {
  // The real content is 5000 bytes, so a claim of 1000 is passed while inflating and a claim of
  // 9000 is never reached. Each turn builds a new archive, so the patch starts from honest
  // headers.
  for (uint32_t nClaim : {1000u, 9000u}) {
    SCOPED_TRACE(nClaim);
    std::string bytes = ValidArchiveBytes(std::string(5000, 'x'));
    PatchDeclaredSize(&bytes, nClaim);
    WriteFile(Path("case.zip"), bytes);
    ExpectRefused(Path("case.zip"), TEWZIP_E_CORRUPT);
  }
}

// ---- opening a file to read ---------------------------------------------------------------------

TEST_F(TewZipTest, OpensRegularFilesOnlyAndReadsThemAsUsual) {
  WriteFile(Path("file"), "content");
  fs::create_directory(Path("folder"));
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);  // nobody writes: an open that waits hangs
  fs::create_symlink(Path("file"), Path("link"));
  // EINVAL marks something that exists but is not a regular file, while ENOENT and ENOTDIR are the
  // system's own errors for a path that does not resolve.
  const struct {
    const char* szWhat;
    std::string szPath;
    int nErrno;  // 0: opened
  } cases[] = {
      {"regular file", Path("file"), 0},         {"link to a regular file", Path("link"), 0},
      {"folder", Path("folder"), EINVAL},        {"pipe", Path("pipe"), EINVAL},
      {"device", "/dev/null", EINVAL},           {"missing", Path("missing"), ENOENT},
      {"under a file", Path("file/x"), ENOTDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szWhat);
    // Cleared so that a value left by the previous case cannot pass for this one's.
    errno = 0;
    const int fd = TewOpenRegularFile(c.szPath.c_str());
    if (c.nErrno != 0) {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, c.nErrno);
      continue;
    }
    ASSERT_GE(fd, 0);
    // Callers get an ordinary blocking descriptor that a started program does not inherit. They
    // own it and must close it.
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    char szBuffer[16] = {};
    // "content" has 7 bytes, and the zero-filled buffer ends the text for the comparison below.
    EXPECT_EQ(read(fd, szBuffer, sizeof szBuffer), 7);
    EXPECT_STREQ(szBuffer, "content");
    close(fd);
  }
  errno = 0;
  EXPECT_EQ(TewOpenRegularFile(nullptr), -1);
  EXPECT_EQ(errno, EINVAL);
}

// ---- where UnZip writes ------------------------------------------------------------------------

TEST_F(TewZipTest, EntryNameIsNeverUsedAsAPath) {
  // Two levels deep, so that "../x" and "../../x", taken relative to the target's folder, would
  // land inside the test folder where the listings below find them. "deep/y" would land beside the
  // target if taken relative to the archive.
  fs::create_directories(Path("inbox/deep"));
  for (const char* szName : {"../x", "../../x", "/tmp/tewzip-absolute-x", "deep/y"}) {
    SCOPED_TRACE(szName);
    MakeArchive(Path("inbox/hostile.zip"), {{szName, "payload"}});
    ASSERT_EQ(UnZip(Path("inbox/hostile.zip").c_str(), Path("inbox/deep/target").c_str()),
              TEWZIP_OK);
    EXPECT_EQ(ReadFile(Path("inbox/deep/target")), "payload");
    // Removed each turn, so the next name has to produce the target anew.
    fs::remove(Path("inbox/deep/target"));
  }
  EXPECT_EQ(NamesIn(m_folder), std::set<std::string>{"inbox"});
  EXPECT_EQ(NamesIn(Path("inbox")), (std::set<std::string>{"deep", "hostile.zip"}));
  EXPECT_TRUE(fs::is_empty(Path("inbox/deep")));
  // An absolute name would escape the test folder, where the listings above cannot see it.
  EXPECT_FALSE(fs::exists("/tmp/tewzip-absolute-x"));
}

TEST_F(TewZipTest, UnZipReportsATargetItCannotWrite) {
  WriteFile(Path("source.txt"), "content");
  ASSERT_EQ(Zip(Path("source.txt").c_str(), Path("a.zip").c_str()), TEWZIP_OK);
  fs::create_directory(Path("folder"));
  // The archive is valid in both calls, so only the target can cause the refusal: first its parent
  // folder is missing, then the target is itself a folder.
  EXPECT_EQ(UnZip(Path("a.zip").c_str(), Path("nowhere/target").c_str()), TEWZIP_E_DESTINATION);
  EXPECT_EQ(UnZip(Path("a.zip").c_str(), Path("folder").c_str()), TEWZIP_E_DESTINATION);
  EXPECT_EQ(UnZip(Path("a.zip").c_str(), ""), TEWZIP_E_ARGUMENT);
  EXPECT_EQ(UnZip(nullptr, Path("target").c_str()), TEWZIP_E_ARGUMENT);
  EXPECT_TRUE(fs::is_empty(Path("folder")));
  // Shows that the missing parent was not created and that no temporary file stayed behind.
  EXPECT_EQ(NamesIn(m_folder), (std::set<std::string>{"source.txt", "a.zip", "folder"}));
}

// The work is the engine module beside the zip library. A copy of the library in a folder without
// the engine fails every call with TEWZIP_E_INTERNAL and says why once; arguments are still
// checked first.
TEST_F(TewZipTest, WithoutItsEngineEveryCallFailsAndSaysWhyOnce) {
  Dl_info info{};
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(&UnZip), &info), 0);
  ASSERT_NE(info.dli_fname, nullptr);
  fs::create_directory(Path("alone"));
  const fs::path copy = Path("alone/libtewzip.so");
  fs::copy_file(fs::canonical(info.dli_fname), copy);
  void* hLibrary = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(hLibrary, nullptr) << ::dlerror();
  using PfnCall = int (*)(const char*, const char*);
  const auto pfnZip = reinterpret_cast<PfnCall>(::dlsym(hLibrary, "Zip"));
  const auto pfnUnZip = reinterpret_cast<PfnCall>(::dlsym(hLibrary, "UnZip"));
  ASSERT_NE(pfnZip, nullptr);
  ASSERT_NE(pfnUnZip, nullptr);

  WriteFile(Path("source.txt"), "content");
  ASSERT_EQ(Zip(Path("source.txt").c_str(), Path("a.zip").c_str()), TEWZIP_OK);
  testing::internal::CaptureStderr();
  EXPECT_EQ(pfnZip(Path("source.txt").c_str(), Path("b.zip").c_str()), TEWZIP_E_INTERNAL);
  EXPECT_EQ(pfnUnZip(Path("a.zip").c_str(), Path("target").c_str()), TEWZIP_E_INTERNAL);
  EXPECT_EQ(pfnUnZip("", Path("target").c_str()), TEWZIP_E_ARGUMENT);
  const std::string said = testing::internal::GetCapturedStderr();
  ::dlclose(hLibrary);
  const std::string expected = "tewzip: the zip engine " + Path("alone").string() +
                               "/libtewzipengine.so cannot be loaded: ";
  EXPECT_EQ(said.rfind(expected, 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(NamesIn(m_folder), (std::set<std::string>{"alone", "source.txt", "a.zip"}));
}

}  // namespace
