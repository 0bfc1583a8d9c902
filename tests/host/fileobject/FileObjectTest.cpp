#include "host/fileobject/FileObject.h"

#include "host/fileobject/FileName.h"
#include "host/fileobject/FileObjectClass.h"
#include "host/fileobject/FileObjectView.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/VariantBytes.h"
#include "platform/richedit/rtf/OlePackage.h"
#include "platform/text/CodePage.h"
#include "platform/ui/gdi/DC.h"
#include "tests/kestrum/RawSlot.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RecordingUiServices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using pvtest::CRecordingUiServices;
using pvtest::ReadFile;
using pvtest::WriteFile;
using pvtest::RawSlot;
using pvtest::VirtualIndex;

// As 7 is odd, the low byte takes all 256 values before it repeats, so the 3000 bytes include
// zeros and line ends that a text conversion would damage.
std::string BinaryBytes() {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<char>((i * 7) & 0xff));
  return bytes;
}

// A client site that counts the calls an object makes on it.
class CCountingSite final : public IOleClientSite {
 public:
  // Answers for the two interfaces it has and adds a reference for the caller. For others the
  // output is set to null, as COM requires.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_nRef; }
  // Only counts and does not delete at zero, because the tests keep their sites as local
  // variables.
  ULONG Release() override { return --m_nRef; }
  HRESULT SaveObject() override { return S_OK; }
  HRESULT ShowObject() override {
    ++m_nShowObject;
    return S_OK;
  }
  HRESULT RequestNewObjectLayout() override { return S_OK; }
  HRESULT GetWindow(HWND* phwnd) override {
    *phwnd = nullptr;
    return S_OK;
  }

  // Starts at 1 for the test's own reference, so 2 means that the object holds the site and 1 that
  // it has let go.
  ULONG m_nRef = 1;
  int m_nShowObject = 0;
};

// One file object held by the test, with its interfaces by IID (no new references).
class CHeldObject {
 public:
  CHeldObject() = default;
  // The destructor gives back the one reference held here; a copy would give it back a second
  // time.
  CHeldObject(const CHeldObject&) = delete;
  CHeldObject& operator=(const CHeldObject&) = delete;
  ~CHeldObject() { m_pObject->ExternalRelease(); }

  CFileObject* operator->() const { return m_pObject; }
  template <class T>
  T* As(REFIID riid) const {
    // The cast is unchecked: T must be the interface that riid names. The pointer adds no
    // reference, so it is good only while this holder lives.
    return static_cast<T*>(m_pObject->GetInterface(riid));
  }
  IOleObject* Ole() const { return As<IOleObject>(IID_IOleObject); }
  IPersistRtf* Rtf() const { return As<IPersistRtf>(IID_IPersistRtf); }
  LONG FileSize() const {
    // Starts at -1, which no file has as its size, so an output left unfilled cannot pass for an
    // empty file.
    LONG nSize = -1;
    EXPECT_EQ(As<IFileObject>(IID_IFileObject)->GetFileSize(&nSize), S_OK);
    return nSize;
  }
  HRESULT Verb(LONG iVerb, const MSG* pMsg = nullptr) const {
    // No site, parent window or rectangle is passed; the dialogs expected in the tests accordingly
    // have null as their owner.
    return Ole()->DoVerb(iVerb, pMsg, nullptr, 0, nullptr, nullptr);
  }

 private:
  CFileObject* m_pObject = new CFileObject;
};

class FileObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char szTemplate[] = "/tmp/fileobject_test-XXXXXX";
    // mkdtemp fills in the X characters in place, hence the local array. The path is copied into
    // m_folder before the array goes out of scope.
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    m_folder = szTemplate;
    // Copies the object opens go to a temporary folder of the test's own.
    fs::create_directory(m_folder / "tmp");
    // The value is copied before setenv replaces it, since the pointer from getenv may not survive
    // that. The flag is needed beside the string because a TMPDIR that was set but empty must not
    // come back as unset, or the reverse.
    const char* szOld = std::getenv("TMPDIR");
    m_bHadTmpDir = szOld != nullptr;
    m_szOldTmpDir = szOld ? szOld : "";
    setenv("TMPDIR", (m_folder / "tmp").c_str(), 1);
  }
  void TearDown() override {
    // The environment belongs to the whole process: without this, later tests would be pointed at
    // a folder that the next step removes.
    if (m_bHadTmpDir)
      setenv("TMPDIR", m_szOldTmpDir.c_str(), 1);
    else
      unsetenv("TMPDIR");
    fs::remove_all(m_folder);
  }

  fs::path Path(const std::string& name) const { return m_folder / name; }

  // What the test's temporary folder holds: each opened copy makes one private folder there.
  std::set<fs::path> TempEntries() const {
    // The listing goes into sub-folders, so one opened copy gives two entries: its private folder
    // and the file in it.
    std::set<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(m_folder / "tmp"))
      entries.insert(entry.path());
    return entries;
  }

  // The path that the last ShellOpen call was given ("ShellOpen(null, PATH)").
  std::string LastShellOpenPath() const {
    // Searches from the newest call back, since a message box may have followed. The prefix and
    // the closing bracket are cut off: "ShellOpen(null, /tmp/a)" is 23 characters, and without 16
    // in front and 1 behind it leaves "/tmp/a". With no such call the result is empty.
    for (auto it = m_services.Calls().rbegin(); it != m_services.Calls().rend(); ++it) {
      const std::string prefix = "ShellOpen(null, ";
      if (it->rfind(prefix, 0) == 0)
        return it->substr(prefix.size(), it->size() - prefix.size() - 1);
    }
    return {};
  }

  fs::path m_folder;
  bool m_bHadTmpDir = false;
  std::string m_szOldTmpDir;
  CRecordingUiServices m_services;
  // Declared after m_services and so destroyed before it: the scope ends while the recorder it
  // points to still exists.
  CUiServicesScope m_scope{&m_services};
};

