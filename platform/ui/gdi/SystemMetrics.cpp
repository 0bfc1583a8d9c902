// System metrics the system's windows ask for: whether the user's language is one written with
// double-byte character sets.
#include "platform/ui/gdi/FontEnum.h"

#include <atomic>
#include <clocale>
#include <string_view>

namespace {

// -1: the locale answers.
std::atomic<int> g_nDoubleByteSystem{-1};

}  // namespace

bool IsDoubleByteLocale(const char* pszLocale) {
  if (pszLocale == nullptr) return false;
  // "language[_territory][.codeset][@modifier]"
  const std::string_view locale(pszLocale);
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  return language == "zh" || language == "ja" || language == "ko";
}

int GetSystemMetrics(int nIndex) {
  if (nIndex != SM_DBCSENABLED) return 0;
  const int nOverride = g_nDoubleByteSystem.load();
  if (nOverride >= 0) return nOverride;
  return IsDoubleByteLocale(std::setlocale(LC_CTYPE, nullptr)) ? 1 : 0;
}

void SetDoubleByteSystem(int nEnabled) {
  g_nDoubleByteSystem.store(nEnabled < 0 ? -1 : (nEnabled != 0 ? 1 : 0));
}
