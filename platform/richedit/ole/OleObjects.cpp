// The object model's plain functions: clipboard formats by name and media release.
#include "platform/richedit/ole/OleObjects.h"

#include <QHash>
#include <QString>

#include <cstring>
#include <mutex>

namespace {

constexpr UINT kFirstNamedFormat = 0xC000;
constexpr UINT kLastNamedFormat = 0xFFFF;
constexpr std::size_t kMaxFormatName = 255;

struct CFormatTable {
  std::mutex mutex;
  QHash<QString, UINT> numbers;  // by case-folded name
  UINT nNext = kFirstNamedFormat;
};

CFormatTable& Formats() {
  static CFormatTable* pTable = new CFormatTable;  // never destroyed, like the formats
  return *pTable;
}

}  // namespace

UINT RegisterClipboardFormat(const char* lpszFormat) {
  if (!lpszFormat || !*lpszFormat) return 0;
  const std::size_t nLength = strnlen(lpszFormat, kMaxFormatName + 1);
  if (nLength > kMaxFormatName) return 0;
  const QString szKey =
      QString::fromUtf8(lpszFormat, static_cast<qsizetype>(nLength)).toCaseFolded();
  CFormatTable& table = Formats();
  std::lock_guard lock(table.mutex);
  auto it = table.numbers.constFind(szKey);
  if (it != table.numbers.constEnd()) return it.value();
  if (table.nNext > kLastNamedFormat) return 0;
  const UINT nFormat = table.nNext++;
  table.numbers.insert(szKey, nFormat);
  return nFormat;
}

void ReleaseStgMedium(STGMEDIUM* pMedium) {
  if (!pMedium) return;
  if (pMedium->pUnkForRelease) {
    // The one who lent the data frees it.
    pMedium->pUnkForRelease->Release();
  } else if (pMedium->tymed == TYMED_HGLOBAL && pMedium->hGlobal) {
    GlobalFree(pMedium->hGlobal);
  }
  pMedium->tymed = TYMED_NULL;
  pMedium->hGlobal = nullptr;
  pMedium->pUnkForRelease = nullptr;
}
