#include "plugin/DiscussDocView.h"

#include "plugin/DiscussTrace_p.h"

Discuss_DocView::~Discuss_DocView() {
  DISCUSS_TRACE("Discuss_DocView::~Discuss_DocView");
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
