// The drop and paste filter: which listed files become file objects, in which order, what the
// control is told to import itself, and how listed items are turned into paths.
#include "embedding/DropFilter.h"

#include "platform/com/CmdTarget.h"
#include "platform/richedit/ole/DataObject.h"
#include "platform/richedit/ole/ShellFileList.h"
#include "tests/embedding/EditorHost.h"
#include "tests/embedding/FakeFileObject.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using pvtest::CFakeFileObjectClass;
using pvtest::LoadedPaths;

using Host = pvtest::CEditorHost<CRichEditCtrl>;

// ---- joining a listed item to its folder

struct JoinCase {
  const char* lpszFolder;
  const char* lpszItem;
  const char* lpszPath;  // null: skipped
};

TEST(ListedPathTest, ItemsAreJoinedToTheirFolderOrSkipped) {
  const JoinCase cases[] = {
      {"/home/ann/docs", "a.txt", "/home/ann/docs/a.txt"},
      {"/home/ann/docs/", "a.txt", "/home/ann/docs/a.txt"},
      {"/home/ann", "docs/sub/a.txt", "/home/ann/docs/sub/a.txt"},
      {"/", "etc", "/etc"},  // the root loses its one slash, so no "//etc"
      {"/home/ann", "名前 with spaces.txt", "/home/ann/名前 with spaces.txt"},
      {"/home/ann", "..", nullptr},
      {"/home/ann", "../bob/secret", nullptr},
      {"/home/ann", "docs/../../bob", nullptr},
      {"/home/ann", "./a.txt", nullptr},
      {"/home/ann", "/etc/passwd", nullptr},
      {"/home/ann", "sftp://host/file", nullptr},
      {"/home/ann", "docs//a.txt", nullptr},
      {"/home/ann", "docs/", nullptr},
      {"/home/ann", "", nullptr},
      {"home/ann", "a.txt", nullptr},  // a folder that is not absolute
      {"", "a.txt", nullptr},
  };
  for (const JoinCase& c : cases) {
    std::string strPath = "unchanged";
    const bool bJoined = JoinListedPath(c.lpszFolder, c.lpszItem, &strPath);
    SCOPED_TRACE(std::string(c.lpszFolder) + " + " + c.lpszItem);
    if (c.lpszPath == nullptr) {
      EXPECT_FALSE(bJoined);
    } else {
      EXPECT_TRUE(bJoined);
      EXPECT_EQ(strPath, c.lpszPath);
    }
  }
}

TEST(FileExistsTest, AnyEntryCountsAndNothingIsFollowed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string strFile = dir.filePath("f").toStdString();
  std::ofstream(strFile) << "x";
  const std::string strFolder = dir.filePath("d").toStdString();
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(strFolder)));
  const std::string strDangling = dir.filePath("link").toStdString();
  ASSERT_EQ(::symlink(dir.filePath("nowhere").toStdString().c_str(), strDangling.c_str()), 0);

  EXPECT_TRUE(FileExists(strFile.c_str()));
  EXPECT_TRUE(FileExists(strFolder.c_str()));
  EXPECT_TRUE(FileExists(strDangling.c_str()));  // the entry is there, whatever it points at
  EXPECT_FALSE(FileExists(dir.filePath("missing").toStdString().c_str()));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(nullptr));
}

// ---- the filter on a control

// A data object that hands out a fixed block as the file list, to feed the filter blocks that a
// well-behaved source would never make.
class CBlockDataObject final : public CCmdTarget {
 public:
  explicit CBlockDataObject(QByteArray block) : m_block(std::move(block)) {}

  class XDataObject : public CInterfacePart<CBlockDataObject, IDataObject> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetData(FORMATETC* pFormatEtc, STGMEDIUM* pMedium) override {
      if (pFormatEtc->cfFormat != richedit::ShellIdListClipboardFormat()) return DV_E_FORMATETC;
      HGLOBAL hGlobal = GlobalAlloc(GHND, static_cast<std::size_t>(m_pOwner->m_block.size()));
      if (hGlobal == nullptr) return E_OUTOFMEMORY;
      if (!m_pOwner->m_block.isEmpty()) {
        std::memcpy(GlobalLock(hGlobal), m_pOwner->m_block.constData(),
                    static_cast<std::size_t>(m_pOwner->m_block.size()));
        GlobalUnlock(hGlobal);
      }
      *pMedium = STGMEDIUM{TYMED_HGLOBAL, hGlobal, nullptr};
      return S_OK;
    }
    HRESULT QueryGetData(FORMATETC* pFormatEtc) override {
      return pFormatEtc->cfFormat == richedit::ShellIdListClipboardFormat() ? S_OK : S_FALSE;
    }
  } m_xDataObject{this};

  DECLARE_INTERFACE_MAP()

 private:
  QByteArray m_block;
};

