#include "platform/ui/kernel/VirtualKeys_p.h"

#include "platform/ui/kernel/Messages.h"

#include <Qt>

namespace pvui {
namespace {

// Codes the system does not name elsewhere.
constexpr UINT kVkSpace = 0x20;
constexpr UINT kVkApps = 0x5D;  // the application (context-menu) key
constexpr UINT kVkF1 = 0x70;
// The punctuation keys.
constexpr UINT kVkOem1 = 0xBA;  // ; :
constexpr UINT kVkOemPlus = 0xBB;
constexpr UINT kVkOemComma = 0xBC;
constexpr UINT kVkOemMinus = 0xBD;
constexpr UINT kVkOemPeriod = 0xBE;
constexpr UINT kVkOem2 = 0xBF;  // / ?
constexpr UINT kVkOem3 = 0xC0;  // ` ~
constexpr UINT kVkOem4 = 0xDB;  // [ {
constexpr UINT kVkOem5 = 0xDC;  // \ |
constexpr UINT kVkOem6 = 0xDD;  // ] }
constexpr UINT kVkOem7 = 0xDE;  // ' "

constexpr VirtualKeyRow Key(int nQtKey, UINT nCode) {
  return {nQtKey, nQtKey, nCode};
}

constexpr VirtualKeyRow kRows[] = {
    {Qt::Key_A, Qt::Key_Z, 'A'},
    {Qt::Key_0, Qt::Key_9, '0'},
    {Qt::Key_F1, Qt::Key_F24, kVkF1},
    Key(Qt::Key_Backspace, VK_BACK),
    Key(Qt::Key_Tab, VK_TAB),
    Key(Qt::Key_Backtab, VK_TAB),
    Key(Qt::Key_Return, VK_RETURN),
    Key(Qt::Key_Enter, VK_RETURN),
    Key(Qt::Key_Shift, VK_SHIFT),
    Key(Qt::Key_Control, VK_CONTROL),
    Key(Qt::Key_Alt, VK_MENU),
    Key(Qt::Key_Escape, VK_ESCAPE),
    Key(Qt::Key_Space, kVkSpace),
    Key(Qt::Key_PageUp, VK_PRIOR),
    Key(Qt::Key_PageDown, VK_NEXT),
    Key(Qt::Key_End, VK_END),
    Key(Qt::Key_Home, VK_HOME),
    Key(Qt::Key_Left, VK_LEFT),
    Key(Qt::Key_Up, VK_UP),
    Key(Qt::Key_Right, VK_RIGHT),
    Key(Qt::Key_Down, VK_DOWN),
    Key(Qt::Key_Insert, VK_INSERT),
    Key(Qt::Key_Delete, VK_DELETE),
    Key(Qt::Key_Menu, kVkApps),
    Key(Qt::Key_Semicolon, kVkOem1),
    Key(Qt::Key_Colon, kVkOem1),
    Key(Qt::Key_Equal, kVkOemPlus),
    Key(Qt::Key_Plus, kVkOemPlus),
    Key(Qt::Key_Comma, kVkOemComma),
    Key(Qt::Key_Less, kVkOemComma),
    Key(Qt::Key_Minus, kVkOemMinus),
    Key(Qt::Key_Underscore, kVkOemMinus),
    Key(Qt::Key_Period, kVkOemPeriod),
    Key(Qt::Key_Greater, kVkOemPeriod),
    Key(Qt::Key_Slash, kVkOem2),
    Key(Qt::Key_Question, kVkOem2),
    Key(Qt::Key_QuoteLeft, kVkOem3),
    Key(Qt::Key_AsciiTilde, kVkOem3),
    Key(Qt::Key_BracketLeft, kVkOem4),
    Key(Qt::Key_BraceLeft, kVkOem4),
    Key(Qt::Key_Backslash, kVkOem5),
    Key(Qt::Key_Bar, kVkOem5),
    Key(Qt::Key_BracketRight, kVkOem6),
    Key(Qt::Key_BraceRight, kVkOem6),
    Key(Qt::Key_Apostrophe, kVkOem7),
    Key(Qt::Key_QuoteDbl, kVkOem7),
};

}  // namespace

std::span<const VirtualKeyRow> VirtualKeyTable() {
  return kRows;
}

UINT VirtualKeyFromQt(int nQtKey) {
  for (const VirtualKeyRow& row : kRows) {
    if (nQtKey >= row.nFirstQtKey && nQtKey <= row.nLastQtKey)
      return row.nFirstCode + static_cast<UINT>(nQtKey - row.nFirstQtKey);
  }
  return 0;
}

}  // namespace pvui
