#include "platform/ui/resources/Resources.h"

#include "platform/text/CodePage.h"
#include "platform/ui/resources/ResourceSource.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Icons and cursors handed out, by module, number and size, with the bytes they were made from:
// a module made later at the same address, or one that serves other bytes, gets new ones. Every
// handle handed out stays valid until the application object goes (Qt's pictures must not
// outlive it), when they are all freed.
template <typename T>
struct CMadeFrom {
  const BYTE* pData = nullptr;
  UINT nSize = 0;
  std::unique_ptr<T> pObject;
};
struct CHandleCache {
  using Key = std::tuple<HRESMODULE, UINT, int>;
  std::map<Key, CMadeFrom<QIcon>> icons;
  std::map<Key, CMadeFrom<QCursor>> cursors;
  std::vector<std::unique_ptr<QIcon>> oldIcons;
  std::vector<std::unique_ptr<QCursor>> oldCursors;
  bool bCleanupRegistered = false;
};

CHandleCache& Cache() {
  static CHandleCache cache;
  return cache;
}

void ClearCache() {
  Cache().icons.clear();
  Cache().cursors.clear();
  Cache().oldIcons.clear();
  Cache().oldCursors.clear();
  Cache().bCleanupRegistered = false;
}

void RegisterCleanup() {
  if (Cache().bCleanupRegistered) return;
  qAddPostRoutine(ClearCache);
  Cache().bCleanupRegistered = true;
}

// The cached object made from exactly these bytes, or null; a stale one is retired, not freed.
template <typename T>
T* Cached(std::map<CHandleCache::Key, CMadeFrom<T>>& cache,
          std::vector<std::unique_ptr<T>>& retired, const CHandleCache::Key& key, const BYTE* pData,
          UINT nSize) {
  auto found = cache.find(key);
  if (found == cache.end()) return nullptr;
  if (found->second.pData == pData && found->second.nSize == nSize)
    return found->second.pObject.get();
  retired.push_back(std::move(found->second.pObject));
  cache.erase(found);
  return nullptr;
}

template <typename T>
T* Keep(std::map<CHandleCache::Key, CMadeFrom<T>>& cache, const CHandleCache::Key& key,
        const BYTE* pData, UINT nSize, T object) {
  RegisterCleanup();
  CMadeFrom<T>& slot = cache[key];
  slot.pData = pData;
  slot.nSize = nSize;
  slot.pObject = std::make_unique<T>(std::move(object));
  return slot.pObject.get();
}

bool HaveGui() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QByteArray Bytes(const BYTE* pData, UINT nSize) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(pData),
                                 static_cast<qsizetype>(nSize));
}

// Every picture a resource holds (an .ico may hold several sizes); empty when none decodes.
QIcon DecodeIcon(const BYTE* pData, UINT nSize) {
  QByteArray bytes = Bytes(pData, nSize);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QIcon icon;
  for (int i = 0; i < 64; ++i) {  // an icon file holds a few sizes; a bound all the same
    QImage image = reader.read();
    if (image.isNull()) break;
    icon.addPixmap(QPixmap::fromImage(std::move(image)));
    if (!reader.jumpToNextImage()) break;
  }
  return icon;
}

}  // namespace

bool LoadResourceBytes(UINT type, UINT id, const BYTE** data, UINT* size) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  HRESMODULE hModule = AfxGetResourceHandle();
  if (hModule == nullptr || data == nullptr || size == nullptr) return false;
  const BYTE* pData = nullptr;
  UINT nSize = 0;
  if (!hModule->FindResource(type, id, &pData, &nSize) || pData == nullptr || nSize == 0)
    return false;
  *data = pData;
  *size = nSize;
  return true;
}

bool LoadStringResource(UINT id, std::string* text) {
  if (text == nullptr) return false;
  text->clear();
  HRESMODULE hModule = AfxGetResourceHandle();
  const char* szText = hModule ? hModule->FindString(id) : nullptr;
  if (szText == nullptr) return false;
  text->assign(szText);
  return true;
}

int LoadString(UINT id, char* buf, int n) {
  if (buf == nullptr || n <= 0) return 0;
  buf[0] = '\0';
  HRESMODULE hModule = AfxGetResourceHandle();
  const char* szText = hModule ? hModule->FindString(id) : nullptr;
  if (szText == nullptr) return 0;
  return static_cast<int>(text::CopyToField(buf, static_cast<size_t>(n), szText));
}

HICON LoadIcon(UINT id, int size) {
  HRESMODULE hModule = AfxGetResourceHandle();
  if (hModule == nullptr || size < 0 || size > 1024 || !HaveGui()) return nullptr;
  const BYTE* pData = nullptr;
  UINT nSize = 0;
  if (!LoadResourceBytes(RT_ICON, id, &pData, &nSize)) return nullptr;
  const CHandleCache::Key key{hModule, id, size};
  if (QIcon* pIcon = Cached(Cache().icons, Cache().oldIcons, key, pData, nSize)) return pIcon;
  QIcon icon = DecodeIcon(pData, nSize);
  if (icon.isNull()) return nullptr;
  if (size > 0) {
    // The nearest picture the icon has, made exactly size pixels square.
    QPixmap pixmap = icon.pixmap(QSize(size, size));
    if (pixmap.isNull()) return nullptr;
    if (pixmap.width() != size || pixmap.height() != size)
      pixmap = pixmap.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    icon = QIcon(pixmap);
  }
  return Keep(Cache().icons, key, pData, nSize, std::move(icon));
}

HCURSOR LoadCursor(UINT id) {
  HRESMODULE hModule = AfxGetResourceHandle();
  if (hModule == nullptr || !HaveGui()) return nullptr;
  const BYTE* pData = nullptr;
  UINT nSize = 0;
  POINT hotSpot{0, 0};
  if (!LoadResourceBytes(RT_CURSOR, id, &pData, &nSize) || !hModule->GetCursorHotSpot(id, &hotSpot))
    return nullptr;
  const CHandleCache::Key key{hModule, id, 0};
  QCursor* pCursor = Cached(Cache().cursors, Cache().oldCursors, key, pData, nSize);
  if (pCursor &&
      pCursor->hotSpot() == QPoint(static_cast<int>(hotSpot.x), static_cast<int>(hotSpot.y)))
    return pCursor;
  if (pCursor) {
    Cache().oldCursors.push_back(std::move(Cache().cursors[key].pObject));
    Cache().cursors.erase(key);
  }
  QPixmap pixmap;
  if (!pixmap.loadFromData(pData, nSize)) return nullptr;
  if (hotSpot.x < 0 || hotSpot.y < 0 || hotSpot.x >= pixmap.width() || hotSpot.y >= pixmap.height())
    return nullptr;
  return Keep(Cache().cursors, key, pData, nSize,
              QCursor(pixmap, static_cast<int>(hotSpot.x), static_cast<int>(hotSpot.y)));
}

bool LoadBitmapResource(UINT id, QPixmap* out) {
  if (out == nullptr || !HaveGui()) return false;
  const BYTE* pData = nullptr;
  UINT nSize = 0;
  if (!LoadResourceBytes(RT_BITMAP, id, &pData, &nSize)) return false;
  QPixmap pixmap;
  if (!pixmap.loadFromData(pData, nSize)) return false;
  *out = std::move(pixmap);
  return true;
}
