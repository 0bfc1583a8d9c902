#include "platform/richedit/ole/ShellFileList.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr std::size_t kWord = 4;

void PutWord(QByteArray& block, std::size_t nAt, uint32_t n) {
  for (std::size_t i = 0; i < kWord; ++i)
    block[static_cast<qsizetype>(nAt + i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
}

uint32_t GetWord(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The parts of an absolute path, with empty and "." parts dropped and ".." taking the part before
// it ("/a//b/./c/../d" -> {"a", "b", "d"}).
QList<QByteArray> PathComponents(const QByteArray& path) {
  QList<QByteArray> parts;
  for (const QByteArray& part : path.split('/')) {
    if (part.isEmpty() || part == ".") continue;
    if (part == "..") {
      if (!parts.isEmpty()) parts.removeLast();
      continue;
    }
    parts.push_back(part);
  }
  return parts;
}

// Lines of a text list, CRLF or LF.
QList<QByteArray> LinesOf(const QByteArray& data) {
  QList<QByteArray> lines = data.split('\n');
  for (QByteArray& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  return lines;
}

std::optional<QUrl> UrlOfLine(const QByteArray& line) {
  const QByteArray trimmed = line.trimmed();
  if (trimmed.isEmpty() || trimmed.startsWith('#')) return std::nullopt;
  const QUrl url = QUrl::fromEncoded(trimmed, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
  return url;
}

}  // namespace

QByteArray LocalPathBytesOfUrl(const QUrl& url) {
  if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) return {};
  const QString szHost = url.host();
  if (!szHost.isEmpty() && szHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
    return {};
  // The escapes decoded to bytes, not to text: a name that is no UTF-8 keeps its bytes.
  const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (!path.startsWith('/')) return {};
  return '/' + PathComponents(path).join('/');
}

QString LocalPathOfUrl(const QUrl& url) {
  return QString::fromUtf8(LocalPathBytesOfUrl(url));
}

QByteArray EncodeShellFileList(const QList<QUrl>& urls) {
  QList<QList<QByteArray>> localPaths;  // each as its components
  QList<QByteArray> items;              // local items are filled in once the folder is known
  QList<qsizetype> localIndex;
  for (const QUrl& url : urls) {
    const QByteArray path = LocalPathBytesOfUrl(url);
    if (!path.isEmpty()) {
      if (path.contains('\0')) continue;  // cannot be a zero-terminated text
      localIndex.push_back(items.size());
      localPaths.push_back(PathComponents(path));
      items.push_back(QByteArray());
    } else if (url.isValid() && !url.scheme().isEmpty()) {
      // Percent-encoded: never holds a zero.
      items.push_back(url.toString(QUrl::FullyEncoded).toLatin1());
    }
  }
  if (items.isEmpty() || static_cast<std::size_t>(items.size()) > kMaxShellFileItems) return {};

  // The deepest folder every local item lies in: the parts all their parents share.
  qsizetype nCommon = 0;
  for (qsizetype i = 0; i < localPaths.size(); ++i) {
    const qsizetype nParent = std::max<qsizetype>(localPaths[i].size() - 1, 0);
    if (i == 0) {
      nCommon = nParent;
      continue;
    }
    qsizetype nShared = 0;
    while (nShared < nCommon && nShared < nParent &&
           localPaths[0][nShared] == localPaths[i][nShared])
      ++nShared;
    nCommon = nShared;
  }
  QList<QByteArray> texts;
  texts.reserve(items.size() + 1);
  texts.push_back(
      '/' + (localPaths.isEmpty() ? QList<QByteArray>() : localPaths[0].mid(0, nCommon)).join('/'));
  for (qsizetype i = 0; i < localPaths.size(); ++i) {
    const QByteArray relative = localPaths[i].mid(nCommon).join('/');
    items[localIndex[i]] = relative.isEmpty() ? QByteArray(".") : relative;  // the root itself
  }
  texts.append(items);

  const std::size_t nHeader = kWord * (1 + texts.size());
  std::size_t nSize = nHeader;
  for (const QByteArray& text : texts) nSize += static_cast<std::size_t>(text.size()) + 1;
  if (nSize > UINT32_MAX) return {};
  QByteArray block(static_cast<qsizetype>(nSize), '\0');
  PutWord(block, 0, static_cast<uint32_t>(items.size()));
  std::size_t nAt = nHeader;
  for (qsizetype i = 0; i < texts.size(); ++i) {
    PutWord(block, kWord * (1 + static_cast<std::size_t>(i)), static_cast<uint32_t>(nAt));
    std::memcpy(block.data() + nAt, texts[i].constData(),
                static_cast<std::size_t>(texts[i].size()));
    nAt += static_cast<std::size_t>(texts[i].size()) + 1;  // the zero is already there
  }
  return block;
}

bool DecodeShellFileList(const void* pBlock, std::size_t nSize, CShellFileList* pList) {
  if (!pList) return false;
  *pList = CShellFileList();
  if (!pBlock || nSize < kWord) return false;
  const auto* pBytes = static_cast<const unsigned char*>(pBlock);
  const uint32_t nCount = GetWord(pBytes);
  if (nCount > kMaxShellFileItems) return false;
  const std::size_t nHeader = kWord * (2 + static_cast<std::size_t>(nCount));
  if (nHeader > nSize) return false;

  CShellFileList list;
  list.itemBytes.reserve(nCount);
  list.items.reserve(nCount);
  for (std::size_t i = 0; i <= nCount; ++i) {
    const std::size_t nOffset = GetWord(pBytes + kWord * (1 + i));
    if (nOffset < nHeader || nOffset >= nSize) return false;
    const void* pEnd = std::memchr(pBytes + nOffset, 0, nSize - nOffset);
    if (!pEnd) return false;
    const auto nLength =
        static_cast<qsizetype>(static_cast<const unsigned char*>(pEnd) - (pBytes + nOffset));
    const QByteArray text(reinterpret_cast<const char*>(pBytes + nOffset), nLength);
    if (i == 0) {
      list.folderBytes = text;
      list.szFolder = QString::fromUtf8(text);
    } else {
      list.itemBytes.push_back(text);
      list.items.push_back(QString::fromUtf8(text));
    }
  }
  *pList = std::move(list);
  return true;
}

QList<QUrl> ParseUriList(const QByteArray& data) {
  QList<QUrl> urls;
  for (const QByteArray& line : LinesOf(data)) {
    if (static_cast<std::size_t>(urls.size()) >= kMaxShellFileItems) break;
    if (std::optional<QUrl> url = UrlOfLine(line)) urls.push_back(*url);
  }
  return urls;
}

QList<QUrl> ParseGnomeCopiedFiles(const QByteArray& data) {
  QList<QByteArray> lines = LinesOf(data);
  if (lines.isEmpty()) return {};
  const QByteArray first = lines.takeFirst().trimmed();
  if (first != "copy" && first != "cut") return {};
  QList<QUrl> urls;
  for (const QByteArray& line : lines) {
    if (static_cast<std::size_t>(urls.size()) >= kMaxShellFileItems) break;
    if (std::optional<QUrl> url = UrlOfLine(line)) urls.push_back(*url);
  }
  return urls;
}
