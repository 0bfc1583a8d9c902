// Messages on their way through a discussion window the plug-in opened on the recording host:
// items made as the host delivers them (target, sender, time, body, state), completed later with
// their done event, and what the display, the store and the host's queue then hold.
#pragma once

#include "tests/plugin/DiscussWindowFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace pvtest {

class DiscussMessagesTest : public DiscussWindowTest {
 protected:
  // An item of the window's discussion with a rich-text body holding szText, complete or not.
  static ITEWPluginData* MakeIncoming(const std::string& text, bool bComplete = true,
                                      const char* szTarget = kWindowDiscuss) {
    ITEWPluginData* pItem = MakeItem(1, RtfOf(text), LocalTime(10, 0, 0));
    CTestVariant target(szTarget);
    pItem->SetTarget(target.Get());
    if (!bComplete) pItem->SetState(0);
    return pItem;
  }
  static std::string RtfOf(const std::string& text) { return "{\\rtf1\\ansi " + text + "}"; }
  // The host finishes the item: State 4, then its done event.
  static void Complete(ITEWPluginData* pItem, LONG nCode = 0) {
    pItem->SetState(TEWPLUGINDATA_STATE_COMPLETE);
    ControlOf(pItem)->FireDone(nCode, VARIANT{});
  }
  // What a message is made of, copied from one item to another: time, target, sender, text, body.
  static void CopyContent(ITEWPluginData* pFrom, ITEWPluginData* pTo) {
    for (auto [get, set] : {std::pair{&ITEWPluginData::GetTime, &ITEWPluginData::SetTime},
                            std::pair{&ITEWPluginData::GetTarget, &ITEWPluginData::SetTarget},
                            std::pair{&ITEWPluginData::GetSender, &ITEWPluginData::SetSender},
                            std::pair{&ITEWPluginData::GetText, &ITEWPluginData::SetText},
                            std::pair{&ITEWPluginData::GetBody, &ITEWPluginData::SetBody}}) {
      CVariantHolder value;
      (pFrom->*get)(&value.v);
      (pTo->*set)(value.v);
    }
  }
  static ComPtr<ITEWPluginDataControl> ControlOf(ITEWPluginData* pItem) {
    ComPtr<ITEWPluginDataControl> pControl;
    pItem->QueryInterface(IID_ITEWPluginDataControl, pControl.PutVoid());
    return pControl;
  }
  // Queues the item for the window's discussion (the host's own reference) and tells the plug-in.
  void Arrive(ITEWPluginData* pItem, const GUID& discussion = kWindowDiscussGuid,
              const char* szId = kWindowDiscuss) {
    ASSERT_TRUE(m_host.QueueItem(discussion, reinterpret_cast<IUnknown*>(pItem)));
    CTestVariant id(szId);
    m_pPlugin->OnDataCome(&id.Get());
  }
  // The stored items' identities, oldest first, as the store files them under the discussion.
  std::vector<IUnknown*> StoredInOrder(const GUID& discussion = kWindowDiscussGuid) {
    std::vector<IUnknown*> items;
    const std::vector<int32_t> keys = m_host.Store().KeysOf(discussion);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
      items.push_back(m_host.Store().StoredItem(*it));
    return items;
  }
  static IUnknown* Identity(ITEWPluginData* pItem) {
    IUnknown* pIdentity = nullptr;
    pItem->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&pIdentity));
    pIdentity->Release();
    return pIdentity;
  }
  // The display's plain text.
  static std::string DisplayText(CSendAGMsgDlg* pDlg) {
    return pDlg->GetDisplayEditor().GetPlainText();
  }
  // How often needle occurs in text.
  static std::size_t CountOf(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size()))
      ++n;
    return n;
  }
  const std::vector<std::string>& ServiceCalls() const { return m_services.Calls(); }
  // The record of the window's discussion, or null.
  Discuss_DocView* Record(const char* szId = kWindowDiscuss) {
    CTestVariant id(szId);
    return m_pPlugin->FindDiscuss(&id.Get());
  }
};

}  // namespace pvtest
