#include "platform/ui/gdi/SysColors.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>
#include <memory>

namespace {

struct SysColorRole {
  int nIndex;
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
  COLORREF crClassic;  // answered before a GUI application exists
};

constexpr std::array<SysColorRole, 10> kRoles{{
    {COLOR_MENU, QPalette::Active, QPalette::Window, RGB(240, 240, 240)},
    {COLOR_WINDOW, QPalette::Active, QPalette::Base, RGB(255, 255, 255)},
    {COLOR_MENUTEXT, QPalette::Active, QPalette::WindowText, RGB(0, 0, 0)},
    {COLOR_WINDOWTEXT, QPalette::Active, QPalette::Text, RGB(0, 0, 0)},
    {COLOR_HIGHLIGHT, QPalette::Active, QPalette::Highlight, RGB(0, 120, 215)},
    {COLOR_HIGHLIGHTTEXT, QPalette::Active, QPalette::HighlightedText, RGB(255, 255, 255)},
    {COLOR_BTNFACE, QPalette::Active, QPalette::Button, RGB(240, 240, 240)},
    {COLOR_BTNSHADOW, QPalette::Active, QPalette::Dark, RGB(160, 160, 160)},
    {COLOR_GRAYTEXT, QPalette::Disabled, QPalette::Text, RGB(109, 109, 109)},
    {COLOR_BTNTEXT, QPalette::Active, QPalette::ButtonText, RGB(0, 0, 0)},
}};

const SysColorRole* FindRole(int nIndex) {
  for (const SysColorRole& role : kRoles) {
    if (role.nIndex == nIndex) return &role;
  }
  return nullptr;
}

}  // namespace

COLORREF GetSysColor(int nIndex) {
  const SysColorRole* role = FindRole(nIndex);
  if (role == nullptr) return 0;
  if (qGuiApp == nullptr) return role->crClassic;
  return ColorRefFromQColor(QGuiApplication::palette().color(role->group, role->role));
}

HBRUSH GetSysColorBrush(int nIndex) {
  const SysColorRole* role = FindRole(nIndex);
  if (role == nullptr) return nullptr;
  // One brush per index for the process, so a handle stays valid; remade when the colour moved.
  static std::array<std::unique_ptr<CBrush>, kRoles.size()> brushes;
  std::unique_ptr<CBrush>& brush = brushes[role - kRoles.data()];
  if (!brush) brush = std::make_unique<CBrush>();
  const COLORREF crColor = GetSysColor(nIndex);
  const QBrush current = brush->GetQBrush();
  if (brush->GetSafeHandle() == nullptr || ColorRefFromQColor(current.color()) != crColor) {
    brush->DeleteObject();
    brush->CreateSolidBrush(crColor);
  }
  return brush->GetSafeHandle();
}
