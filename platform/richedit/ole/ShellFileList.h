// The desktop's lists of files as the format "Shell IDList Array" carries them here, and the two
// texts the desktop offers them in (text/uri-list, x-special/gnome-copied-files).
//
// The block, all numbers 32-bit little-endian:
//   count n | n + 1 byte offsets from the start of the block | texts
// At offset 0 the folder, at offsets 1..n the items, each a zero-terminated text. The folder is
// an absolute path, the deepest folder every local item lies in; a local item is its path
// relative to that folder ("name" for an item of the folder itself, "sub/name" deeper). Paths
// are the file system's bytes, the ones the URI's escapes stand for: UTF-8 where the names are,
// but a name in another encoding stays the name of its file. An item that is not a local file
// keeps its URI ("sftp://host/path"), which is no relative path, so a reader that joins folder
// and item skips it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstddef>
#include <cstdint>

struct CShellFileList {
  // The texts as the block holds them: the paths to open.
  QByteArray folderBytes;
  QList<QByteArray> itemBytes;
  // The same texts for showing, read as UTF-8 (a byte that is none shows as U+FFFD).
  QString szFolder;
  QStringList items;
};

// The most items one block may hold; longer lists are refused whole.
inline constexpr uint32_t kMaxShellFileItems = 100000;

// The block for a list of URLs; empty when there is nothing to list (no usable URL, or more than
// kMaxShellFileItems). URLs whose path cannot be a zero-terminated text are left out.
QByteArray EncodeShellFileList(const QList<QUrl>& urls);
// Reads a block. False (and an empty list) when the block lies: a count past the limit, an
// offset outside the block or into its header, or a text not terminated inside the block.
bool DecodeShellFileList(const void* pBlock, std::size_t nSize, CShellFileList* pList);

// The URIs of a text/uri-list: one per line (CRLF or LF), "#" lines are comments, blank lines
// and texts that are no URI are skipped.
QList<QUrl> ParseUriList(const QByteArray& data);
// The URIs of x-special/gnome-copied-files: a first line "copy" or "cut", then one URI a line.
// Empty for anything else.
QList<QUrl> ParseGnomeCopiedFiles(const QByteArray& data);

// The path of a local file URL (file: with an empty host or "localhost"): the bytes its escapes
// stand for, with empty and "." parts dropped and ".." taking the part before it; empty for any
// other URL.
QByteArray LocalPathBytesOfUrl(const QUrl& url);
// The same path for showing, read as UTF-8.
QString LocalPathOfUrl(const QUrl& url);
