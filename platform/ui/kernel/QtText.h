// Texts into Qt: the window layer takes texts in UTF-8 (the system code page), and a null text is
// an empty one wherever a caller may pass none.
#pragma once

#include <QString>

namespace pvui {
inline QString QStringFromUtf8(const char* pszText) {
  return pszText != nullptr ? QString::fromUtf8(pszText) : QString();
}
}  // namespace pvui