// A block in the file-list layout, written by hand: a count, the offsets, the texts.
QByteArray HandMadeBlock(const std::string& strFolder, const std::vector<std::string>& items) {
  std::vector<std::string> texts{strFolder};
  texts.insert(texts.end(), items.begin(), items.end());
  QByteArray block;
  auto put32 = [&block](uint32_t n) {
    for (int i = 0; i < 4; ++i) block.append(static_cast<char>((n >> (8 * i)) & 0xFF));
  };
  put32(static_cast<uint32_t>(items.size()));
  uint32_t nOffset = static_cast<uint32_t>(4 * (texts.size() + 1));
  for (const std::string& text : texts) {
    put32(nOffset);
    nOffset += static_cast<uint32_t>(text.size() + 1);
  }
  for (const std::string& text : texts) block.append(text.c_str(), text.size() + 1);
  return block;
}

BEGIN_INTERFACE_MAP(CBlockDataObject, CCmdTarget)
INTERFACE_PART(IID_IDataObject, m_xDataObject)
END_INTERFACE_MAP()

class DropFilterTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_fileClass.Registered());
    ASSERT_TRUE(m_dir.isValid());
    m_host.SetText("ab", 1);
  }

  std::string MakeFile(const QString& szRelative) {
    const QString szPath = m_dir.filePath(szRelative);
    QDir().mkpath(QFileInfo(szPath).absolutePath());
    std::ofstream(szPath.toStdString()) << "data";
    return szPath.toStdString();
  }
  static QUrl UrlOf(const std::string& strPath) {
    return QUrl::fromLocalFile(QString::fromStdString(strPath));
  }
  // The data of a drop of these URLs, as the desktop's file manager offers it.
  static ComPtr<IDataObject> FileDrop(const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    return richedit::CreateMimeDataObject(&data);
  }
  HRESULT Filter(IDataObject* pData, BOOL fReally = TRUE, DWORD reco = RECO_DROP) {
    CLIPFORMAT cf = 0;
    return QueryAcceptData(m_host.Edit(), pData, &cf, reco, fReally, nullptr);
  }
  std::vector<std::string> ObjectPaths() { return LoadedPaths(m_host.Ole().Get()); }

  CFakeFileObjectClass m_fileClass;
  QTemporaryDir m_dir;
  Host m_host;
};

TEST_F(DropFilterTest, DroppedFilesBecomeFileObjectsInTheListsOrder) {
  const std::vector<std::string> files = {MakeFile("c.txt"), MakeFile("a.txt"), MakeFile("b.txt")};
  ComPtr<IDataObject> pData = FileDrop({UrlOf(files[0]), UrlOf(files[1]), UrlOf(files[2])});

  EXPECT_EQ(Filter(pData.Get()), S_FALSE);

  EXPECT_EQ(ObjectPaths(), files);
  EXPECT_EQ(m_host.ObjectPositions(), (std::vector<int>{1, 2, 3}));  // at the caret, in a row
  EXPECT_EQ(m_host.PlainText(), "ab");                               // and nothing else
}

TEST_F(DropFilterTest, FilesOfSeveralFoldersAndAFolderItselfAreInserted) {
  const std::string strDeep = MakeFile("one/two/deep.txt");
  const std::string strOther = MakeFile("other/x.txt");
  const std::string strFolder = m_dir.filePath("one").toStdString();
  ComPtr<IDataObject> pData = FileDrop({UrlOf(strDeep), UrlOf(strOther), UrlOf(strFolder)});

  EXPECT_EQ(Filter(pData.Get()), S_FALSE);

  EXPECT_EQ(ObjectPaths(), (std::vector<std::string>{strDeep, strOther, strFolder}));
}

// Files gone between the drop and the insertion, and items that are no local files, are skipped
// one by one; the control still imports nothing of the data, even when nothing was inserted.
TEST_F(DropFilterTest, VanishedAndRemoteItemsAreSkipped) {
  const std::string strKept = MakeFile("kept.txt");
  const std::string strGone = MakeFile("gone.txt");
  ComPtr<IDataObject> pData =
      FileDrop({QUrl("sftp://server/home/x.txt"), UrlOf(strGone), UrlOf(strKept)});
  ASSERT_EQ(::unlink(strGone.c_str()), 0);

  EXPECT_EQ(Filter(pData.Get()), S_FALSE);
  EXPECT_EQ(ObjectPaths(), std::vector<std::string>{strKept});

  ComPtr<IDataObject> pRemote = FileDrop({QUrl("https://example.com/a.png")});
  EXPECT_EQ(Filter(pRemote.Get()), S_FALSE);
  EXPECT_EQ(m_host.ObjectCount(), 1);
  EXPECT_EQ(m_host.PlainText(), "ab");
}

