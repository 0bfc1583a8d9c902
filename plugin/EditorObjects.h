// The embedded objects of a rich edit control, one at a time.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/richedit/ole/OleObjects.h"

// Calls fn(IOleObject*) for every object of the control that can be had, in text order.
template <class Fn>
void ForEachEditorObject(IRichEditOle* pOle, Fn&& fn) {
  const LONG nCount = pOle->GetObjectCount();
  for (LONG i = 0; i < nCount; ++i) {
    REOBJECT reo{};
    reo.cbStruct = sizeof reo;
    if (FAILED(pOle->GetObject(i, &reo, REO_GETOBJ_POLEOBJ)) || reo.poleobj == nullptr) continue;
    const ComPtr<IOleObject> pObject = ComPtr<IOleObject>::Adopt(reo.poleobj);
    fn(pObject.Get());
  }
}
