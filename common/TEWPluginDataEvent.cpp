#include "common/TEWPluginDataEvent.h"

#include "platform/com/ConnectionPointImpl.h"

#include <utility>

BEGIN_INTERFACE_MAP(CTEWPluginDataEvent, CCmdTarget)
INTERFACE_PART(IID_ITEWPluginDataEvents, m_xEvents)
INTERFACE_PART(IID_IDispatch, m_xEvents)
END_INTERFACE_MAP()

CTEWPluginDataEvent::~CTEWPluginDataEvent() {
  Unadvise();
}

BOOL CTEWPluginDataEvent::Advise(ITEWPluginData* pItem) {
  // The item may be the one followed so far, held by nobody but this sink: keep it alive across
  // letting go of the old one.
  ComPtr<ITEWPluginData> pKeep(pItem);
  Unadvise();
  if (!pItem) return FALSE;
  ComPtr<IConnectionPoint> pPoint = FindConnectionPointOf(pItem, IID_ITEWPluginDataEvents);
  if (!pPoint) return FALSE;
  DWORD dwCookie = 0;
  if (FAILED(pPoint->Advise(&m_xEvents, &dwCookie))) return FALSE;
  m_pSource = std::move(pKeep);
  m_dwCookie = dwCookie;
  return TRUE;
}

void CTEWPluginDataEvent::Unadvise() {
  if (!m_pSource) return;
  // Taken out of the sink first: disconnecting may drop the last reference to it, so nothing of
  // the sink is touched once the item has been told.
  ComPtr<ITEWPluginData> pSource = std::move(m_pSource);
  const DWORD dwCookie = std::exchange(m_dwCookie, 0);
  if (ComPtr<IConnectionPoint> pPoint =
          FindConnectionPointOf(pSource.Get(), IID_ITEWPluginDataEvents))
    pPoint->Unadvise(dwCookie);
}

void CTEWPluginDataEvent::OnNotify(int32_t a, int32_t b) {
  m_notifyListeners.Fire(a, b);
}

void CTEWPluginDataEvent::OnDone(int32_t nCode, VARIANT* pValue) {
  m_doneListeners.Fire(nCode, pValue);
}

HRESULT CTEWPluginDataEvent::InvokeEvent(DISPID dispid, CEventCall& call) {
  switch (dispid) {
    case DISPID_TEWPLUGINDATA_ONNOTIFY:
      return call.Deliver<int32_t, int32_t>([this](int32_t a, int32_t b) { OnNotify(a, b); });
    case DISPID_TEWPLUGINDATA_ONDONE:
      return call.Deliver<int32_t, VARIANT*>(
          [this](int32_t nCode, VARIANT* pValue) { OnDone(nCode, pValue); });
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}
