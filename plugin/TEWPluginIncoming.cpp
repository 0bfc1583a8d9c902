// The incoming path: items that the host queued for a discussion go into the discussion's record
// and from there, complete and in arrival order, into the host's data store and the window.
#include "plugin/TEWPlugin.h"

#include "kestrum/HostModules.h"
#include "platform/com/ComPtr.h"
#include "platform/com/VariantHolder.h"
#include "platform/ui/kernel/Services.h"
#include "plugin/DiscussTrace_p.h"
#include "plugin/ItemStore.h"
#include "plugin/Parlavox.h"
#include "plugin/SEHTranslator.h"

#include <algorithm>
#include <cstdlib>

void CDoneEvent::OnDone(int32_t nCode, VARIANT* pValue) {
  if (m_pPlugin != nullptr) m_pPlugin->OnPluginDataDone(this, nCode, pValue);
}

void CSpecialDoneEvent::OnDone(int32_t nCode, VARIANT* pValue) {
  if (m_pPlugin != nullptr) m_pPlugin->OnSpecialPluginDataDone(this, nCode, pValue);
}

void CTEWPlugin::OnDataCome(VARIANT* id) {
  DISCUSS_TRACE("CTEWPlugin::OnDataCome");
  if (id == nullptr) return;
  if (Discuss_DocView* pView = FindDiscuss(id)) {
    // A record without a window leaves the items in the host's queue until it has one again.
    if (pView->pDlg) {
      BuffDiscuss(id);
      FlushDiscuss(pView);
    }
    return;
  }
  auto* pUserInfo = static_cast<IHostUserInfo*>(GetModule(&GUID_HostUserInfo));
  if (pUserInfo == nullptr) return;
  DiscussInfoRequest request{};
  request.info.cbSize = kDiscussInfoSize;
  request.info.nOption = 1;
  request.info.pMembers = nullptr;
  request.bCallerFreesMembers = 0;
  const HRESULT hr = pUserInfo->GetDiscussInfo(*id, &request.info);
  if (request.bCallerFreesMembers != 0) std::free(request.info.pMembers);
  if (hr == S_OK && request.info.nOption == 0) SaveSpecialData(id);
}

BOOL CTEWPlugin::BuffDiscuss(VARIANT* id) {
  DISCUSS_TRACE("CTEWPlugin::BuffDiscuss");
  Discuss_DocView* pView = FindDiscuss(id);
  if (pView == nullptr || !pView->pDlg) DISCUSS_RETURN(FALSE);
  // An item is taken from the host's queue only once its sink follows it: an item that cannot be
  // followed stays the host's, and so do those behind it, in their order, for the next arrival
  // or request to try again.
  while (ITEWPluginData* pFirst = GetPluginData(*id, FALSE)) {
    const ComPtr<ITEWPluginData> pItem = ComPtr<ITEWPluginData>::Adopt(pFirst);
    const bool bPending = pView->FindITEWPluginData(reinterpret_cast<IUnknown*>(pItem.Get())) !=
                          pView->lstPending.end();
    SinkPtr<CDoneEvent> pSink;
    if (!bPending) {
      pSink.reset(new CDoneEvent(this));
      if (!pSink->Advise(pItem.Get())) {
        DISCUSS_PRINT("DISCUSS ITEM:", "%s", "an item without events stays in the host's queue");
        break;
      }
    }
    const ComPtr<ITEWPluginData> pTaken = ComPtr<ITEWPluginData>::Adopt(GetPluginData(*id, TRUE));
    if (pTaken.Get() != pItem.Get()) {
      // The host's queue changed between two calls that nothing runs between: a host of one
      // thread does not do that. The walk stops with what it has.
      DISCUSS_PRINT("DISCUSS ITEM:", "%s", "the host's queue changed while an item was taken");
      break;
    }
    if (bPending) continue;
    pView->lstPending.push_back(std::move(pSink));
    if (pView->posToSave == pView->lstPending.end())
      pView->posToSave = std::prev(pView->lstPending.end());
  }
  DISCUSS_RETURN(TRUE);
}

