#include "platform/richedit/ole/ShellFileList.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>

#include <cstring>

namespace {

QList<QUrl> LocalUrls(const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& path : paths) urls.push_back(QUrl::fromLocalFile(path));
  return urls;
}

// A failed decode is recorded without ending the test, and the list is still returned, so the
// caller's comparisons run as well.
CShellFileList Decode(const QByteArray& block) {
  CShellFileList list;
  EXPECT_TRUE(
      DecodeShellFileList(block.constData(), static_cast<std::size_t>(block.size()), &list));
  return list;
}

struct RoundTripCase {
  const char* szName;
  QList<QUrl> urls;
  QString szFolder;
  QStringList items;
};

TEST(ShellFileList, EncodesTheCommonFolderAndRelativeItems) {
  // The folder is the deepest one shared by the local files: docs/a.txt and pics/deep/b.png meet
  // in /home/u and keep their subfolders in the item. A non-local URL has no say in the folder and
  // stays whole.
  const RoundTripCase cases[] = {
      {"one folder",
       LocalUrls({"/home/u/a.txt", "/home/u/b.png", "/home/u/sub"}),
       "/home/u",
       {"a.txt", "b.png", "sub"}},
      {"mixed folders",
       LocalUrls({"/home/u/docs/a.txt", "/home/u/pics/deep/b.png"}),
       "/home/u",
       {"docs/a.txt", "pics/deep/b.png"}},
      {"from the root", LocalUrls({"/a.txt", "/etc/b.conf"}), "/", {"a.txt", "etc/b.conf"}},
      {"non-local kept as its URI",
       {QUrl::fromLocalFile("/tmp/x.txt"), QUrl("sftp://host/srv/y.txt")},
       "/tmp",
       {"x.txt", "sftp://host/srv/y.txt"}},
      {"localhost is local", {QUrl("file://localhost/srv/z.txt")}, "/srv", {"z.txt"}},
      {"CJK names",
       LocalUrls(
           {QString::fromUtf8("/home/用户/文件.txt"), QString::fromUtf8("/home/用户/写真 1.png")}),
       QString::fromUtf8("/home/用户"),
       {QString::fromUtf8("文件.txt"), QString::fromUtf8("写真 1.png")}},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.szName);
    const CShellFileList list = Decode(EncodeShellFileList(c.urls));
    EXPECT_EQ(c.szFolder, list.szFolder);
    EXPECT_EQ(c.items, list.items);
  }
}

TEST(ShellFileList, FiveHundredItemsRoundTrip) {
  QStringList paths;
  QStringList names;
  for (int i = 0; i < 500; ++i) {
    names.push_back(QStringLiteral("file %1.dat").arg(i));
    paths.push_back(QStringLiteral("/data/drop/") + names.back());
  }
  // Comparing with names in sequence also checks that the items keep their order.
  const CShellFileList list = Decode(EncodeShellFileList(LocalUrls(paths)));
  EXPECT_EQ(QStringLiteral("/data/drop"), list.szFolder);
  EXPECT_EQ(names, list.items);
}

TEST(ShellFileList, NothingToListGivesNoBlock) {
  EXPECT_TRUE(EncodeShellFileList({}).isEmpty());
  // A list holding only an empty URL counts as nothing to list.
  EXPECT_TRUE(EncodeShellFileList({QUrl()}).isEmpty());
}

// A block written by hand: count, offsets, texts.
QByteArray Block(std::initializer_list<uint32_t> words, const QByteArray& tail) {
  QByteArray block;
  for (uint32_t n : words)
    for (int i = 0; i < 4; ++i) block.append(static_cast<char>((n >> (8 * i)) & 0xFF));
  return block + tail;
}

