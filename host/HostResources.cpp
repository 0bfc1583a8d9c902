#include "host/HostResources.h"

#include "platform/os/ProcessPaths.h"
#include "platform/text/CodePage.h"
#include "platform/ui/dialogs/MenuDocument.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Pictures wider or taller than this are refused before they are decoded.
constexpr int kMaxPictureSide = 4096;

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// A resource number written in decimal: 0 to 65535, digits only.
bool ParseNumber(std::string_view text, UINT* pNumber) {
  if (text.empty() || text.size() > 5) return false;
  UINT nValue = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    nValue = nValue * 10 + static_cast<UINT>(ch - '0');
  }
  if (nValue > 0xFFFF) return false;
  *pNumber = nValue;
  return true;
}

// The whole file, or false with the reason.
bool ReadWholeFile(const fs::path& path, std::string* pBytes, std::string* pWhy) {
  std::error_code ec;
  const std::uintmax_t nSize = fs::file_size(path, ec);
  if (ec) {
    *pWhy = "cannot be read: " + ec.message();
    return false;
  }
  if (nSize > CHostResources::kMaxFileBytes) {
    *pWhy = "larger than " + std::to_string(CHostResources::kMaxFileBytes) + " bytes";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *pWhy = "cannot be opened";
    return false;
  }
  pBytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad() || pBytes->size() > CHostResources::kMaxFileBytes) {
    *pWhy = "cannot be read whole";
    return false;
  }
  return true;
}

QByteArray Bytes(const std::string& bytes) {
  return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A picture's size when it decodes; an empty size otherwise. The decoder of the file's extension
// is tried alone first: asked to guess, Qt would load every image plug-in at the host's start to
// ask each whether it reads the bytes, for pictures its own decoders read. Only bytes that are not
// of their extension are guessed at.
QSize DecodedPictureSize(const std::string& bytes, const std::string& extension,
                         std::string* pWhy) {
  QByteArray data = Bytes(bytes);
  const QByteArray format = QByteArray::fromStdString(extension.substr(1));
  for (const bool bGuess : {false, true}) {
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, bGuess ? QByteArray() : format);
    reader.setAutoDetectImageFormat(bGuess);
    const QSize declared = reader.size();
    if (declared.isValid() &&
        (declared.width() > kMaxPictureSide || declared.height() > kMaxPictureSide)) {
      *pWhy = "picture larger than " + std::to_string(kMaxPictureSide) + " pixels a side";
      return {};
    }
    const QImage image = reader.read();
    if (!image.isNull()) return image.size();
    if (bGuess) *pWhy = "picture does not decode: " + reader.errorString().toStdString();
  }
  return {};
}

// A dialog template must be a well-formed Qt Designer form; the window layer builds it later.
bool IsDesignerForm(const std::string& bytes, std::string* pWhy) {
  QXmlStreamReader xml(Bytes(bytes));
  bool bRoot = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isDTD()) {
      *pWhy = "a template may not carry a DTD";
      return false;
    }
    if (xml.isStartElement() && !bRoot) {
      if (xml.name() != QLatin1String("ui")) {
        *pWhy = "a template's root element must be <ui>";
        return false;
      }
      bRoot = true;
    }
  }
  if (xml.hasError()) {
    *pWhy = "line " + std::to_string(xml.lineNumber()) + ": " + xml.errorString().toStdString();
    return false;
  }
  if (!bRoot) *pWhy = "no <ui> element";
  return bRoot;
}

// Turns the escapes of a string line into their bytes; false on a backslash that starts none.
bool Unescape(std::string_view text, std::string* pOut) {
  pOut->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch != '\\') {
      pOut->push_back(ch);
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case 'n':
        pOut->push_back('\n');
        break;
      case 'r':
        pOut->push_back('\r');
        break;
      case 't':
        pOut->push_back('\t');
        break;
      case '\\':
        pOut->push_back('\\');
        break;
      default:
        return false;
    }
  }
  return true;
}

bool IsWellFormedUtf8(const std::string& text) {
  return text.find('\0') == std::string::npos && text::Utf16ToUtf8(text::Utf8ToUtf16(text)) == text;
}

}  // namespace