std::string BytesOfVariant(const VARIANT& v) {
  std::span<const BYTE> bytes;
  EXPECT_TRUE(VariantBytesView(v, &bytes));
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A package as a received document carries it: the \objdata bytes.
HRESULT LoadPackage(const CHeldObject& object, const std::string& bytes, DWORD* pdwAspect) {
  return object.Rtf()->Load(reinterpret_cast<const BYTE*>(bytes.data()),
                            static_cast<ULONG>(bytes.size()), pdwAspect);
}

// ---- loading -----------------------------------------------------------------------------------

TEST_F(FileObjectTest, LoadsARegularFileWithItsNameAndSize) {
  WriteFile(Path("报告.pdf"), BinaryBytes());
  CHeldObject object;
  EXPECT_EQ(object.As<IFileObject>(IID_IFileObject)->LoadFile(Path("报告.pdf").c_str()), S_OK);
  EXPECT_EQ(object->Name(), "报告.pdf");
  EXPECT_EQ(object.FileSize(), 3000);
  EXPECT_TRUE(object->Bytes() == BinaryBytes());

  // Loading another file replaces all of it.
  WriteFile(Path("empty.txt"), "");
  EXPECT_EQ(object->LoadFile(Path("empty.txt").c_str()), S_OK);
  EXPECT_EQ(object->Name(), "empty.txt");
  EXPECT_EQ(object.FileSize(), 0);
  // An empty file is held, with zero bytes. That differs from an object whose bytes could not be
  // had, which also has the size 0 but answers false here.
  EXPECT_TRUE(object->HoldsBytes());
}

TEST_F(FileObjectTest, PathsThatAreNotReadableFilesFailButKeepTheName) {
  fs::create_directory(Path("a folder"));
  ASSERT_EQ(mkfifo(Path("a pipe").c_str(), 0600), 0);  // nobody writes: refused, not waited on
  // The name comes from the last part of the path, even when the path leads nowhere, so the user
  // can still see which file was meant.
  const struct {
    const char* szWhat;
    fs::path path;
    std::string szName;
  } cases[] = {
      {"folder", Path("a folder"), "a folder"},
      {"missing file", Path("missing.doc"), "missing.doc"},
      {"missing folder", Path("nowhere/x.txt"), "x.txt"},
      {"pipe", Path("a pipe"), "a pipe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szWhat);
    CHeldObject object;
    // A good file is loaded first, so the checks show that a failed load drops the old bytes and
    // takes the new name, and does not leave the earlier attachment under either name.
    WriteFile(Path("before.txt"), "before");
    ASSERT_EQ(object->LoadFile(Path("before.txt").c_str()), S_OK);
    EXPECT_TRUE(FAILED(object->LoadFile(c.path.c_str())));
    EXPECT_EQ(object->Name(), c.szName);
    EXPECT_EQ(object.FileSize(), 0);
    EXPECT_FALSE(object->HoldsBytes());
  }
  CHeldObject object;
  // Without a path there is no name to take either, so the argument itself is refused.
  EXPECT_EQ(object->LoadFile(nullptr), E_INVALIDARG);
  EXPECT_EQ(object->LoadFile(""), E_INVALIDARG);
}

TEST_F(FileObjectTest, VerbLoadTakesThePathFromTheMessage) {
  WriteFile(Path("notes.txt"), "notes");
  const std::string szPath = Path("notes.txt");
  CHeldObject object;
  MSG msg{};
  // The message carries the address of the path in wParam, so the string has to stay alive until
  // the verb returns.
  msg.wParam = reinterpret_cast<WPARAM>(szPath.c_str());
  EXPECT_EQ(object.Verb(kFileObjectVerbLoad, &msg), S_OK);
  EXPECT_EQ(object->Name(), "notes.txt");
  EXPECT_EQ(object.FileSize(), 5);

  // A message without a path and no message at all are both refused before the object is touched:
  // it still has the 5 bytes of "notes".
  MSG empty{};
  EXPECT_EQ(object.Verb(kFileObjectVerbLoad, &empty), E_INVALIDARG);
  EXPECT_EQ(object.Verb(kFileObjectVerbLoad, nullptr), E_INVALIDARG);
  EXPECT_EQ(object.FileSize(), 5);
}

// Files too large to hold still report their true size, so the sender's 10 MiB check refuses
// them; a size beyond the 32-bit field must not wrap round to a small one.
TEST_F(FileObjectTest, LargeFilesKeepTheirTrueSizeButNotTheirBytes) {
  // The limit itself is still held. One byte more gives S_FALSE, which SUCCEEDED accepts, so a
  // caller that needs the bytes has to ask HoldsBytes. The last size would be 5 if cut to 32 bits;
  // it is reported as 0x7fffffff, the largest LONG.
  const struct {
    int64_t nSize;
    HRESULT hrLoad;
    LONG nReported;
    bool bHeld;
  } cases[] = {
      {CFileObject::kMaxHeldBytes, S_OK, LONG(CFileObject::kMaxHeldBytes), true},
      {CFileObject::kMaxHeldBytes + 1, S_FALSE, LONG(CFileObject::kMaxHeldBytes + 1), false},
      {(int64_t(1) << 32) + 5, S_FALSE, 0x7fffffff, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nSize);
    std::ofstream(Path("big.bin")).close();
    fs::resize_file(Path("big.bin"), static_cast<uintmax_t>(c.nSize));  // sparse
    CHeldObject object;
    EXPECT_EQ(object->LoadFile(Path("big.bin").c_str()), c.hrLoad);
    EXPECT_EQ(object.FileSize(), c.nReported);
    EXPECT_EQ(object->HoldsBytes(), c.bHeld);
    EXPECT_EQ(object->Name(), "big.bin");
    if (!c.bHeld) {
      // Nothing to open, save or persist.
      VARIANT v;
      VariantInit(&v);
      EXPECT_EQ(object.Rtf()->Save(&v), OLE_E_BLANK);
      // Leaves only the calls of the two verbs below in the record.
      m_services.ClearCalls();
      EXPECT_EQ(object.Verb(CFileObject::kVerbOpen), OLE_E_BLANK);
      EXPECT_EQ(object.Verb(CFileObject::kVerbSaveAs), OLE_E_BLANK);
      // The user is told, and no dialog or program is started.
      const std::string szTold =
          "MessageBox(null, 附件内容不可用（文件过大或未能读取）：big.bin, TEW提示, 0x10)";
      // One message for each refused verb and nothing else; a file dialog or a ShellOpen would
      // make the lists differ.
      EXPECT_EQ(m_services.Calls(), (std::vector<std::string>{szTold, szTold}));
    }
    fs::remove(Path("big.bin"));
  }
}

// ---- verbs
// ---------------------------------------------------------------------------------------

TEST_F(FileObjectTest, OpenWritesACopyIntoAPrivateFolderAndOpensIt) {
  WriteFile(Path("photo.jpg"), BinaryBytes());
  CHeldObject object;
  ASSERT_EQ(object->LoadFile(Path("photo.jpg").c_str()), S_OK);
  ASSERT_EQ(object.Verb(CFileObject::kVerbOpen), S_OK);

  const fs::path opened = LastShellOpenPath();
  EXPECT_EQ(opened.filename(), "photo.jpg");
  // The copy lies two levels down, as tmp/private folder/photo.jpg, so the parent's parent is the
  // test's TMPDIR.
  EXPECT_EQ(opened.parent_path().parent_path(), m_folder / "tmp");
  struct stat info {};
  ASSERT_EQ(stat(opened.parent_path().c_str(), &info), 0);
  // The mask drops the file type bits. What is left must be exactly 0700: the owner alone may
  // enter the folder or list it.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(ReadFile(opened) == BinaryBytes());
  // Exactly the folder and the copy, so no working file is left beside them.
  EXPECT_EQ(TempEntries(), (std::set<fs::path>{opened.parent_path(), opened}));

  // A second open makes a folder of its own, so an earlier copy in use is not replaced.
  ASSERT_EQ(object.Verb(OLEIVERB_OPEN), S_OK);
  EXPECT_NE(fs::path(LastShellOpenPath()).parent_path(), opened.parent_path());

  // Now starting the program fails: the attempt is the first recorded call and the message to the
  // user the second, and the verb reports failure.
  m_services.SetShellOpenResult(false);
  m_services.ClearCalls();
  EXPECT_EQ(object.Verb(CFileObject::kVerbOpen), E_FAIL);
  ASSERT_EQ(m_services.Calls().size(), 2u);
  EXPECT_EQ(m_services.Calls()[1], "MessageBox(null, 无法打开附件：photo.jpg, TEW提示, 0x10)");
}

TEST_F(FileObjectTest, SaveAsWritesWhereTheUserChose) {
  WriteFile(Path("data.bin"), BinaryBytes());
  CHeldObject object;
  ASSERT_EQ(object->LoadFile(Path("data.bin").c_str()), S_OK);
  fs::create_directory(Path("chosen"));
  WriteFile(Path("chosen/existing.bin"), "old");

  // The three outcomes differ in their result: S_OK when written, S_FALSE when the user cancels
  // and E_FAIL when the chosen place cannot be written.
  const struct {
    const char* szWhat;
    std::string szAnswer;  // empty: cancelled
    HRESULT hrExpected;
  } cases[] = {
      {"new file", Path("chosen/copy.bin"), S_OK},
      {"existing file is replaced", Path("chosen/existing.bin"), S_OK},
      {"cancelled", "", S_FALSE},
      {"folder that does not exist", Path("nowhere/copy.bin"), E_FAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szWhat);
    m_services.ClearCalls();
    // The answer has to be queued before the verb runs, because the dialog takes it while the verb
    // is still at work.
    m_services.QueueSaveFileAnswer(c.szAnswer);
    EXPECT_EQ(object.Verb(CFileObject::kVerbSaveAs), c.hrExpected);
    // S_FALSE is not a failure code, so cancelling leaves just the dialog in the record; only a
    // failed write adds a message box.
    ASSERT_EQ(m_services.Calls().size(), FAILED(c.hrExpected) ? 2u : 1u);
    EXPECT_EQ(m_services.Calls()[0], "GetSaveFileName(null, All files|*|, data.bin)");
    if (FAILED(c.hrExpected)) {
      EXPECT_EQ(m_services.Calls()[1],
                "MessageBox(null, 无法保存附件到：" + c.szAnswer + ", TEW提示, 0x10)");
    }
    if (c.hrExpected == S_OK) {
      EXPECT_TRUE(ReadFile(c.szAnswer) == BinaryBytes());
    }
  }
  // Just copy.bin and existing.bin: replacing a file and writing a new one leave no temporary file
  // in the user's folder. The missing folder is not created for the user either.
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("chosen")), fs::directory_iterator()), 2);
  EXPECT_FALSE(fs::exists(Path("nowhere")));
}

