// The host's menu of actions on users (IHostUserMenu), built in steps and then shown.
//
// Menu sets: 1, for one or more users: "发送讨论消息" (opens the discussion of the signed-in user
// and the users, made when there is none) and "查看资料" (a message box with each user's names,
// number and state); 3, for several users: "复制号码" (their numbers on the clipboard, one line
// each). AppendMenuItem adds a plain item (MF_STRING with MF_GRAYED, MF_DISABLED or MF_CHECKED)
// or a separator (MF_SEPARATOR, 2048); a chosen item the host does not know is sent to the owner
// window as WM_COMMAND. Sub-menus are not taken (E_NOTIMPL): the host would have to own the
// caller's menu. At most kMaxUserMenuItems entries; texts are cut to 255 bytes. ShowUserMenu
// shows the menu at the pointer, runs the choice, and starts the next menu empty.
#pragma once

#include "host/HostSession.h"
#include "kestrum/HostModules.h"
#include "platform/com/CmdTarget.h"

#include <string>
#include <vector>

inline constexpr UINT kUserMenuOpenDiscussion = 0xE101;
inline constexpr UINT kUserMenuShowProfile = 0xE102;
inline constexpr UINT kUserMenuCopyNumbers = 0xE103;
inline constexpr std::size_t kMaxUserMenuItems = 64;

class CUserMenuModule : public CCmdTarget {
 public:
  explicit CUserMenuModule(CHostSession* pSession) : m_pSession(pSession) {}

  struct CItem {
    UINT nFlags;
    UINT nId;
    std::string text;
  };
  // The menu being built.
  const std::vector<CItem>& Items() const { return m_items; }

  // Runs an item's action for the users, as a choice in the menu does.
  void RunItem(UINT nId, HWND hOwner, const VARIANT& users, const std::vector<int32_t>& numbers);

 protected:
  class XMenu : public CInterfacePart<CUserMenuModule, IHostUserMenu> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT AddMenuSet(LONG set) override;
    HRESULT AppendMenuItem(UINT flags, UINT id, const char* text, HMENU subMenu) override;
    HRESULT ShowUserMenu(HWND owner, VARIANT users, LONG flags) override;
  } m_xMenu{this};

  DECLARE_INTERFACE_MAP()

 private:
  HRESULT Append(UINT nFlags, UINT nId, std::string text);

  CHostSession* m_pSession;
  std::vector<CItem> m_items;
};