CHostResources::CHostResources(const std::string& strFolder) : m_strFolder(strFolder) {
  if (!m_strFolder.empty() && m_strFolder.back() != '/') m_strFolder.push_back('/');
  if (m_strFolder.empty()) {
    Report("(none)", "no folder was given; the module has no resources");
    return;
  }
  if (!IsFolder(m_strFolder)) {
    Report(m_strFolder, "no such folder; the module has no resources");
    return;
  }
  ReadFolder(RT_DIALOG, "dialogs");
  ReadFolder(RT_MENU, "menus");
  ReadFolder(RT_ICON, "icons");
  ReadFolder(RT_BITMAP, "bitmaps");
  ReadFolder(RT_CURSOR, "cursors");
  ReadHotSpots();
  ReadStrings();
}

void CHostResources::Report(const std::string& file, const std::string& why) {
  std::string line = file + ": " + why;
  std::fprintf(stderr, "resources: %s\n", line.c_str());
  m_problems.push_back(std::move(line));
}

std::string CHostResources::ReadOptionalFile(const std::string& name) {
  const fs::path path = fs::path(m_strFolder) / name;
  std::error_code ec;
  std::string bytes;
  std::string why;
  if (fs::exists(path, ec) && !ReadWholeFile(path, &bytes, &why)) {
    Report(name, why);
    bytes.clear();
  }
  return bytes;
}

void CHostResources::ReadFolder(UINT type, const char* szFolder) {
  static const std::map<UINT, std::vector<std::string>> kExtensions = {
      {RT_DIALOG, {".ui"}},
      {RT_MENU, {".menu"}},
      {RT_ICON, {".png", ".ico", ".bmp", ".xpm"}},
      {RT_BITMAP, {".png", ".bmp", ".xpm"}},
      {RT_CURSOR, {".png", ".bmp", ".xpm"}},
  };
  const std::vector<std::string>& extensions = kExtensions.at(type);
  const fs::path folder = fs::path(m_strFolder) / szFolder;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;  // a bundle without, say, cursors is fine

  // In name order, so that which of two files for one number wins does not depend on the disk.
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  std::sort(files.begin(), files.end());

  std::map<UINT, std::string>& served = m_resources[type];
  for (const fs::path& path : files) {
    const std::string name = std::string(szFolder) + "/" + path.filename().string();
    UINT nID = 0;
    if (!ParseNumber(path.stem().string(), &nID)) continue;  // notes and tables beside them
    const std::string extension = path.extension().string();
    if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) {
      Report(name, "not a kind of file this folder holds");
      continue;
    }
    if (served.count(nID)) {
      Report(name, "number " + std::to_string(nID) + " is already served by another file");
      continue;
    }
    std::string bytes;
    std::string why;
    if (!ReadWholeFile(path, &bytes, &why)) {
      Report(name, why);
      continue;
    }
    bool bValid = !bytes.empty();
    if (!bValid) why = "empty";
    if (bValid && type == RT_DIALOG) bValid = IsDesignerForm(bytes, &why);
    if (bValid && type == RT_MENU) {
      std::vector<CMenuEntry> entries;
      bValid = ParseMenuDocument(reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<UINT>(bytes.size()), &entries, &why);
    }
    if (bValid && (type == RT_ICON || type == RT_BITMAP || type == RT_CURSOR)) {
      const QSize size = DecodedPictureSize(bytes, extension, &why);
      bValid = !size.isEmpty();
      if (bValid && type == RT_CURSOR) m_cursorSizes[nID] = SIZE{size.width(), size.height()};
    }
    if (!bValid) {
      Report(name, why);
      continue;
    }
    served.emplace(nID, std::move(bytes));
  }
}

