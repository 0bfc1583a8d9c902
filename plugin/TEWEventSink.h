// The receiver of the host's events about users and discussions.
//
// Each discussion window makes one, connects it to the host's event source (IHostEvents) with
// Addvise, and subscribes to the events it cares about: a status change (event 5) and a profile
// change (event 9). The host's nine events arrive through the sink's dispatch by id; each is
// handed to the listeners of its own list. An event nobody listens to does nothing.
//
// The sink is reference-counted: its maker holds the first reference and the host's connection
// holds another while connected.
#pragma once

#include "common/EventDispatch.h"
#include "common/ListenerList.h"
#include "platform/com/CmdTarget.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

// The dispatch ids of the host's event interface (IID_HostEventInterface).
inline constexpr DISPID DISPID_HOSTEVENT_OBJECTEVENT1 = 1;
inline constexpr DISPID DISPID_HOSTEVENT_OBJECTEVENT2 = 2;
inline constexpr DISPID DISPID_HOSTEVENT_OBJECTEVENT3 = 3;
inline constexpr DISPID DISPID_HOSTEVENT_OBJECTEVENT4 = 4;
inline constexpr DISPID DISPID_HOSTEVENT_STATUSCHANGE = 5;
inline constexpr DISPID DISPID_HOSTEVENT_OBJECTEVENT6 = 6;
inline constexpr DISPID DISPID_HOSTEVENT_OBJECTEVENT7 = 7;
inline constexpr DISPID DISPID_HOSTEVENT_OBJECTEVENT8 = 8;
inline constexpr DISPID DISPID_HOSTEVENT_PROFILECHANGE = 9;

class CTEWEventSink : public CCmdTarget {
 public:
  // The listener lists, by the events' parameter lists. A VARIANT parameter reaches listeners
  // as a pointer to the caller's value, a long by value.
  using ObjectEvent1List = CListenerList<>;
  using ObjectEvent2List = CListenerList<int32_t, int32_t>;
  using ObjectEvent3List = CListenerList<int32_t>;
  using ObjectEvent4List = CListenerList<int32_t, int32_t>;
  // The kind of object that changed, its identifier, and a long the window does not use.
  using StatusChangeList = CListenerList<int32_t, VARIANT*, int32_t>;
  using ObjectEvent6List = CListenerList<int32_t, int32_t, int32_t>;
  using ObjectEvent7List = CListenerList<int32_t, VARIANT*, int32_t>;
  using ObjectEvent8List = CListenerList<int32_t>;
  // The kind of object that changed and its identifier.
  using ProfileChangeList = CListenerList<int32_t, VARIANT*>;

  CTEWEventSink() = default;
  ~CTEWEventSink() override;

  // Keeps source (with a reference of its own) and connects the sink to its connection point
  // for the host event interface. Nonzero when connected. The source stays kept even when the
  // connection fails, until Unadvise. A sink already connected is disconnected first.
  BOOL Addvise(IUnknown* pSource);
  // Disconnects from the kept source and lets go of it.
  void Unadvise();
  // The kept source (no new reference), or null.
  IUnknown* GetSource() const { return m_pSource.Get(); }

  ObjectEvent1List& OnObjectEvent1() { return m_lstObjectEvent1; }
  ObjectEvent2List& OnObjectEvent2() { return m_lstObjectEvent2; }
  ObjectEvent3List& OnObjectEvent3() { return m_lstObjectEvent3; }
  ObjectEvent4List& OnObjectEvent4() { return m_lstObjectEvent4; }
  StatusChangeList& OnStatusChange() { return m_lstStatusChange; }
  ObjectEvent6List& OnObjectEvent6() { return m_lstObjectEvent6; }
  ObjectEvent7List& OnObjectEvent7() { return m_lstObjectEvent7; }
  ObjectEvent8List& OnObjectEvent8() { return m_lstObjectEvent8; }
  ProfileChangeList& OnProfileChange() { return m_lstProfileChange; }

  // Called by the dispatch part for every event that arrives.
  HRESULT InvokeEvent(DISPID dispid, CEventCall& call);

  DECLARE_INTERFACE_MAP()

 private:
  // One list per event, in the order of their ids; destroyed in reverse.
  ObjectEvent1List m_lstObjectEvent1;
  ObjectEvent2List m_lstObjectEvent2;
  ObjectEvent3List m_lstObjectEvent3;
  ObjectEvent4List m_lstObjectEvent4;
  StatusChangeList m_lstStatusChange;
  ObjectEvent6List m_lstObjectEvent6;
  ObjectEvent7List m_lstObjectEvent7;
  ObjectEvent8List m_lstObjectEvent8;
  ProfileChangeList m_lstProfileChange;
  ComPtr<IUnknown> m_pSource;
  DWORD m_dwCookie = 0;  // 0: not connected

  CEventDispatchPart<CTEWEventSink> m_xDispatch{this};
};