TEST_F(FileObjectTest, ShowAndUnknownVerbsTouchNoFile) {
  WriteFile(Path("a.txt"), "a");
  CHeldObject object;
  ASSERT_EQ(object->LoadFile(Path("a.txt").c_str()), S_OK);
  CCountingSite site;
  ASSERT_EQ(object.Ole()->SetClientSite(&site), S_OK);

  EXPECT_EQ(object.Verb(OLEIVERB_SHOW), S_OK);
  EXPECT_EQ(site.m_nShowObject, 1);
  // The answer for a verb the object does not know is a success code, so a container that tests
  // only with FAILED does not see an error.
  for (LONG iVerb : {2L, 999L, 1001L, -3L, -100L}) {
    SCOPED_TRACE(iVerb);
    EXPECT_EQ(object.Verb(iVerb), OLEOBJ_S_INVALIDVERB);
  }
  EXPECT_TRUE(m_services.Calls().empty());
  EXPECT_TRUE(TempEntries().empty());

  // Close lets the site go, so the two do not keep each other alive.
  EXPECT_EQ(site.m_nRef, 2u);
  // The site is declared after the object and so is destroyed first. An object that still held it
  // would call Release on a site that is gone.
  EXPECT_EQ(object.Ole()->Close(0), S_OK);
  EXPECT_EQ(site.m_nRef, 1u);
}

