#include "host/modules/UserMenuModule.h"

#include "host/directory/UserState.h"
#include "host/modules/CommandsModule.h"
#include "host/modules/HostIds.h"
#include "kestrum/Records.h"
#include "platform/text/CodePage.h"
#include "platform/ui/dialogs/Menu.h"
#include "platform/ui/kernel/Messages.h"
#include "platform/ui/kernel/Services.h"
#include "platform/ui/kernel/Wnd.h"

#include <QCursor>

BEGIN_INTERFACE_MAP(CUserMenuModule, CCmdTarget)
INTERFACE_PART(GUID_HostUserMenu, m_xMenu)
END_INTERFACE_MAP()

namespace {

constexpr UINT kItemFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED;
constexpr std::size_t kItemTextBytes = 255;

}  // namespace

HRESULT CUserMenuModule::Append(UINT nFlags, UINT nId, std::string text) {
  if (m_items.size() >= kMaxUserMenuItems) return E_OUTOFMEMORY;
  m_items.push_back({nFlags, nId, std::move(text)});
  return S_OK;
}

HRESULT CUserMenuModule::XMenu::AddMenuSet(LONG set) {
  switch (set) {
    case 1:
      if (HRESULT hr = m_pOwner->Append(MF_STRING, kUserMenuOpenDiscussion, "发送讨论消息");
          FAILED(hr))
        return hr;
      return m_pOwner->Append(MF_STRING, kUserMenuShowProfile, "查看资料");
    case 3:
      return m_pOwner->Append(MF_STRING, kUserMenuCopyNumbers, "复制号码");
    default:
      return E_INVALIDARG;
  }
}

HRESULT CUserMenuModule::XMenu::AppendMenuItem(UINT flags, UINT id, const char* text,
                                               HMENU subMenu) {
  if (subMenu || (flags & MF_POPUP)) return E_NOTIMPL;
  if (flags & MF_SEPARATOR) return m_pOwner->Append(MF_SEPARATOR, 0, {});
  if ((flags & ~kItemFlags) != 0 || id == 0 || id > 0xFFFF || !text) return E_INVALIDARG;
  return m_pOwner->Append(flags, id, std::string(text::CutToBytes(text, kItemTextBytes)));
}

void CUserMenuModule::RunItem(UINT nId, HWND hOwner, const VARIANT& users,
                              const std::vector<int32_t>& numbers) {
  CHostSession& session = *m_pSession;
  switch (nId) {
    case kUserMenuOpenDiscussion:
      OpenDiscussionOf(session, users, "ShowUserMenu");
      return;
    case kUserMenuShowProfile: {
      std::string text;
      for (int32_t nUin : numbers) {
        const std::optional<CDirectoryUser> user =
            session.pDirectory ? session.pDirectory->FindUser(nUin) : std::nullopt;
        if (!user) continue;
        text += user->name + "(" + std::to_string(nUin) + ")" +
                (user->secondText.empty() ? "" : " " + user->secondText) + " " +
                UserStateText(user->nState) + "\n";
      }
      GetUiServices()->MessageBox(hOwner, text, "用户资料", MB_OK | MB_ICONINFORMATION);
      return;
    }
    case kUserMenuCopyNumbers: {
      std::string text;
      for (int32_t nUin : numbers) text += std::to_string(nUin) + "\n";
      GetUiServices()->SetClipboardText(text);
      return;
    }
    default:
      if (CWnd* pOwner = hOwner ? CWnd::FromHandle(hOwner) : nullptr)
        pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nId), 0), 0);
  }
}

HRESULT CUserMenuModule::XMenu::ShowUserMenu(HWND owner, VARIANT users, LONG /*flags*/) {
  std::vector<CItem> items;
  items.swap(m_pOwner->m_items);  // the next menu starts empty, whatever happens here
  bool bOnlyUsers = false;
  const std::vector<int32_t> numbers = UserNumbersOf(users, kDiscussMemberCapacity, &bOnlyUsers);
  if (!bOnlyUsers || numbers.empty()) return E_INVALIDARG;
  if (items.empty()) return S_FALSE;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return E_FAIL;
  for (const CItem& item : items)
    menu.AppendMenu(item.nFlags, item.nId,
                    item.nFlags & MF_SEPARATOR ? nullptr : item.text.c_str());
  const QPoint at = QCursor::pos();
  const UINT nChosen = static_cast<UINT>(
      menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x(), at.y(), nullptr));
  if (nChosen != 0) m_pOwner->RunItem(nChosen, owner, users, numbers);
  return S_OK;
}
