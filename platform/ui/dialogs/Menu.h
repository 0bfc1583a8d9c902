// CMenu: a menu over a QMenu (HMENU is the QMenu*), built in code or loaded from the host's
// menu resources, shown at a screen point with TrackPopupMenu; the chosen command reaches a
// window as WM_COMMAND.
//
// Ownership: a CMenu destroys the menu it holds when it is destroyed (Detach first to keep it).
// Pop-ups appended with MF_POPUP and those a document loads belong to their parent menu and go
// with it. CMenu::FromHandle gives a window-layer object for a menu nobody holds (a sub-menu, say):
// it never destroys the menu and is deleted with it.
//
// The menu document (RT_MENU resources; platform/ui/dialogs/MenuDocument.h reads it) is UTF-8 XML:
//
//   <menu>                                   the menu bar: its entries are usually pop-ups
//     <popup text="编辑">                    a pop-up (GetSubMenu gives it by position)
//       <item id="57635" text="剪切(&amp;T)"/>  a command: id 1 to 65535, '&' before the mnemonic
//       <separator/>
//       <item id="57856" text="插入对象" grayed="true"/>
//       <popup text="更多">...</popup>     pop-ups nest, up to 8 deep
//     </popup>
//   </menu>
//
// Items take the flags grayed, disabled and checked ("true" or "false"; absent means false); a
// grey or disabled item cannot be chosen. Unknown elements or attributes, text between entries,
// an item without an id, more than 1024 entries, texts over 256 bytes or a DTD make the document
// malformed, and LoadMenu fails.
//
// Owner-drawn items (MF_OWNERDRAW): the menu asks the CMenu object that holds the item's menu for
// its size (MeasureItem, once) and has it draw the item (DrawItem, with ODT_MENU, the item's id,
// its item data, ODS_SELECTED while the pointer or the keyboard is on it, ODS_GRAYED and
// ODS_DISABLED when it is disabled, ODS_CHECKED when checked, and a CDC over the item whose
// background colour is the menu's and whose text colour is the menu's text).
//
// Driving a tracked menu in a test: TrackPopupMenu runs the menu's own event loop, so arrange the
// choice before the call, e.g.
//
//   QTimer::singleShot(0, [] {
//     auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
//     QAction* pItem = MenuItemAction(pMenu, 57634, MF_BYCOMMAND);
//     QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pItem).center());
//   });
//   menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, x, y, &wnd);
//
// (a click on a grey item leaves the menu open: close it with pMenu->close() or Escape). The
// QMenu's actions are the items in order; MenuItemAction, MenuItemCommand and MenuItemData read
// them.
#pragma once

#include "platform/ui/kernel/Messages.h"
#include "platform/ui/kernel/UiTypes.h"

#include <string>

class CWnd;
class QAction;

inline constexpr UINT MF_UNCHECKED = 0x0000;

using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

class PV_UI_API CMenu {
 public:
  CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;
  virtual ~CMenu();

  // The object holding a menu; for a menu nobody holds, one owned by the window layer. Null for
  // a null handle.
  static CMenu* FromHandle(HMENU hMenu);
  // The object holding the menu (made, loaded or attached), or null.
  static CMenu* FromHandlePermanent(HMENU hMenu);

  HMENU m_hMenu = nullptr;
  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }

  // ---- making and ending menus (each fails when the object holds a menu already, or without an
  // application object)
  BOOL CreatePopupMenu();
  // The menu of resource id: a bar whose entries are the document's top level.
  BOOL LoadMenu(UINT nIDResource);
  BOOL Attach(HMENU hMenu);
  HMENU Detach();
  // Destroys the menu with its pop-ups; harmless when there is none.
  BOOL DestroyMenu();

  // ---- items. nItem is a command (MF_BYCOMMAND, searched in the pop-ups too) or a position
  // (MF_BYPOSITION, in this menu only).
  // The pop-up at nPos, or null when that entry is no pop-up.
  CMenu* GetSubMenu(int nPos) const;
  // A command item (MF_STRING, with MF_GRAYED, MF_DISABLED, MF_CHECKED), a separator
  // (MF_SEPARATOR), a pop-up (MF_POPUP: nIDNewItem is its HMENU, which now belongs to this menu)
  // or an owner-drawn item (MF_OWNERDRAW: lpszNewItem is not text but the item data; null makes
  // the command number the item data).
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, const char* lpszNewItem = nullptr);
  // Returns the state before (MF_ENABLED, MF_GRAYED, MF_DISABLED), or (UINT)-1 without the item.
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
  // Returns the state before (MF_CHECKED or MF_UNCHECKED), or (UINT)-1 without the item.
  UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
  // The item's MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP and MF_OWNERDRAW bits,
  // or (UINT)-1 without the item.
  UINT GetMenuState(UINT nID, UINT nFlags) const;
  int GetMenuItemCount() const;  // -1 without a menu
  // The command at nPos: 0 for a separator, (UINT)-1 for a pop-up or no entry.
  UINT GetMenuItemID(int nPos) const;
  // The item's text (UTF-8) copied into a buffer of nMaxCount bytes, cut at a character
  // boundary; returns the bytes copied (0 without the item).
  int GetMenuString(UINT nIDItem, char* lpString, int nMaxCount, UINT nFlags) const;
  std::string GetMenuString(UINT nIDItem, UINT nFlags) const;
  // Takes an entry out; DeleteMenu destroys a pop-up with it, RemoveMenu leaves the pop-up to
  // whoever holds its handle.
  BOOL DeleteMenu(UINT nPosition, UINT nFlags);
  BOOL RemoveMenu(UINT nPosition, UINT nFlags);

  // Shows the menu with its top-left corner at (x, y) in screen coordinates until an item is
  // chosen or the menu is dismissed. TPM_LEFTBUTTON: only the left button chooses;
  // TPM_RIGHTBUTTON: either. The chosen command goes to pWnd as WM_COMMAND (sent, the menu
  // already closed; nothing when pWnd is null or its window went away meanwhile), and the result
  // is TRUE; with TPM_RETURNCMD nothing is sent and the result is the command. Nothing chosen, an
  // empty menu or no menu: 0. lpRect is not used.
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

  // Owner-drawn items; the base measures nothing and draws nothing.
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

 private:
  bool m_bLayerOwned = false;  // made by FromHandle: never destroys the menu
  friend struct CMenuAccess;
};

// Inspecting menus (tests, and code that needs the Qt side): the action of an item (by command
// through the pop-ups, or by position), its command (0 for separators and pop-ups) and its item
// data (owner-drawn items; 0 otherwise).
PV_UI_API QAction* MenuItemAction(HMENU hMenu, UINT nItem, UINT nFlags);
PV_UI_API UINT MenuItemCommand(const QAction* pAction);
PV_UI_API UINT_PTR MenuItemData(const QAction* pAction);