void CTEWPlugin::FlushDiscuss(Discuss_DocView* pView) {
  DISCUSS_TRACE("CTEWPlugin::FlushDiscuss");
  if (pView == nullptr) return;
  ITEWPluginDataStore* pStore = GetPluginDataStore();

  // Writing: from the first item not yet written, up to the first one still incomplete.
  if (pStore != nullptr) {
    while (pView->posToSave != pView->lstPending.end()) {
      CDoneEvent* pSink = pView->posToSave->get();
      ITEWPluginData* pItem = pSink->GetSource();
      if (!IsItemComplete(pItem)) break;
      UnpackItemFiles(pItem);
      // A failed write is not tried again: the walk goes on with the next item.
      WriteItemToStore(pStore, pItem, &pSink->m_key.v);
      pSink->m_bWritten = true;
      ++pView->posToSave;
    }
  }

  // Showing: every complete item once. An item shown before the writing walk has passed it stays
  // pending, connected, until it is written.
  CSendAGMsgDlg* pDlg = pView->pDlg.get();
  if (pDlg == nullptr || pDlg->GetSafeHwnd() == nullptr) return;
  pView->lstShown.clear();
  for (auto pos = pView->lstPending.begin(); pos != pView->lstPending.end();) {
    const auto next = std::next(pos);
    CDoneEvent* pSink = pos->get();
    ITEWPluginData* pItem = pSink->GetSource();
    if (IsItemComplete(pItem)) {
      if (!pSink->m_bShown) {
        pSink->m_bShown = true;
        // An item whose body cannot be read shows nothing; the others still show.
        SEHTranslator::Guard([&] { pDlg->AddItemMsg(pItem); });
      }
      if (pSink->m_bWritten || pStore == nullptr) {
        if (pView->posToSave == pos) pView->posToSave = next;
        SEHTranslator::Guard([&] { pSink->Unadvise(); });
        pView->lstShown.splice(pView->lstShown.end(), pView->lstPending, pos);
      }
    }
    pos = next;
  }
  pDlg->ShowWindow(SW_SHOWNORMAL);
  if (GetActiveWindow() != pDlg->GetSafeHwnd()) FlashWindow(pDlg->GetSafeHwnd(), FALSE);
}

void CTEWPlugin::SaveSpecialData(VARIANT* id) {
  DISCUSS_TRACE("CTEWPlugin::SaveSpecialData");
  ITEWPluginDataStore* pStore = GetPluginDataStore();
  if (pStore == nullptr || id == nullptr) return;
  const ComPtr<ITEWPluginData> pFirst = ComPtr<ITEWPluginData>::Adopt(GetPluginData(*id, FALSE));
  if (!pFirst) return;
  if (IsItemComplete(pFirst.Get())) {
    UnpackItemFiles(pFirst.Get());
    // The item leaves the host's queue only once it is in the store: an item the store refused
    // stays the host's, for the next arrival or for the discussion's window.
    if (WriteItemToStore(pStore, pFirst.Get())) {
      const ComPtr<ITEWPluginData> pTaken = ComPtr<ITEWPluginData>::Adopt(GetPluginData(*id, TRUE));
      if (pTaken.Get() != pFirst.Get())
        DISCUSS_PRINT("DISCUSS ITEM:", "%s", "the host's queue changed while an item was saved");
    }
    return;
  }
  SinkPtr<CSpecialDoneEvent> pSink(new CSpecialDoneEvent(this));
  if (pSink->Advise(pFirst.Get())) m_lstSpecial.push_back(std::move(pSink));
}

void CTEWPlugin::OnPluginDataDone(CDoneEvent* pSink, int32_t, VARIANT*) {
  DISCUSS_TRACE("CTEWPlugin::OnPluginDataDone");
  ITEWPluginData* pItem = pSink != nullptr ? pSink->GetSource() : nullptr;
  if (pItem == nullptr) return;
  CVariantHolder target;
  if (FAILED(pItem->GetTarget(&target.v)) || target.v.vt != VT_BSTR) return;
  if (Discuss_DocView* pView = FindDiscuss(&target.v)) FlushDiscuss(pView);
}

void CTEWPlugin::OnSpecialPluginDataDone(CSpecialDoneEvent* pSink, int32_t, VARIANT*) {
  DISCUSS_TRACE("CTEWPlugin::OnSpecialPluginDataDone");
  const auto it = std::find_if(m_lstSpecial.begin(), m_lstSpecial.end(),
                               [&](const auto& p) { return p.get() == pSink; });
  if (it == m_lstSpecial.end()) return;
  CVariantHolder target;
  if (ITEWPluginData* pItem = pSink->GetSource()) pItem->GetTarget(&target.v);
  // The sink has done its work: it goes now (the event being delivered keeps it alive until the
  // delivery is over).
  SinkPtr<CSpecialDoneEvent> pDone = std::move(*it);
  m_lstSpecial.erase(it);
  pDone.reset();
  // A discussion that has a record by now takes its items through the record.
  if (target.v.vt == VT_BSTR && FindDiscuss(&target.v) == nullptr) SaveSpecialData(&target.v);
}

void CTEWPlugin::DeleteSpecialSinks() {
  DISCUSS_TRACE("CTEWPlugin::DeleteSpecialSinks");
  std::vector<SinkPtr<CSpecialDoneEvent>> sinks = std::move(m_lstSpecial);
  m_lstSpecial.clear();
  for (auto& pSink : sinks) SEHTranslator::Guard([&] { pSink.reset(); });
}
