#include "host/network/SendPath.h"

#include "common/DiscussId.h"
#include "host/HostLog.h"
#include "host/modules/EventsModule.h"
#include "host/modules/HostIds.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/VariantHolder.h"
#include "platform/text/CodePage.h"
#include "tewzip/TewZip.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <exception>

namespace {

// The body's bytes: *pRich and *pText from a byte array, kDoneDelivered when it reads.
int32_t ReadBody(const VARIANT& body, bool* pRich, std::string* pText) {
  if (body.vt != (VT_ARRAY | VT_UI1) || !body.parray || SafeArrayGetDim(body.parray) != 1)
    return kDoneUnreadableBody;
  LONG nLow = 0, nHigh = -1;
  SafeArrayGetLBound(body.parray, 1, &nLow);
  SafeArrayGetUBound(body.parray, 1, &nHigh);
  const LONG nBytes = nHigh - nLow + 1;
  if (nBytes < 2) return kDoneUnreadableBody;
  if (std::size_t(nBytes) > kMaxBodyBytes) return kDoneTooLarge;
  const BYTE* pBytes = nullptr;
  if (FAILED(SafeArrayAccessData(body.parray, reinterpret_cast<void**>(const_cast<BYTE**>(&pBytes)))))
    return kDoneUnreadableBody;
  const void* pEnd = std::memchr(pBytes + 1, 0, std::size_t(nBytes - 1));
  if (pEnd) {
    *pRich = pBytes[0] == 1;
    pText->assign(reinterpret_cast<const char*>(pBytes + 1), static_cast<const BYTE*>(pEnd) - pBytes - 1);
  }
  SafeArrayUnaccessData(body.parray);
  return pEnd ? kDoneDelivered : kDoneUnreadableBody;
}

int32_t ReadArchive(const std::string& path, std::string* pBytes) {
  const int fd = TewOpenRegularFile(path.c_str());
  if (fd < 0) return kDoneUnreadableFile;
  struct stat info;
  int32_t nCode = kDoneDelivered;
  if (::fstat(fd, &info) != 0) {
    nCode = kDoneUnreadableFile;
  } else if (std::size_t(info.st_size) > kMaxArchiveBytes) {
    nCode = kDoneTooLarge;
  } else {
    pBytes->resize(std::size_t(info.st_size));
    std::size_t nRead = 0;
    while (nRead < pBytes->size()) {
      const ssize_t n = ::read(fd, pBytes->data() + nRead, pBytes->size() - nRead);
      if (n <= 0) break;
      nRead += std::size_t(n);
    }
    if (nRead != pBytes->size()) nCode = kDoneUnreadableFile;
  }
  ::close(fd);
  return nCode;
}

}  // namespace

int32_t CSendPath::Check(ITEWPluginData* pItem, COutgoingMessage* pMessage) const {
  CVariantHolder target, sender, text, body, files;
  pItem->GetTarget(&target.v);
  if (!DiscussGuidOf(target.v, &pMessage->discussion) || !m_pSession->pDirectory ||
      !m_pSession->pDirectory->FindDiscussion(pMessage->discussion))
    return kDoneUnknownDiscussion;
  pItem->GetSender(&sender.v);
  pMessage->nSender = UserNumberOf(sender.v);
  if (pMessage->nSender == 0 || pMessage->nSender != m_pSession->nSelfUin) return kDoneNotOwnSender;
  pItem->GetText(&text.v);
  if (text.v.vt == VT_BSTR)
    pMessage->text = std::string(text::CutToBytes(text::Utf16ToUtf8(BstrView(text.v.bstrVal)), 4096));
  pItem->GetBody(&body.v);
  pItem->GetFiles(&files.v);
  const bool bHasBody = body.v.vt != VT_EMPTY;
  if (bHasBody)
    if (int32_t nCode = ReadBody(body.v, &pMessage->bRich, &pMessage->body); nCode != kDoneDelivered)
      return nCode;
  if (files.v.vt == VT_BSTR && SysStringLen(files.v.bstrVal) > 0) {
    if (int32_t nCode = ReadArchive(text::Utf16ToUtf8(BstrView(files.v.bstrVal)), &pMessage->archive);
        nCode != kDoneDelivered)
      return nCode;
  } else if (files.v.vt != VT_EMPTY && !(files.v.vt == VT_BSTR)) {
    return kDoneUnreadableFile;
  } else if (!bHasBody) {
    return kDoneUnreadableBody;
  }
  return kDoneDelivered;
}

HRESULT CSendPath::Send(ITEWPluginData* pItem) {
  if (!pItem) return E_INVALIDARG;
  ComPtr<ITEWPluginData> pHeld(pItem);
  ++m_nInFlight;
  COutgoingMessage message;
  int32_t nCode = kDoneHostFailure;
  try {
    nCode = Check(pItem, &message);
  } catch (const std::exception& e) {
    HostLog(std::string("SendData: the item could not be read: ") + e.what());
  }
  if (nCode != kDoneDelivered) {
    m_scheduler.Post(0, [this, pHeld, nCode] { Done(pHeld, nCode); });
    return S_FALSE;
  }
  m_pNetwork->Send(message, [this, pHeld](int32_t nResult) { Done(pHeld, nResult); });
  return S_OK;
}

void CSendPath::Done(const ComPtr<ITEWPluginData>& pItem, int32_t nCode) {
  --m_nInFlight;
  auto pControl = ComPtr<ITEWPluginDataControl>::Query(pItem.Get(), IID_ITEWPluginDataControl);
  CVariantHolder value;
  if (pControl) {
    pControl->SetResult(nCode, value.v);
    pControl->FireDone(nCode, value.v);
  } else {
    HostLog("SendData: the item has no control interface; its done event cannot fire");
  }
  if (m_pSession->pEvents) m_pSession->pEvents->FireSendDone(LONG(m_nInFlight), nCode);
}
