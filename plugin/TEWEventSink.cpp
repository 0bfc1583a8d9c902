#include "plugin/TEWEventSink.h"

#include "kestrum/HostModules.h"
#include "platform/com/ConnectionPointImpl.h"

#include <utility>

BEGIN_INTERFACE_MAP(CTEWEventSink, CCmdTarget)
INTERFACE_PART(IID_IDispatch, m_xDispatch)
INTERFACE_PART(IID_HostEventInterface, m_xDispatch)
END_INTERFACE_MAP()

CTEWEventSink::~CTEWEventSink() {
  // A maker that let go without Unadvise must not leave the source referenced.
  Unadvise();
}

BOOL CTEWEventSink::Addvise(IUnknown* pSource) {
  // The source may be the one kept so far, held by nobody but this sink: keep it alive across
  // letting go of the old one.
  ComPtr<IUnknown> pKeep(pSource);
  Unadvise();
  if (!pSource) return FALSE;
  m_pSource = std::move(pKeep);
  ComPtr<IConnectionPoint> pPoint = FindConnectionPointOf(pSource, IID_HostEventInterface);
  DWORD dwCookie = 0;
  if (!pPoint || FAILED(pPoint->Advise(&m_xDispatch, &dwCookie))) return FALSE;
  m_dwCookie = dwCookie;
  return TRUE;
}

void CTEWEventSink::Unadvise() {
  // Taken out of the sink first: disconnecting may drop the last reference to it, so nothing of
  // the sink is touched once the source has been told.
  ComPtr<IUnknown> pSource = std::move(m_pSource);
  const DWORD dwCookie = std::exchange(m_dwCookie, 0);
  if (!pSource || dwCookie == 0) return;
  if (ComPtr<IConnectionPoint> pPoint =
          FindConnectionPointOf(pSource.Get(), IID_HostEventInterface))
    pPoint->Unadvise(dwCookie);
}

HRESULT CTEWEventSink::InvokeEvent(DISPID dispid, CEventCall& call) {
  switch (dispid) {
    case DISPID_HOSTEVENT_OBJECTEVENT1:
      return call.FireList(m_lstObjectEvent1);
    case DISPID_HOSTEVENT_OBJECTEVENT2:
      return call.FireList(m_lstObjectEvent2);
    case DISPID_HOSTEVENT_OBJECTEVENT3:
      return call.FireList(m_lstObjectEvent3);
    case DISPID_HOSTEVENT_OBJECTEVENT4:
      return call.FireList(m_lstObjectEvent4);
    case DISPID_HOSTEVENT_STATUSCHANGE:
      return call.FireList(m_lstStatusChange);
    case DISPID_HOSTEVENT_OBJECTEVENT6:
      return call.FireList(m_lstObjectEvent6);
    case DISPID_HOSTEVENT_OBJECTEVENT7:
      return call.FireList(m_lstObjectEvent7);
    case DISPID_HOSTEVENT_OBJECTEVENT8:
      return call.FireList(m_lstObjectEvent8);
    case DISPID_HOSTEVENT_PROFILECHANGE:
      return call.FireList(m_lstProfileChange);
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}
