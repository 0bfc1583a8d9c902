#include "plugin/DiscussDocView.h"

#include "plugin/DiscussTrace_p.h"
#include "plugin/ItemStore.h"

#include <algorithm>

Discuss_DocView::~Discuss_DocView() {
  DISCUSS_TRACE("Discuss_DocView::~Discuss_DocView");
  // Clearing invalidates iterators to elements but leaves end() valid.
  posToSave = lstPending.end();
  lstPending.clear();
  lstShown.clear();
  pDlg.reset();
}

Discuss_DocView::SinkPosition Discuss_DocView::FindITEWPluginData(IUnknown* pItem) {
  DISCUSS_TRACE("Discuss_DocView::FindITEWPluginData");
  if (!pItem) DISCUSS_RETURN(lstPending.end());
  SinkPosition pos = lstPending.begin();
  while (pos != lstPending.end() && (*pos)->GetSource() != pItem) ++pos;
  DISCUSS_RETURN(pos);
}

bool Discuss_DocView::IsStoredAndUnshown(const VARIANT& key) const {
  return std::any_of(lstPending.begin(), lstPending.end(), [&](const SinkPtr<CDoneEvent>& pSink) {
    return pSink->m_bWritten && !pSink->m_bShown && IsSameStoreKey(pSink->m_key.v, key);
  });
}