// ---- persistence -------------------------------------------------------------------------------

TEST_F(FileObjectTest, PackageRoundTripKeepsNameAndBytes) {
  for (const char* szName : {"plain.txt", "报告 final.docx", "empty"}) {
    SCOPED_TRACE(szName);
    const std::string bytes = std::string(szName) == "empty" ? "" : BinaryBytes();
    WriteFile(Path(szName), bytes);
    CHeldObject original;
    ASSERT_EQ(original->LoadFile(Path(szName).c_str()), S_OK);

    BSTR bstrClass = nullptr;
    ASSERT_EQ(original.Rtf()->GetObjClass(&bstrClass), S_OK);
    EXPECT_EQ(std::u16string(bstrClass), u"Package");
    SysFreeString(bstrClass);

    VARIANT data;
    VariantInit(&data);
    ASSERT_EQ(original.Rtf()->Save(&data), S_OK);
    CHeldObject copy;
    DWORD dwAspect = 0;
    EXPECT_EQ(LoadPackage(copy, BytesOfVariant(data), &dwAspect), S_OK);
    VariantClear(&data);
    EXPECT_EQ(dwAspect, DVASPECT_ICON);
    EXPECT_EQ(copy->Name(), szName);
    EXPECT_EQ(copy.FileSize(), static_cast<LONG>(bytes.size()));
    EXPECT_TRUE(copy->Bytes() == bytes);
  }
}

