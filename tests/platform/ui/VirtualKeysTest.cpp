// The virtual-key table against Qt's own list of keys: its rows name real Qt keys, none twice,
// with codes in the system's range; the keys whose codes the system tests all have one, with the
// Qt keys that stand for the same key sharing it; and keys of no code stay without one.
#include "platform/ui/kernel/Messages.h"
#include "platform/ui/kernel/VirtualKeys_p.h"

#include <gtest/gtest.h>

#include <QMetaEnum>

#include <vector>

namespace {

using pvui::VirtualKeyFromQt;

QMetaEnum QtKeys() {
  return QMetaEnum::fromType<Qt::Key>();
}

TEST(VirtualKeyTable, RowsNameRealQtKeysOnceEachWithCodesInRange) {
  const auto table = pvui::VirtualKeyTable();
  ASSERT_FALSE(table.empty());
  for (size_t i = 0; i < table.size(); ++i) {
    const pvui::VirtualKeyRow& row = table[i];
    SCOPED_TRACE(QtKeys().valueToKey(row.nFirstQtKey));
    ASSERT_LE(row.nFirstQtKey, row.nLastQtKey);
    for (int nKey = row.nFirstQtKey; nKey <= row.nLastQtKey; ++nKey)
      EXPECT_NE(QtKeys().valueToKey(nKey), nullptr) << "0x" << std::hex << nKey;
    // Codes are a byte, 0 (no code) and 0xFF aside.
    EXPECT_GE(row.nFirstCode, 1u);
    EXPECT_LE(row.nFirstCode + static_cast<UINT>(row.nLastQtKey - row.nFirstQtKey), 0xFEu);
    // A key in two rows would make the later one dead.
    for (size_t j = i + 1; j < table.size(); ++j)
      EXPECT_TRUE(table[j].nLastQtKey < row.nFirstQtKey || table[j].nFirstQtKey > row.nLastQtKey)
          << QtKeys().valueToKey(table[j].nFirstQtKey);
  }
}

TEST(VirtualKeyTable, TheKeysTheSystemTestsHaveTheirCodesFromEveryQtNameOfTheKey) {
  struct Case {
    std::vector<Qt::Key> qtKeys;  // the names Qt gives one key
    UINT nCode;
  };
  const Case cases[] = {
      {{Qt::Key_Backspace}, VK_BACK},
      {{Qt::Key_Tab, Qt::Key_Backtab}, VK_TAB},
      {{Qt::Key_Return, Qt::Key_Enter}, VK_RETURN},
      {{Qt::Key_Shift}, VK_SHIFT},
      {{Qt::Key_Control}, VK_CONTROL},
      {{Qt::Key_Alt}, VK_MENU},
      {{Qt::Key_Escape}, VK_ESCAPE},
      {{Qt::Key_PageUp}, VK_PRIOR},
      {{Qt::Key_PageDown}, VK_NEXT},
      {{Qt::Key_End}, VK_END},
      {{Qt::Key_Home}, VK_HOME},
      {{Qt::Key_Left}, VK_LEFT},
      {{Qt::Key_Up}, VK_UP},
      {{Qt::Key_Right}, VK_RIGHT},
      {{Qt::Key_Down}, VK_DOWN},
      {{Qt::Key_Insert}, VK_INSERT},
      {{Qt::Key_Delete}, VK_DELETE},
      {{Qt::Key_F4}, VK_F4},
      {{Qt::Key_F1}, 0x70},
      {{Qt::Key_F24}, 0x87},
      {{Qt::Key_A}, 'A'},
      {{Qt::Key_Z}, 'Z'},
      {{Qt::Key_0}, '0'},
      {{Qt::Key_9}, '9'},
      {{Qt::Key_Space}, 0x20},
      {{Qt::Key_Menu}, 0x5D},
      {{Qt::Key_Semicolon, Qt::Key_Colon}, 0xBA},
      {{Qt::Key_Equal, Qt::Key_Plus}, 0xBB},
      {{Qt::Key_Comma, Qt::Key_Less}, 0xBC},
      {{Qt::Key_Minus, Qt::Key_Underscore}, 0xBD},
      {{Qt::Key_Period, Qt::Key_Greater}, 0xBE},
      {{Qt::Key_Slash, Qt::Key_Question}, 0xBF},
      {{Qt::Key_QuoteLeft, Qt::Key_AsciiTilde}, 0xC0},
      {{Qt::Key_BracketLeft, Qt::Key_BraceLeft}, 0xDB},
      {{Qt::Key_Backslash, Qt::Key_Bar}, 0xDC},
      {{Qt::Key_BracketRight, Qt::Key_BraceRight}, 0xDD},
      {{Qt::Key_Apostrophe, Qt::Key_QuoteDbl}, 0xDE},
  };
  for (const Case& c : cases) {
    for (Qt::Key key : c.qtKeys) {
      SCOPED_TRACE(QtKeys().valueToKey(key));
      EXPECT_EQ(VirtualKeyFromQt(key), c.nCode);
    }
  }
  // Keys of other layouts and keys the system does not name have no code: they only type (a
  // letter of another alphabet) or go to Qt alone.
  for (Qt::Key key : {Qt::Key_unknown, Qt::Key_section, Qt::Key_Adiaeresis, Qt::Key_Meta,
                      Qt::Key_AltGr, Qt::Key_F25, Qt::Key_VolumeUp})
    EXPECT_EQ(VirtualKeyFromQt(key), 0u) << QtKeys().valueToKey(key);
}

}  // namespace