// File names are bytes: a name that is no UTF-8 (a Latin-1 "é" here, in a file's name and in a
// folder's) reaches the file system and the object as the bytes the URI's escapes stand for.
TEST_F(DropFilterTest, NamesThatAreNoUtf8AreDroppedAsTheirBytes) {
  const std::string strBase = m_dir.path().toStdString();
  const std::string strFolder = strBase + "/d\xE9p\xF4t";
  ASSERT_EQ(::mkdir(strFolder.c_str(), 0700), 0);
  const std::string strLatin1 = strFolder + "/caf\xE9.txt";
  const std::string strUtf8 = strFolder + "/caf\xC3\xA9.txt";  // the same name in UTF-8
  for (const std::string& strPath : {strLatin1, strUtf8}) std::ofstream(strPath) << "data";
  const QByteArray folderUri =
      "file://" + QUrl::toPercentEncoding(QByteArray::fromStdString(strBase), "/") + "/d%E9p%F4t/";
  QMimeData data;
  data.setData("text/uri-list", folderUri + "caf%E9.txt\r\n" + folderUri + "caf%C3%A9.txt\r\n");
  ComPtr<IDataObject> pData = richedit::CreateMimeDataObject(&data);

  EXPECT_EQ(Filter(pData.Get()), S_FALSE);

  EXPECT_EQ(ObjectPaths(), (std::vector<std::string>{strLatin1, strUtf8}));
}

TEST_F(DropFilterTest, FiveHundredFilesAreAllInsertedInOrder) {
  QList<QUrl> urls;
  std::vector<std::string> files;
  for (int i = 0; i < 500; ++i) {
    files.push_back(MakeFile(QString("many/f%1.txt").arg(i, 3, 10, QChar('0'))));
    urls.push_back(UrlOf(files.back()));
  }
  EXPECT_EQ(Filter(FileDrop(urls).Get()), S_FALSE);
  EXPECT_EQ(ObjectPaths(), files);
  EXPECT_EQ(m_fileClass.ObjectsMade(), 500);
}

// Anything but a file list is the control's to import: the filter answers yes and inserts
// nothing. So does a drag that is only hovering, whatever it carries.
TEST_F(DropFilterTest, OtherDataAndHoveringAreLeftToTheControl) {
  QMimeData text;
  text.setText("hello");
  ComPtr<IDataObject> pText = richedit::CreateMimeDataObject(&text);
  QMimeData rich;
  rich.setData("text/rtf", "{\\rtf1 hi}");
  ComPtr<IDataObject> pRich = richedit::CreateMimeDataObject(&rich);
  ComPtr<IDataObject> pFiles = FileDrop({UrlOf(MakeFile("f.txt"))});

  EXPECT_EQ(Filter(pText.Get(), TRUE, RECO_PASTE), S_OK);
  EXPECT_EQ(Filter(pRich.Get(), TRUE, RECO_PASTE), S_OK);
  EXPECT_EQ(Filter(pText.Get(), TRUE, RECO_DROP), S_OK);
  EXPECT_EQ(Filter(pFiles.Get(), FALSE, RECO_DROP), S_OK);
  EXPECT_EQ(Filter(nullptr, TRUE, RECO_DROP), S_OK);

  EXPECT_EQ(m_fileClass.ObjectsMade(), 0);
  EXPECT_EQ(m_host.PlainText(), "ab");
}

// A list whose block is broken, names a folder that is no absolute path or an item outside its
// folder inserts nothing, and the control imports nothing of it either.
TEST_F(DropFilterTest, BrokenListsInsertNothing) {
  const std::string strFile = MakeFile("f.txt");
  QByteArray truncated = EncodeShellFileList({UrlOf(strFile)});
  truncated.chop(3);
  QByteArray countTooLarge = EncodeShellFileList({UrlOf(strFile)});
  countTooLarge[0] = '\x7F';
  QByteArray relativeFolder = EncodeShellFileList({UrlOf(strFile)});
  // The folder's text starts at the first offset, after the count.
  ASSERT_GE(relativeFolder.size(), 8);
  const auto nFolder = static_cast<qsizetype>(static_cast<uint8_t>(relativeFolder[4]) |
                                              static_cast<uint8_t>(relativeFolder[5]) << 8);
  ASSERT_LT(nFolder, relativeFolder.size());
  ASSERT_EQ(relativeFolder[nFolder], '/');
  relativeFolder[nFolder] = 'x';
  // An item that climbs out of its folder to a file that is there.
  const std::string strSub = m_dir.filePath("sub").toStdString();
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(strSub)));
  const QByteArray climbing = HandMadeBlock(strSub, {"../f.txt"});
  const QByteArray blocks[] = {QByteArray(),  QByteArray("\x01", 1), truncated,
                               countTooLarge, relativeFolder,        climbing};
  for (const QByteArray& block : blocks) {
    auto* pSource = new CBlockDataObject(block);
    ComPtr<IDataObject> pData = ComPtr<IDataObject>::Adopt(&pSource->m_xDataObject);
    EXPECT_EQ(Filter(pData.Get()), S_FALSE) << block.toHex().toStdString();
  }
  EXPECT_EQ(m_fileClass.ObjectsMade(), 0);
  EXPECT_EQ(m_host.PlainText(), "ab");
}

}  // namespace