// IPersistRtf is a boundary between libraries: the rich edit control calls the host's object by
// slot. Saving and loading through the raw slots carry a file from one object to another.
TEST_F(FileObjectTest, PersistenceSlotsStayWhereTheControlCallsThem) {
  EXPECT_EQ(VirtualIndex(&IPersistRtf::GetObjClass), 3u);
  EXPECT_EQ(VirtualIndex(&IPersistRtf::Save), 4u);
  EXPECT_EQ(VirtualIndex(&IPersistRtf::Load), 5u);

  WriteFile(Path("slots.bin"), BinaryBytes());
  CHeldObject original;
  ASSERT_EQ(original->LoadFile(Path("slots.bin").c_str()), S_OK);
  BSTR bstrClass = nullptr;
  ASSERT_EQ(RawSlot<HRESULT(BSTR*)>::Call(original.Rtf(), 3, &bstrClass), S_OK);
  EXPECT_EQ(std::u16string(bstrClass), u"Package");
  SysFreeString(bstrClass);
  VARIANT data;
  VariantInit(&data);
  ASSERT_EQ(RawSlot<HRESULT(VARIANT*)>::Call(original.Rtf(), 4, &data), S_OK);
  const std::string bytes = BytesOfVariant(data);
  VariantClear(&data);

  CHeldObject copy;
  DWORD dwAspect = 0;
  EXPECT_EQ((RawSlot<HRESULT(const BYTE*, ULONG, DWORD*)>::Call(
                copy.Rtf(), 5, reinterpret_cast<const BYTE*>(bytes.data()),
                static_cast<ULONG>(bytes.size()), &dwAspect)),
            S_OK);
  EXPECT_EQ(dwAspect, DVASPECT_ICON);
  EXPECT_EQ(copy->Name(), "slots.bin");
  EXPECT_TRUE(copy->Bytes() == BinaryBytes());
}

// The variant Save is handed is only filled in: whatever it held is not the object's to free.
TEST_F(FileObjectTest, SaveTreatsItsVariantAsOutputOnly) {
  WriteFile(Path("a.txt"), "a");
  CHeldObject loaded;
  ASSERT_EQ(loaded->LoadFile(Path("a.txt").c_str()), S_OK);
  CHeldObject blank;
  for (const CHeldObject* pObject : {&loaded, &blank}) {
    SCOPED_TRACE(pObject == &loaded ? "with bytes" : "without bytes");
    CCountingSite unrelated;  // stands for what an uninitialised variant happens to point at
    VARIANT v;
    // Filled by hand, without VariantInit, to look like leftover memory. Were Save to clear the
    // variant first, it would release the site and the count would fall from 1 to 0.
    v.vt = VT_UNKNOWN;
    v.punkVal = &unrelated;
    const HRESULT hr = pObject->Rtf()->Save(&v);
    EXPECT_EQ(unrelated.m_nRef, 1u);
    if (pObject == &loaded) {
      ASSERT_EQ(hr, S_OK);
      EXPECT_EQ(v.vt, VT_ARRAY | VT_UI1);
    } else {
      EXPECT_EQ(hr, OLE_E_BLANK);
      // On failure the old type must be gone as well, or the VariantClear below would release the
      // site, which the variant does not own.
      EXPECT_EQ(v.vt, VT_EMPTY);
    }
    VariantClear(&v);
  }
}

TEST_F(FileObjectTest, CorruptPackageDataLeavesTheObjectEmpty) {
  WriteFile(Path("good.txt"), "good");
  CHeldObject source;
  ASSERT_EQ(source->LoadFile(Path("good.txt").c_str()), S_OK);
  VARIANT good;
  VariantInit(&good);
  ASSERT_EQ(source.Rtf()->Save(&good), S_OK);
  const std::string valid = BytesOfVariant(good);
  VariantClear(&good);

  std::string otherClass = valid;
  otherClass.replace(otherClass.find("Package"), 7, "Paintbr");
  const struct {
    const char* szWhat;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"truncated", valid.substr(0, valid.size() / 2)},
      {"not a package", "garbage, not an object header"},
      {"another class", otherClass},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szWhat);
    CHeldObject object;
    ASSERT_EQ(object->LoadFile(Path("good.txt").c_str()), S_OK);
    DWORD dwAspect = 0;
    EXPECT_TRUE(FAILED(LoadPackage(object, c.bytes, &dwAspect)));
    EXPECT_EQ(object->Name(), "");
    EXPECT_EQ(object.FileSize(), 0);
    EXPECT_FALSE(object->HoldsBytes());
  }

  // No data at all.
  for (const ULONG cbData : {ULONG{0}, ULONG{16}}) {
    CHeldObject object;
    ASSERT_EQ(object->LoadFile(Path("good.txt").c_str()), S_OK);
    EXPECT_EQ(object.Rtf()->Load(nullptr, cbData, nullptr), E_INVALIDARG);
    EXPECT_EQ(object->Name(), "");
    EXPECT_FALSE(object->HoldsBytes());
  }
}

