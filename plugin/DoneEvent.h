// The completion sinks of the data items on their way to a discussion.
//
// CDoneEvent follows one item taken from the host's queue into a discussion's record; when the
// item reports done it asks its plug-in to flush the record. CSpecialDoneEvent follows the first
// queued item of a discussion that has no record and whose option flag sends its items straight
// to the store; when the item reports done it asks the plug-in to save the discussion's queue.
//
// Both are counted objects: made with one reference, their owner's; connecting to an item adds
// the connection's. The owner lets go with Release (below), which first ends the connection.
#pragma once

#include "common/TEWPluginDataEvent.h"
#include "platform/com/VariantHolder.h"

#include <memory>

class CTEWPlugin;

class CDoneEvent : public CTEWPluginDataEvent {
 public:
  explicit CDoneEvent(CTEWPlugin* pPlugin) : m_pPlugin(pPlugin) {}

  void OnDone(int32_t nCode, VARIANT* pValue) override;

  // Where the record's walks have got with this sink's item: shown in the window, and passed by
  // the writing walk (whether or not the store took it).
  bool m_bShown = false;
  bool m_bWritten = false;
  // The item's key in the store once the writing walk has stored it; empty otherwise.
  CVariantHolder m_key;

 private:
  CTEWPlugin* m_pPlugin;
};

class CSpecialDoneEvent : public CTEWPluginDataEvent {
 public:
  explicit CSpecialDoneEvent(CTEWPlugin* pPlugin) : m_pPlugin(pPlugin) {}

  void OnDone(int32_t nCode, VARIANT* pValue) override;

 private:
  CTEWPlugin* m_pPlugin;
};

// Ends a sink's connection and lets go of its owner's reference. An event being delivered to the
// sink keeps it alive until the delivery is over, so a sink may be let go of from its own OnDone.
struct CSinkRelease {
  void operator()(CTEWPluginDataEvent* pSink) const {
    pSink->Unadvise();
    pSink->ExternalRelease();
  }
};
template <class Sink>
using SinkPtr = std::unique_ptr<Sink, CSinkRelease>;