TEST(ShellFileList, LyingBlocksAreRefused) {
  struct Case {
    const char* szName;
    QByteArray block;
  };
  // With one item the header takes 4 + 2 * 4 = 12 bytes, so 12 is the lowest valid offset. The
  // tails are given with a length because they contain zero bytes. For the huge count, adding one
  // in 32 bits would wrap to 0 and make the header look small.
  const Case cases[] = {
      {"too short for a count", QByteArray("\x01\x00", 2)},
      {"count past the limit", Block({kMaxShellFileItems + 1}, QByteArray())},
      {"offsets past the end", Block({1, 12}, QByteArray())},
      {"offset outside the block", Block({1, 12, 500}, QByteArray("/\0a\0", 4))},
      {"offset into the header", Block({1, 4, 12}, QByteArray("/\0a\0", 4))},
      {"text not terminated", Block({1, 12, 14}, QByteArray("/\0ab", 4))},
      {"huge count, small block", Block({0xFFFFFFFFu}, QByteArray(64, 'x'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    CShellFileList list;
    // Filled beforehand to show that a refused block clears the caller's list.
    list.szFolder = QStringLiteral("left over");
    EXPECT_FALSE(
        DecodeShellFileList(c.block.constData(), static_cast<std::size_t>(c.block.size()), &list));
    EXPECT_TRUE(list.szFolder.isEmpty());
    EXPECT_TRUE(list.items.isEmpty());
  }
  // The same layout telling the truth is read.
  const CShellFileList list = Decode(Block({1, 12, 14}, QByteArray("/\0a\0", 4)));
  EXPECT_EQ(QStringLiteral("/"), list.szFolder);
  EXPECT_EQ(QStringList{QStringLiteral("a")}, list.items);
}

// Names are the file system's bytes: escapes that are no UTF-8 come out as the bytes they stand
// for, and a block holding such bytes is read, its texts for showing with U+FFFD in their place.
TEST(ShellFileList, NamesThatAreNoUtf8KeepTheirBytes) {
  // %E9 stands for a single byte that is not valid UTF-8 where it appears here.
  const QList<QUrl> urls = ParseUriList("file:///srv/d%E9p/caf%E9.txt\r\nfile:///srv/d%E9p/b.txt");
  ASSERT_EQ(2, urls.size());
  EXPECT_EQ(QByteArray("/srv/d\xE9p/caf\xE9.txt"), LocalPathBytesOfUrl(urls[0]));

  const CShellFileList list = Decode(EncodeShellFileList(urls));
  EXPECT_EQ(QByteArray("/srv/d\xE9p"), list.folderBytes);
  EXPECT_EQ((QList<QByteArray>{"caf\xE9.txt", "b.txt"}), list.itemBytes);
  // The byte lists keep the real names; in the display texts each such byte becomes one U+FFFD, so
  // a file cannot be found again through those.
  EXPECT_EQ(QString::fromUtf8("/srv/d\uFFFDp"), list.szFolder);
  EXPECT_EQ((QStringList{QString::fromUtf8("caf\uFFFD.txt"), "b.txt"}), list.items);
}

TEST(ShellFileList, UriListFollowsTheTextFormat) {
  // Comments, blank lines and lines without a scheme are skipped, a bare \n ends a line as \r\n
  // does, and the last line needs no ending. Three URLs remain.
  const QByteArray data =
      "# a comment\r\n"
      "file:///home/u/a%20b.txt\r\n"
      "\r\n"
      "file:///home/u/c.txt\n"
      "not a uri\n"
      "sftp://host/d.txt";
  const QList<QUrl> urls = ParseUriList(data);
  ASSERT_EQ(3, urls.size());
  EXPECT_EQ(QStringLiteral("/home/u/a b.txt"), LocalPathOfUrl(urls[0]));
  EXPECT_EQ(QStringLiteral("/home/u/c.txt"), LocalPathOfUrl(urls[1]));
  EXPECT_TRUE(LocalPathOfUrl(urls[2]).isEmpty());
  // A file URL naming another host has no local path, unlike the localhost one above.
  EXPECT_TRUE(LocalPathOfUrl(QUrl("file://otherhost/x")).isEmpty());
}

TEST(ShellFileList, GnomeCopiedFilesNeedsItsVerb) {
  EXPECT_EQ(2, ParseGnomeCopiedFiles("copy\nfile:///a/b\nfile:///a/c").size());
  EXPECT_EQ(1, ParseGnomeCopiedFiles("cut\nfile:///a/b\n").size());
  // Without "copy" or "cut" on the first line nothing is returned, even though both lines are good
  // URIs.
  EXPECT_TRUE(ParseGnomeCopiedFiles("file:///a/b\nfile:///a/c").isEmpty());
  EXPECT_TRUE(ParseGnomeCopiedFiles("").isEmpty());
}

}  // namespace
