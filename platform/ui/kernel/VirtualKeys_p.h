// The virtual key codes of Qt's keys, as one table. A row maps a run of Qt keys onto a run of
// codes: letters and digits keep their codes, F1 to F24 are 0x70 to 0x87; every other row is one
// key. The shifted and unshifted characters of a punctuation key on the US layout (Qt names them
// apart: Key_Colon and Key_Semicolon) are one key with one code, and so are Tab and Backtab
// (Shift+Tab), Return and the keypad's Enter. A key without a row has no code: it only types its
// character.
#pragma once

#include "platform/ui/kernel/UiTypes.h"

#include <span>

namespace pvui {

struct VirtualKeyRow {
  int nFirstQtKey;
  int nLastQtKey;  // the same as the first for a row of one key
  UINT nFirstCode;
};

std::span<const VirtualKeyRow> VirtualKeyTable();

// The code of a Qt key (0 when it has none).
UINT VirtualKeyFromQt(int nQtKey);

}  // namespace pvui
