// Bytes in and out of byte-array values.
#include "platform/com/VariantBytes.h"

#include "platform/com/SafeArray.h"

#include <cstring>
#include <limits>

HRESULT VariantFromBytes(const void* pData, std::size_t cb, VARIANT* pOut) {
  if (pOut == nullptr) return E_POINTER;
  VariantInit(pOut);
  if ((pData == nullptr && cb > 0) ||
      cb > static_cast<std::size_t>(std::numeric_limits<LONG>::max()))
    return E_INVALIDARG;
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(cb));
  if (psa == nullptr) return E_OUTOFMEMORY;
  if (cb > 0) std::memcpy(psa->pvData, pData, cb);
  pOut->vt = VT_ARRAY | VT_UI1;
  pOut->parray = psa;
  return S_OK;
}

bool VariantBytesView(const VARIANT& value, std::span<const BYTE>* pBytes) {
  *pBytes = {};
  const SAFEARRAY* psa = value.parray;
  if (value.vt != (VT_ARRAY | VT_UI1) || psa == nullptr || SafeArrayGetDim(psa) != 1 ||
      SafeArrayGetElemsize(psa) != 1)
    return false;
  const ULONG nCount = psa->rgsabound[0].cElements;
  if (nCount > 0 && psa->pvData == nullptr) return false;
  *pBytes = std::span<const BYTE>(static_cast<const BYTE*>(psa->pvData), nCount);
  return true;
}
