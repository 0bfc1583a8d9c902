#include "host/network/ArrivalPath.h"

#include "common/TEWPluginData.h"
#include "host/HostLog.h"
#include "host/modules/EventsModule.h"
#include "host/modules/HostIds.h"
#include "host/network/ReceivedFiles.h"
#include "platform/com/Bstr.h"
#include "platform/com/VariantHolder.h"

#include <algorithm>

namespace {

constexpr std::size_t kMaxTextBytes = 4096;
constexpr LONG kStateIncomplete = 1;
constexpr LONG kStateComplete = 4;

void SetText(ITEWPluginData* pItem, HRESULT (ITEWPluginData::*setter)(VARIANT),
             const std::string& utf8) {
  CVariantHolder value;
  value.v.vt = VT_BSTR;
  value.v.bstrVal = SysAllocStringUtf8(utf8);
  (pItem->*setter)(value.v);
}

}  // namespace

void CArrivalPath::OnMessage(const CIncomingMessage& message) {
  const std::string what = "a message of user " + std::to_string(message.nSender) + " for " +
                           GuidToString(message.discussion);
  const std::optional<CDirectoryDiscussion> discussion =
      m_pSession->pDirectory ? m_pSession->pDirectory->FindDiscussion(message.discussion)
                             : std::nullopt;
  if (!discussion) return HostLog(what + " is dropped: the host knows no such discussion");
  if (std::find(discussion->members.begin(), discussion->members.end(), message.nSender) ==
      discussion->members.end())
    return HostLog(what + " is dropped: the sender is no member of the discussion");
  if (message.body.size() > kMaxBodyBytes || message.text.size() > kMaxTextBytes)
    return HostLog(what + " is dropped: it is larger than the host carries");
  if (!message.bComplete && m_incomplete.size() >= kMaxIncompleteMessages)
    return HostLog(what + " is dropped: too many messages wait for their files");

  auto* pData = new CTEWPluginData;
  ComPtr<ITEWPluginData> pItem(pData->GetPluginDataInterface());
  pData->ExternalRelease();  // the holder has the one reference now
  CVariantHolder id;
  PutDiscussId(&id.v, message.discussion);
  pItem->SetTarget(id.v);
  PutUserId(&id.v, message.nSender);
  pItem->SetSender(id.v);
  SetText(pItem.Get(), &ITEWPluginData::SetText, message.text);
  std::string body(1, message.bRich ? '\1' : '\0');
  body += message.body;
  body += '\0';
  pData->SetBodyBytes(reinterpret_cast<const BYTE*>(body.data()), LONG(body.size()));
  pItem->SetState(message.bComplete ? kStateComplete : kStateIncomplete);
  if (!m_pQueues->Push(message.discussion, pItem.Get()))
    return HostLog(what + " is dropped: the discussion's queue is full");
  if (!message.bComplete) m_incomplete[message.nId] = pItem;
  if (m_pSession->pEvents) m_pSession->pEvents->FireItemArrived(LONG(m_pQueues->Total()));
  if (m_pSession->pPlugin) m_pSession->pPlugin->DataCame(message.discussion);
}

void CArrivalPath::OnMessageFile(uint64_t nId, const CIncomingFile& file) {
  auto it = m_incomplete.find(nId);
  if (it == m_incomplete.end())
    return HostLog("a file of message " + std::to_string(nId) + " is dropped: no message waits for it");
  if (file.rtf.size() > kMaxArchiveBytes || file.archive.size() > kMaxArchiveBytes)
    return HostLog("a file of message " + std::to_string(nId) + " is dropped: it is too large");
  std::string error;
  const std::string path = file.archive.empty()
                               ? WriteReceivedBody(m_userFolder, file.rtf, &error)
                               : WriteReceivedArchive(m_userFolder, file.archive, &error);
  if (path.empty()) return HostLog("a file of message " + std::to_string(nId) + ": " + error);
  SetText(it->second.Get(), &ITEWPluginData::SetFiles, path);
}

void CArrivalPath::OnMessageComplete(uint64_t nId) {
  auto it = m_incomplete.find(nId);
  if (it == m_incomplete.end())
    return HostLog("message " + std::to_string(nId) + " completed, but no message waits for it");
  const ComPtr<ITEWPluginData> pItem = it->second;
  m_incomplete.erase(it);
  pItem->SetState(kStateComplete);
  auto pControl = ComPtr<ITEWPluginDataControl>::Query(pItem.Get(), IID_ITEWPluginDataControl);
  CVariantHolder value;
  if (pControl) pControl->FireDone(kDoneDelivered, value.v);
}

void CArrivalPath::OnMemberState(int32_t nUin, int32_t nState) {
  std::string error;
  if (!m_pSession->pDirectory || !m_pSession->pDirectory->SetUserState(nUin, nState, &error))
    HostLog("the network's state of user " + std::to_string(nUin) + " is not taken: " + error);
}

void CArrivalPath::OnMemberName(int32_t nUin, const std::string& name) {
  std::string error;
  std::optional<CDirectoryUser> user =
      m_pSession->pDirectory ? m_pSession->pDirectory->FindUser(nUin) : std::nullopt;
  if (user) {
    user->name = name;
    if (m_pSession->pDirectory->PutUser(*user, &error)) return;
  } else {
    error = "the user is not in the directory";
  }
  HostLog("the network's name of user " + std::to_string(nUin) + " is not taken: " + error);
}
