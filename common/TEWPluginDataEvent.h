// The sink through which the plug-in follows one data item's events: progress (OnNotify) and
// completion (OnDone). It turns each event into a virtual call; the default handlers pass the
// event on to listener lists, so that an object can listen without deriving from the sink.
// Completion sinks that need more derive from it and override OnDone.
//
// A sink follows at most one item at a time. While it does, it holds a reference to the item and
// the item's connection holds one to the sink.
#pragma once

#include "common/EventDispatch.h"
#include "common/ITEWPluginData.h"
#include "common/ListenerList.h"
#include "platform/com/CmdTarget.h"
#include "platform/com/ComPtr.h"

#include <cstdint>

class CTEWPluginDataEvent : public CCmdTarget {
 public:
  using NotifyList = CListenerList<int32_t, int32_t>;
  using DoneList = CListenerList<int32_t, VARIANT*>;

  CTEWPluginDataEvent() = default;
  ~CTEWPluginDataEvent() override;

  // Follows item from now on (after letting go of the one followed so far). False when the item
  // offers no connection for the item events; the sink then follows nothing.
  BOOL Advise(ITEWPluginData* pItem);
  // Stops following the item, if any.
  void Unadvise();
  // The item followed (no new reference), or null.
  ITEWPluginData* GetSource() const { return m_pSource.Get(); }

  // Event 1. By default fires the notify listeners.
  virtual void OnNotify(int32_t a, int32_t b);
  // Event 2, with the item's result code (0 = success) and the caller's value. By default fires
  // the done listeners.
  virtual void OnDone(int32_t nCode, VARIANT* pValue);

  NotifyList& NotifyListeners() { return m_notifyListeners; }
  DoneList& DoneListeners() { return m_doneListeners; }

  // Called by the dispatch part for every event that arrives.
  HRESULT InvokeEvent(DISPID dispid, CEventCall& call);

  DECLARE_INTERFACE_MAP()

 private:
  // Destroyed in reverse: the done list, then the notify list.
  NotifyList m_notifyListeners;
  DoneList m_doneListeners;
  ComPtr<ITEWPluginData> m_pSource;
  DWORD m_dwCookie = 0;

  CEventDispatchPart<CTEWPluginDataEvent> m_xEvents{this};
};
