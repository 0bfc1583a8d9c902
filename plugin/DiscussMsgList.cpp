#include "plugin/DiscussMsgList.h"

#include "kestrum/Records.h"
#include "platform/com/Bstr.h"
#include "platform/com/Date.h"
#include "platform/com/VariantHolder.h"
#include "platform/text/CodePage.h"
#include "plugin/DiscussTrace_p.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// How much of the item's text an entry takes, in bytes; the list then shortens it further.
constexpr std::size_t kCopiedTextBytes = 127;

// The item's time as "%Y-%m-%d %H:%M:%S": the date value is local time already. Empty for a
// value that is no date the calendar can show.
std::string FormatItemTime(const VARIANT& time) {
  SYSTEMTIME st{};
  if (time.vt != VT_DATE || !VariantTimeToSystemTime(time.date, &st)) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{st.wYear},
                unsigned{st.wMonth}, unsigned{st.wDay}, unsigned{st.wHour}, unsigned{st.wMinute},
                unsigned{st.wSecond});
  return buf;
}

}  // namespace

BOOL CDiscussMsgList::ParsePluginData(ITEWPluginData* pItem, MsgListItem* pEntry) {
  DISCUSS_TRACE("CDiscussMsgList::ParsePluginData");
  if (pItem == nullptr || pEntry == nullptr) DISCUSS_RETURN(TRUE);
  UserInfo info{};
  info.cbSize = kUserInfoSize;
  CVariantHolder time;
  CVariantHolder sender;
  CVariantHolder body;
  pItem->GetTime(&time.v);
  pItem->GetSender(&sender.v);
  pItem->GetText(&body.v);
  // Without the module, or for a sender the host does not know, the name stays empty.
  if (IHostUserInfo* pUserInfo = GetHostUserInfo()) pUserInfo->GetUserInfo(sender.v, &info);

  if (body.v.vt == VT_BSTR && body.v.bstrVal != nullptr) {
    const std::string text = text::Utf16ToUtf8(BstrView(body.v.bstrVal));
    text::CopyToField(pEntry->szText, kCopiedTextBytes + 1, text);
    // The host's name field need not end in a zero within its 16 bytes.
    const std::string name(info.szName, strnlen(info.szName, sizeof info.szName));
    text::CopyToField(pEntry->szTitle, sizeof pEntry->szTitle,
                      FormatItemTime(time.v) + " (" + name + ")");
  }
  DISCUSS_RETURN(TRUE);
}