void CHostResources::ReadHotSpots() {
  std::map<UINT, std::string>& cursors = m_resources[RT_CURSOR];
  const std::string name = "cursors/hotspots.txt";
  std::istringstream lines(ReadOptionalFile(name));
  std::string line;
  for (int nLine = 1; std::getline(lines, line); ++nLine) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string id;
    long x = -1;
    long y = -1;
    std::string rest;
    UINT nID = 0;
    const std::string where = name + ":" + std::to_string(nLine);
    if (!(fields >> id >> x >> y) || (fields >> rest) || !ParseNumber(id, &nID)) {
      Report(where, "expected a number and the hot spot's x and y");
      continue;
    }
    if (m_hotSpots.count(nID)) {
      Report(where, "cursor " + id + " has a hot spot already");
      continue;
    }
    // Clamped before it is narrowed: a coordinate beyond any picture must stay beyond it, not
    // wrap onto one.
    const auto coordinate = [](long v) {
      return static_cast<LONG>(std::clamp<long>(v, -1, kMaxPictureSide));
    };
    m_hotSpots[nID] = POINT{coordinate(x), coordinate(y)};
  }

  // A cursor is served only with a hot spot on its picture.
  for (auto it = cursors.begin(); it != cursors.end();) {
    const UINT nID = it->first;
    const auto spot = m_hotSpots.find(nID);
    const SIZE size = m_cursorSizes[nID];
    std::string why;
    if (spot == m_hotSpots.end())
      why = "no hot spot in " + name;
    else if (spot->second.x < 0 || spot->second.y < 0 || spot->second.x >= size.cx ||
             spot->second.y >= size.cy)
      why = "hot spot outside the picture";
    if (why.empty()) {
      ++it;
      continue;
    }
    Report("cursor " + std::to_string(nID), why);
    it = cursors.erase(it);
  }
  for (auto it = m_hotSpots.begin(); it != m_hotSpots.end();)
    it = cursors.count(it->first) ? std::next(it) : m_hotSpots.erase(it);
}

void CHostResources::ReadStrings() {
  const std::string name = "strings.txt";
  std::istringstream lines(ReadOptionalFile(name));
  std::string line;
  for (int nLine = 1; std::getline(lines, line); ++nLine) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string where = name + ":" + std::to_string(nLine);
    const size_t nTab = line.find('\t');
    UINT nID = 0;
    if (nTab == std::string::npos || !ParseNumber(std::string_view(line).substr(0, nTab), &nID)) {
      Report(where, "expected a number from 0 to 65535, a tab and the text");
      continue;
    }
    std::string text;
    if (!Unescape(std::string_view(line).substr(nTab + 1), &text)) {
      Report(where, "a backslash that starts no escape (\\n, \\r, \\t, \\\\)");
      continue;
    }
    if (!IsWellFormedUtf8(text)) {
      Report(where, "not UTF-8 text");
      continue;
    }
    if (text.size() > kMaxStringBytes) {
      Report(where, "longer than " + std::to_string(kMaxStringBytes) + " bytes");
      continue;
    }
    if (!m_strings.emplace(nID, std::move(text)).second)
      Report(where, "string " + std::to_string(nID) + " is defined already");
  }
}

bool CHostResources::FindResource(UINT type, UINT id, const BYTE** data, UINT* size) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  const auto byType = m_resources.find(type);
  if (byType == m_resources.end() || data == nullptr || size == nullptr) return false;
  const auto found = byType->second.find(id);
  if (found == byType->second.end()) return false;
  *data = reinterpret_cast<const BYTE*>(found->second.data());
  *size = static_cast<UINT>(found->second.size());
  return true;
}

const char* CHostResources::FindString(UINT id) {
  const auto found = m_strings.find(id);
  return found == m_strings.end() ? nullptr : found->second.c_str();
}

bool CHostResources::GetCursorHotSpot(UINT id, POINT* hotSpot) {
  const auto found = m_hotSpots.find(id);
  if (found == m_hotSpots.end() || hotSpot == nullptr) return false;
  *hotSpot = found->second;
  return true;
}

std::vector<UINT> CHostResources::Ids(UINT type) const {
  std::vector<UINT> ids;
  const auto byType = m_resources.find(type);
  if (byType != m_resources.end())
    for (const auto& [nID, bytes] : byType->second) ids.push_back(nID);
  return ids;
}

std::vector<UINT> CHostResources::StringIds() const {
  std::vector<UINT> ids;
  for (const auto& [nID, text] : m_strings) ids.push_back(nID);
  return ids;
}

std::string FindResourceFolder() {
  const std::string folder = FolderOfPath(GetExecutablePath());
  if (folder.empty()) return {};
  return fs::path(folder + "../share/tewhost/resources/").lexically_normal().string();
}
