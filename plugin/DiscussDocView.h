// The plug-in's record of one discussion: the completion sinks of the items on their way to the
// discussion's window, and the window itself. The record owns both.
#pragma once

#include "plugin/DoneEvent.h"
#include "plugin/SendAGMsgDlg.h"

#include <list>
#include <memory>

struct Discuss_DocView {
  using SinkList = std::list<SinkPtr<CDoneEvent>>;
  using SinkPosition = SinkList::iterator;

  Discuss_DocView() = default;
  Discuss_DocView(const Discuss_DocView&) = delete;
  Discuss_DocView& operator=(const Discuss_DocView&) = delete;
  // Deletes the pending sinks, then the shown ones (each lets go of its item), then the window.
  ~Discuss_DocView();

  // The position in lstPending of the first sink connected to that very item (the same
  // object), or lstPending.end().
  SinkPosition FindITEWPluginData(IUnknown* pItem);
  // Whether the stored entry of that key is a pending item that the record's showing walk has
  // still to show: a new window's recent messages leave it to that walk, so that it shows once.
  bool IsStoredAndUnshown(const VARIANT& key) const;

  // One sink per item taken from the host's queue and not yet both shown and passed by the
  // writing walk, in arrival order; each is connected to its item.
  SinkList lstPending;
  // The sinks of the items that the last flush showed; none is connected.
  SinkList lstShown;
  // The first pending item not yet written to the data store; lstPending.end() when none.
  SinkPosition posToSave = lstPending.end();
  // The discussion's window, or null while it has none.
  std::unique_ptr<CSendAGMsgDlg> pDlg;
};
