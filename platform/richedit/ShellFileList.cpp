#include "platform/richedit/ShellFileList.h"

#include <QDir>
#include <QStringDecoder>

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

// The folder a path lies in, as a list of components ("/a/b/c" -> {"a", "b"}).
QStringList ParentComponents(const QString& szPath) {
  QStringList parts = szPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (!parts.isEmpty()) parts.removeLast();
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
  // A text without a scheme, such as "dir/name", parses as a valid relative URL, hence the second
  // test.
  if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
  return url;
}

}  // namespace

QString LocalPathOfUrl(const QUrl& url) {
  if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) return {};
  const QString szHost = url.host();
  if (!szHost.isEmpty() && szHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
    return {};
  const QString szPath = url.path(QUrl::FullyDecoded);
  if (!szPath.startsWith(QLatin1Char('/'))) return {};
  return QDir::cleanPath(szPath);
}

QByteArray EncodeShellFileList(const QList<QUrl>& urls) {
  QStringList localPaths;
  QStringList items;  // local items are filled in once the folder is known
  QList<int> localIndex;
  for (const QUrl& url : urls) {
    const QString szPath = LocalPathOfUrl(url);
    if (!szPath.isEmpty()) {
      if (szPath.contains(QChar(0))) continue;  // cannot be a zero-terminated text
      localIndex.push_back(static_cast<int>(items.size()));
      localPaths.push_back(szPath);
      items.push_back(QString());
    } else if (url.isValid() && !url.scheme().isEmpty()) {
      items.push_back(url.toString(QUrl::FullyEncoded));  // percent-encoded: never holds a zero
    }
  }
  if (items.isEmpty() || static_cast<std::size_t>(items.size()) > kMaxShellFileItems) return {};

  // The deepest folder every local item lies in.
  QStringList common;
  for (int i = 0; i < localPaths.size(); ++i) {
    const QStringList parent = ParentComponents(localPaths[i]);
    if (i == 0) {
      common = parent;
      continue;
    }
    int nShared = 0;
    while (nShared < common.size() && nShared < parent.size() && common[nShared] == parent[nShared])
      ++nShared;
    common = common.mid(0, nShared);
  }
  const QString szFolder = QLatin1Char('/') + common.join(QLatin1Char('/'));
  const QDir folder(szFolder);
  for (int i = 0; i < localPaths.size(); ++i)
    items[localIndex[i]] = folder.relativeFilePath(localPaths[i]);

  QList<QByteArray> texts;
  texts.reserve(items.size() + 1);
  texts.push_back(szFolder.toUtf8());
  for (const QString& szItem : items) texts.push_back(szItem.toUtf8());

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
  list.items.reserve(nCount);
  for (std::size_t i = 0; i <= nCount; ++i) {
    const std::size_t nOffset = GetWord(pBytes + kWord * (1 + i));
    if (nOffset < nHeader || nOffset >= nSize) return false;
    const void* pEnd = std::memchr(pBytes + nOffset, 0, nSize - nOffset);
    if (!pEnd) return false;
    const auto nLength =
        static_cast<qsizetype>(static_cast<const unsigned char*>(pEnd) - (pBytes + nOffset));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString szText =
        decoder(QByteArrayView(reinterpret_cast<const char*>(pBytes + nOffset), nLength));
    if (decoder.hasError()) return false;
    if (i == 0)
      list.szFolder = szText;
    else
      list.items.push_back(szText);
  }
  *pList = std::move(list);
  return true;
}

QList<QUrl> ParseUriList(const QByteArray& data) {
  QList<QUrl> urls;
  for (const QByteArray& line : LinesOf(data)) {
    // Stops at the limit instead of refusing, so the list stays short enough for
    // EncodeShellFileList().
    if (static_cast<std::size_t>(urls.size()) >= kMaxShellFileItems) break;
    if (std::optional<QUrl> url = UrlOfLine(line)) urls.push_back(*url);
  }
  return urls;
}

QList<QUrl> ParseGnomeCopiedFiles(const QByteArray& data) {
  QList<QByteArray> lines = LinesOf(data);
  if (lines.isEmpty()) return {};
  const QByteArray first = lines.takeFirst().trimmed();
  // Either word is accepted and then dropped: the result does not tell a cut from a copy.
  if (first != "copy" && first != "cut") return {};
  QList<QUrl> urls;
  for (const QByteArray& line : lines) {
    if (static_cast<std::size_t>(urls.size()) >= kMaxShellFileItems) break;
    if (std::optional<QUrl> url = UrlOfLine(line)) urls.push_back(*url);
  }
  return urls;
}