// A received document names the file; whatever the name, opening and saving write only inside
// the private folder or where the user chose.
TEST_F(FileObjectTest, HostileNamesInReceivedPackagesNeverLeaveTheirFolder) {
  std::u16string wszLong;
  for (int i = 0; i < 100; ++i) wszLong += u"文";  // 300 bytes in UTF-8
  // An empty expected name means that only the general rules are checked, as for the long one. The
  // name with a NUL is built with its length, 13, because a plain literal would end at the NUL.
  const struct {
    const char* szWhat;
    std::u16string wszLabel;
    std::string szExpected;
  } cases[] = {
      {"climbing", u"../../x", "x"},
      {"absolute", u"/etc/passwd", "passwd"},
      {"backslash", u"a\\b", "b"},
      {"nul", std::u16string(u"evil\0name.txt", 13), "evilname.txt"},
      {"newline", u"two\nlines.txt", "twolines.txt"},
      {"dot dot", u"..", fileobject::kStandInFileName},
      {"long cjk", wszLong + u".txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szWhat);
    // Both forms a package names its file in: the Unicode tail and the ANSI label.
    rtf::COlePackage unicode;
    // The ANSI label deliberately differs from the Unicode one: getting the expected name shows
    // that the Unicode tail wins when a package has both.
    unicode.szLabel = "ansi.txt";
    unicode.bHasUnicode = true;
    unicode.wszLabel = c.wszLabel;
    unicode.wszFileName = u"C:\\" + c.wszLabel;
    unicode.data = "payload";
    rtf::COlePackage ansi;
    ansi.szLabel = text::Utf16ToUtf8(c.wszLabel);
    ansi.szSourcePath = "/home/sender/" + ansi.szLabel;
    ansi.data = "payload";
    // A zero-terminated ANSI label cannot hold a NUL: that name travels in the tail only.
    const bool bAnsiCanCarry = ansi.szLabel.find('\0') == std::string::npos;
    for (const rtf::COlePackage* pPackage : {&unicode, &ansi}) {
      if (pPackage == &ansi && !bAnsiCanCarry) continue;
      CHeldObject object;
      ASSERT_EQ(LoadPackage(object, rtf::WritePackageObject(*pPackage), nullptr), S_OK);
      const std::string szName = object->Name();
      if (!c.szExpected.empty()) {
        EXPECT_EQ(szName, c.szExpected);
      }
      // Cleaning a clean name must change nothing, so this holds for each case, including the one
      // without an expected name.
      EXPECT_EQ(szName, fileobject::CleanFileName(szName)) << "the name is not clean";
      EXPECT_LE(szName.size(), fileobject::kMaxFileNameBytes);

      // Opening: one file, directly in a new private folder under the temporary folder.
      const std::set<fs::path> before = TempEntries();
      ASSERT_EQ(object.Verb(CFileObject::kVerbOpen), S_OK);
      const fs::path opened = LastShellOpenPath();
      EXPECT_EQ(opened.parent_path().parent_path(), m_folder / "tmp");
      EXPECT_EQ(opened.filename().string(), szName);
      EXPECT_EQ(ReadFile(opened), "payload");
      std::set<fs::path> after = TempEntries();
      for (const fs::path& p : before) after.erase(p);
      EXPECT_EQ(after, (std::set<fs::path>{opened.parent_path(), opened}));

      // Saving suggests the clean name and writes only the chosen path.
      m_services.ClearCalls();
      m_services.QueueSaveFileAnswer(Path("saved"));
      ASSERT_EQ(object.Verb(CFileObject::kVerbSaveAs), S_OK);
      EXPECT_EQ(m_services.Calls()[0], "GetSaveFileName(null, All files|*|, " + szName + ")");
      EXPECT_EQ(ReadFile(Path("saved")), "payload");
      // Removed in each round, so that the count after the loop finds nothing but the tmp folder.
      fs::remove(Path("saved"));
    }
  }
  // Nothing appeared beside the temporary folder, where "../../x" from a private folder points.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);
}

// ---- drawing -----------------------------------------------------------------------------------

QImage Render(const CHeldObject& object, const RECT& rcBounds) {
  // The canvas is larger than the bounds the tests use and starts out white, so paint that strays
  // outside them lands on pixels that can be checked.
  QImage image(220, 160, QImage::Format_ARGB32);
  image.fill(Qt::white);
  CDC dc;
  EXPECT_TRUE(dc.CreateForDevice(&image));
  EXPECT_EQ(object.As<IViewObject>(IID_IViewObject)->Draw(DVASPECT_ICON, -1, dc, &rcBounds), S_OK);
  return image;
}

int DarkPixelsIn(const QImage& image, const QRect& rc) {
  int nDark = 0;
  // QRect's right() and bottom() belong to the rectangle, hence <=. Only pixels with a gray value
  // below 160 count, which leaves out the background and the faint edges of smoothed text.
  for (int y = rc.top(); y <= rc.bottom(); ++y)
    for (int x = rc.left(); x <= rc.right(); ++x)
      if (qGray(image.pixel(x, y)) < 160) ++nDark;
  return nDark;
}

QRect QRectOf(const RECT& rc) {
  // RECT leaves out its right and bottom edge while QRect includes its corners, hence the - 1: 40
  // to 168 becomes the columns 40 to 167, still 128 wide.
  return QRect(QPoint(rc.left, rc.top), QPoint(rc.right - 1, rc.bottom - 1));
}

TEST_F(FileObjectTest, DrawsInsideItsBoundsOnly) {
  WriteFile(Path("report.pdf"), BinaryBytes());
  CHeldObject object;
  ASSERT_EQ(object->LoadFile(Path("report.pdf").c_str()), S_OK);
  SIZEL extent{};
  ASSERT_EQ(object.Ole()->GetExtent(DVASPECT_ICON, &extent), S_OK);
  EXPECT_GT(extent.cx, 0);
  EXPECT_GT(extent.cy, 0);
  EXPECT_EQ(object.Ole()->GetExtent(DVASPECT_THUMBNAIL, &extent), DV_E_DVASPECT);

  // The first bounds are the 128 × 80 of the natural size. The second are only 20 × 15, too small
  // for an icon with two lines of text, and still nothing may spill over.
  for (const RECT& rcBounds : {RECT{40, 30, 168, 110}, RECT{5, 5, 25, 20}}) {
    SCOPED_TRACE(rcBounds.right - rcBounds.left);
    const QImage image = Render(object, rcBounds);
    int nInside = 0, nOutside = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        // Any pixel that is not pure white counts as drawn, even a faint one, so a smoothed edge
        // outside the bounds is enough to fail.
        if (image.pixel(x, y) == QColor(Qt::white).rgb()) continue;
        ++(QRectOf(rcBounds).contains(x, y) ? nInside : nOutside);
      }
    EXPECT_GT(nInside, 20);
    EXPECT_EQ(nOutside, 0);
  }

  CDC dc;
  RECT rc{0, 0, 10, 10};
  EXPECT_EQ(object.As<IViewObject>(IID_IViewObject)->Draw(DVASPECT_ICON, -1, nullptr, &rc),
            E_INVALIDARG);
  EXPECT_EQ(object.As<IViewObject>(IID_IViewObject)->Draw(DVASPECT_ICON, -1, dc, nullptr),
            E_INVALIDARG);
}

