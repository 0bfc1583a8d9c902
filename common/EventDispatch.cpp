/*
 * Checks one incoming Invoke call and turns its variants into the values a sink's handler takes.
 * Deliver runs CheckShape first, and both Read overloads rely on that: they index rgvarg without
 * testing the pointer or the count again. A failed Read stops the ones after it, so the handler
 * runs only with a full set of arguments. The free functions at the end give fixed answers for
 * interfaces without type information.
 */
#include "common/EventDispatch.h"

#include "platform/com/Bstr.h"

#include <limits>

namespace {

// A by-reference variant stands for the value it points at (one level, as callers pass them).
const VARIANT* Followed(const VARIANT& v) {
  // Null when the reference itself is null; Read reports that as a type mismatch.
  if (v.vt == (VT_VARIANT | VT_BYREF)) return v.pvarVal;
  return &v;
}

// The integer types that hold a 32-bit signed value, directly or by reference.
HRESULT ToInt32(const VARIANT& v, int32_t* pValue) {
  const bool bByRef = (v.vt & VT_BYREF) != 0;
  if (bByRef && !v.byref) return DISP_E_TYPEMISMATCH;
  switch (v.vt & ~VT_BYREF) {
    case VT_I1:
      *pValue = bByRef ? *v.pcVal : v.cVal;
      return S_OK;
    case VT_UI1:
      *pValue = bByRef ? *v.pbVal : v.bVal;
      return S_OK;
    case VT_I2:
      *pValue = bByRef ? *v.piVal : v.iVal;
      return S_OK;
    case VT_UI2:
      *pValue = bByRef ? *v.puiVal : v.uiVal;
      return S_OK;
    case VT_I4:
    case VT_INT:
      *pValue = bByRef ? *v.plVal : v.lVal;
      return S_OK;
    case VT_UI4:
    case VT_UINT: {
      const uint32_t u = bByRef ? *v.pulVal : v.ulVal;
      // An unsigned value above 2147483647 is refused, so 3000000000 gives an overflow error and
      // does not arrive as a negative number.
      if (u > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return DISP_E_OVERFLOW;
      *pValue = static_cast<int32_t>(u);
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace

HRESULT CEventCall::CheckShape(UINT nArgs) const {
  if (m_riid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!(m_wFlags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  if (!m_pParams) return E_INVALIDARG;
  if (m_pParams->cArgs > 0 && !m_pParams->rgvarg) return E_INVALIDARG;
  if (m_pParams->cNamedArgs > 0) return DISP_E_NONAMEDARGS;
  if (m_pParams->cArgs != nArgs) return DISP_E_BADPARAMCOUNT;
  return S_OK;
}

HRESULT CEventCall::Read(UINT nIndex, int32_t* pValue) {
  // With two arguments, parameter 0 sits in slot 1 and parameter 1 in slot 0. The unsigned
  // subtraction needs nIndex below cArgs, which the exact count in CheckShape ensures.
  const UINT nStored = m_pParams->cArgs - 1 - nIndex;
  const VARIANT* pArg = Followed(m_pParams->rgvarg[nStored]);
  const HRESULT hr = pArg ? ToInt32(*pArg, pValue) : DISP_E_TYPEMISMATCH;
  // The caller gets the slot in rgvarg, not the parameter number.
  if (FAILED(hr) && m_puArgErr) *m_puArgErr = nStored;
  return hr;
}

HRESULT CEventCall::Read(UINT nIndex, VARIANT** ppValue) {
  const UINT nStored = m_pParams->cArgs - 1 - nIndex;
  VARIANT& arg = m_pParams->rgvarg[nStored];
  if (arg.vt == (VT_VARIANT | VT_BYREF)) {
    // The caller passed its value by reference: the handler sees that value itself.
    if (!arg.pvarVal) {
      if (m_puArgErr) *m_puArgErr = nStored;
      return DISP_E_TYPEMISMATCH;
    }
    *ppValue = arg.pvarVal;
  } else {
    *ppValue = &arg;
  }
  return S_OK;
}

HRESULT CEventCall::Raised(const char* szWhat) {
  if (m_pExcepInfo) {
    *m_pExcepInfo = EXCEPINFO{};
    m_pExcepInfo->scode = E_FAIL;
    m_pExcepInfo->bstrDescription = SysAllocStringUtf8(szWhat ? szWhat : "unknown exception");
  }
  return DISP_E_EXCEPTION;
}

HRESULT NoTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_INVALIDARG;
  *pctinfo = 0;
  return S_OK;
}

HRESULT NoTypeInfo(ITypeInfo** ppTInfo) {
  if (ppTInfo) *ppTInfo = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT NoIDsOfNames(UINT cNames, DISPID* rgDispId) {
  if (rgDispId)
    for (UINT i = 0; i < cNames; ++i) rgDispId[i] = -1;  // DISPID_UNKNOWN
  return DISP_E_UNKNOWNNAME;
}
