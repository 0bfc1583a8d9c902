// The host's requests other than the arrival of data: open a discussion for reading, open or
// start one for writing, send a ready-made item at once, and run one of the plug-in's commands.
#include "plugin/TEWPlugin.h"

#include "plugin/DiscussTrace_p.h"

HRESULT CTEWPlugin::OnViewData(VARIANT* id) {
  DISCUSS_TRACE("CTEWPlugin::OnViewData");
  CreateDiscuss(id);
  BuffDiscuss(id);
  if (Discuss_DocView* pView = FindDiscuss(id)) FlushDiscuss(pView);
  DISCUSS_RETURN(S_OK);
}