// At the size the object asks for, the name and the size are written under the icon, each in a
// line of its own inside the bounds.
TEST_F(FileObjectTest, WritesNameAndSizeUnderTheIcon) {
  WriteFile(Path("report.pdf"), BinaryBytes());
  CHeldObject object;
  ASSERT_EQ(object->LoadFile(Path("report.pdf").c_str()), S_OK);
  const RECT rcBounds{40, 30, 168, 110};  // 128 × 80, the extent at 96 dpi
  // Works out where the parts should be from the same bounds that Draw gets, so the pixel counts
  // below can look at icon, name and size one by one.
  const fileobject::CFileObjectLayout layout =
      fileobject::LayOutFileObject(QRectOf(rcBounds), QFont());
  EXPECT_GT(layout.rcName.top(), layout.rcIcon.bottom());
  EXPECT_GT(layout.rcDetail.top(), layout.rcName.bottom());
  EXPECT_TRUE(QRectOf(rcBounds).contains(layout.rcDetail));

  const QImage image = Render(object, rcBounds);
  // The thresholds are low on purpose: they show that something legible was drawn in each part
  // without depending on the shapes of a certain font.
  EXPECT_GT(DarkPixelsIn(image, layout.rcIcon), 20);
  EXPECT_GT(DarkPixelsIn(image, layout.rcName), 20);
  EXPECT_GT(DarkPixelsIn(image, layout.rcDetail), 10);
}

