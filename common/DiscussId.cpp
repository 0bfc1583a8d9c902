#include "common/DiscussId.h"

#include "platform/com/Bstr.h"

bool DiscussGuidOf(const VARIANT& id, GUID* pGuid) {
  if (!pGuid) return false;
  const VARIANT* pValue = &id;
  // One level of reference to a value, as a caller may pass what it holds itself.
  if (pValue->vt == (VT_VARIANT | VT_BYREF)) {
    if (!pValue->pvarVal) return false;
    pValue = pValue->pvarVal;
  }
  BSTR bstrText = nullptr;
  if (pValue->vt == VT_BSTR)
    bstrText = pValue->bstrVal;
  else if (pValue->vt == (VT_BSTR | VT_BYREF) && pValue->pbstrVal)
    bstrText = *pValue->pbstrVal;
  else
    return false;
  GUID guid;
  if (!GuidFromStringPrefix(BstrView(bstrText), &guid)) return false;
  *pGuid = guid;
  return true;
}
