// The completion sink of one data item on its way to a discussion window.
//
// It holds a counted reference to the item it is connected to, so the item stays alive for as
// long as the sink may still reach it; deleting the sink lets go of the item. The sink that
// subscribes to the item's events derives from this one.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

class CDoneEvent {
 public:
  explicit CDoneEvent(IUnknown* pSource) : m_pSource(pSource) {}
  CDoneEvent(const CDoneEvent&) = delete;
  CDoneEvent& operator=(const CDoneEvent&) = delete;
  virtual ~CDoneEvent() = default;

  // The connected item (no new reference), or null.
  IUnknown* GetSource() const { return m_pSource.Get(); }

 private:
  ComPtr<IUnknown> m_pSource;
};