// An object without bytes does not travel, so where the size would be it says it is unavailable,
// for the sender to see before sending; it does not pass for an empty file.
TEST_F(FileObjectTest, AnObjectWithoutBytesIsDrawnAsUnavailable) {
  // Each of these files is called x, so the name line must look the same in each picture and a
  // difference can only come from the line below it.
  for (const char* szFolder : {"empty", "folder", "large"}) fs::create_directory(Path(szFolder));
  WriteFile(Path("empty/x"), "");
  fs::create_directory(Path("folder/x"));
  std::ofstream(Path("large/x")).close();
  fs::resize_file(Path("large/x"), CFileObject::kMaxHeldBytes + 1);  // sparse

  const RECT rcBounds{40, 30, 168, 110};
  const fileobject::CFileObjectLayout layout =
      fileobject::LayOutFileObject(QRectOf(rcBounds), QFont());
  CHeldObject empty;
  ASSERT_EQ(empty->LoadFile(Path("empty/x").c_str()), S_OK);
  const QImage emptyImage = Render(empty, rcBounds);
  QImage unavailableImage;
  for (const char* szPath : {"folder/x", "missing/x", "large/x"}) {
    SCOPED_TRACE(szPath);
    CHeldObject object;
    // The result is ignored because it varies: the folder and the missing file fail, the large
    // file gives S_FALSE. What the test needs is the next check, that no bytes are held.
    object->LoadFile(Path(szPath).c_str());
    ASSERT_FALSE(object->HoldsBytes());
    const QImage image = Render(object, rcBounds);
    EXPECT_EQ(image.copy(layout.rcName), emptyImage.copy(layout.rcName));
    EXPECT_NE(image.copy(layout.rcDetail), emptyImage.copy(layout.rcDetail));
    EXPECT_GT(DarkPixelsIn(image, layout.rcDetail), 10);
    // The same words for every reason, whatever size is known.
    if (!unavailableImage.isNull()) {
      // Compares with the picture from the round before; the first round has none and only stores
      // its own. So the large file, whose size is known, must show the same text as the missing
      // one.
      EXPECT_EQ(image.copy(layout.rcDetail), unavailableImage.copy(layout.rcDetail));
    }
    unavailableImage = image;
  }
}

TEST(FileSizeTextTest, ShowsOneDecimalInTheLargestUnitBelow1024) {
  // 12595 / 1024 is 12.2998 and shows as 12.3. 1048524 bytes are 1023.949 KB, the last size that
  // still rounds down to 1023.9; 1048575 bytes would round to 1024.0 KB and so move up to 1.0 MB.
  const struct {
    int64_t nBytes;
    const char* szText;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {12595, "12.3 KB"},
      {10485760, "10.0 MB"},
      {(int64_t(1) << 32) + 5, "4.0 GB"},
      // Rounded before the unit is chosen: never "1024.0 KB".
      {1048524, "1023.9 KB"},
      {1048575, "1.0 MB"},
      {(int64_t(1) << 30) - 1, "1.0 GB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fileobject::FormatFileSize(c.nBytes).toStdString(), c.szText) << c.nBytes;
}

// ---- the class in the registry -----------------------------------------------------------------

TEST(FileObjectClassTest, RegisteredByClassIdAndProgIdUntilRevoked) {
  ASSERT_EQ(RegisterFileObjectClass(), S_OK);
  // Registrations are not counted: the single revoke further down removes the class although it
  // was registered twice.
  EXPECT_EQ(RegisterFileObjectClass(), S_OK);  // once is enough; a second call changes nothing

  ComPtr<IFileObject> pFileObject;
  ASSERT_EQ(CoCreateInstance(CLSID_FileObject, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObject,
                             pFileObject.PutVoid()),
            S_OK);
  // One object behind every interface.
  auto pOle = ComPtr<IOleObject>::Query(pFileObject.Get(), IID_IOleObject);
  ASSERT_TRUE(pOle);
  for (const IID* piid : {&IID_IViewObject, &IID_IPersistRtf, &IID_IPersistFile})
    EXPECT_TRUE(ComPtr<IUnknown>::Query(pOle.Get(), *piid));
  CLSID clsid{};
  EXPECT_EQ(pOle->GetUserClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_FileObject);
  ComPtr<IUnknown> pAggregated;
  // A non-null outer object asks for aggregation, which the factory refuses whatever object is
  // passed.
  EXPECT_EQ(GetFileObjectFactory()->CreateInstance(pOle.Get(), IID_IUnknown, pAggregated.PutVoid()),
            CLASS_E_NOAGGREGATION);

  // "Package" is also the class name that the object gives for itself when it is saved, so the
  // name found in a document leads back to this class.
  EXPECT_EQ(CLSIDFromProgID(u"Package", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_FileObject);

  RevokeFileObjectClass();
  ComPtr<IUnknown> pAfter;
  EXPECT_EQ(CoCreateInstance(CLSID_FileObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             pAfter.PutVoid()),
            REGDB_E_CLASSNOTREG);
  // Revoking takes away the program id together with the class id; one left behind would lead to a
  // class that cannot be created.
  EXPECT_EQ(CLSIDFromProgID(u"Package", &clsid), CO_E_CLASSSTRING);
  // Objects made before stay usable.
  LONG nSize = -1;
  // Revoking stops new objects only. This one was given no file, so it answers with the size 0,
  // and the -1 shows that the answer was really written.
  EXPECT_EQ(pFileObject->GetFileSize(&nSize), S_OK);
  EXPECT_EQ(nSize, 0);
}

}  // namespace
