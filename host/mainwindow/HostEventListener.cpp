#include "host/mainwindow/HostEventListener.h"

#include "host/modules/EventsModule.h"
#include "platform/com/ConnectionPointImpl.h"

BEGIN_INTERFACE_MAP(CHostEventListener, CCmdTarget)
INTERFACE_PART(IID_IDispatch, m_xDispatch)
INTERFACE_PART(IID_HostEventInterface, m_xDispatch)
END_INTERFACE_MAP()

CHostEventListener* CHostEventListener::Connect(CEventsModule* pEvents, Callback callback) {
  auto* pListener = new CHostEventListener(std::move(callback));
  if (pEvents) {
    pListener->m_pPoint = FindConnectionPointOf(
        static_cast<IUnknown*>(pEvents->GetInterface(IID_IConnectionPointContainer)),
        IID_HostEventInterface);
    if (pListener->m_pPoint &&
        FAILED(pListener->m_pPoint->Advise(&pListener->m_xDispatch, &pListener->m_dwCookie)))
      pListener->m_dwCookie = 0;
  }
  return pListener;
}

void CHostEventListener::Disconnect() {
  m_callback = nullptr;
  if (m_pPoint && m_dwCookie) m_pPoint->Unadvise(m_dwCookie);
  m_dwCookie = 0;
  m_pPoint.Reset();
  ExternalRelease();
}

HRESULT CHostEventListener::XDispatch::GetTypeInfoCount(UINT* pCount) {
  if (!pCount) return E_POINTER;
  *pCount = 0;
  return S_OK;
}

HRESULT CHostEventListener::XDispatch::Invoke(DISPID dispid, REFIID, LCID, WORD,
                                              DISPPARAMS* pParams, VARIANT*, EXCEPINFO*, UINT*) {
  if (!m_pOwner->m_callback) return S_OK;
  std::vector<LONG> args;
  // Dispatch calls carry the last argument first.
  for (UINT i = pParams ? pParams->cArgs : 0; i-- > 0;) {
    const VARIANT& arg = pParams->rgvarg[i];
    args.push_back(arg.vt == VT_I4 ? arg.lVal : 0);
  }
  m_pOwner->m_callback(dispid, args);
  return S_OK;
}
