// VARIANT clearing and copying. Every type code of Variant.h is handled; anything else is
// refused with DISP_E_BADVARTYPE before any value is touched.
#include "platform/com/Variant.h"

#include <cstring>

#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Unknown.h"

namespace {

bool IsArrayElementType(VARTYPE base) {
  return VariantScalarSize(base) != 0 || base == VT_BSTR || base == VT_UNKNOWN ||
         base == VT_DISPATCH || base == VT_VARIANT;
}

void ClearValue(VARIANT* v) {
  std::memset(&v->llVal, 0, sizeof(VARIANT) - offsetof(VARIANT, llVal));
}

// Duplicates what src holds into the empty dest; a by-reference src is copied as the same
// reference, which owns nothing.
HRESULT CopyDirect(VARIANT* dest, const VARIANT* src) {
  if (src->vt & VT_BYREF) {
    dest->byref = src->byref;
  } else if (src->vt & VT_ARRAY) {
    SAFEARRAY* copy = nullptr;
    const HRESULT hr = SafeArrayCopy(src->parray, &copy);
    if (FAILED(hr)) return hr;
    dest->parray = copy;
  } else if (src->vt == VT_BSTR) {
    if (src->bstrVal) {
      dest->bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(src->bstrVal),
                                            SysStringByteLen(src->bstrVal));
      if (!dest->bstrVal) return E_OUTOFMEMORY;
    }
  } else if (src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) {
    dest->punkVal = src->punkVal;
    if (dest->punkVal) dest->punkVal->AddRef();
  } else {
    std::memcpy(&dest->llVal, &src->llVal, sizeof(VARIANT) - offsetof(VARIANT, llVal));
  }
  dest->vt = src->vt;
  return S_OK;
}

// Copies the value a by-reference src points at into the empty dest as a direct value.
HRESULT CopyReferenced(VARIANT* dest, const VARIANT* src) {
  const VARTYPE target = static_cast<VARTYPE>(src->vt & ~VT_BYREF);
  if (!src->byref) return E_INVALIDARG;
  VARIANT direct;
  VariantInit(&direct);
  if (target == VT_VARIANT) {
    const VARIANT* inner = src->pvarVal;
    // A reference to a variant that is itself a reference to a variant has no single value.
    if (inner->vt == (VT_BYREF | VT_VARIANT)) return E_INVALIDARG;
    if (!VariantTypeIsValid(inner->vt)) return DISP_E_BADVARTYPE;
    if (inner->vt & VT_BYREF) return CopyReferenced(dest, inner);
    return CopyDirect(dest, inner);
  }
  direct.vt = target;
  if (target & VT_ARRAY) {
    direct.parray = *src->pparray;
  } else if (target == VT_BSTR) {
    direct.bstrVal = *src->pbstrVal;
  } else if (target == VT_UNKNOWN || target == VT_DISPATCH) {
    direct.punkVal = *src->ppunkVal;
  } else {
    std::memcpy(&direct.llVal, src->byref, VariantScalarSize(target));
  }
  // direct borrows the referenced value; CopyDirect duplicates it.
  return CopyDirect(dest, &direct);
}

// Clears dest and moves the finished copy into it; the copy is freed when dest cannot be cleared.
HRESULT ReplaceWith(VARIANT* dest, VARIANT* copy) {
  const HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(copy);
    return hr;
  }
  *dest = *copy;
  return S_OK;
}

}  // namespace

std::size_t VariantScalarSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
      return 8;
    default:
      return 0;
  }
}

bool VariantTypeIsValid(VARTYPE vt) {
  if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) return false;
  const VARTYPE base = vt & VT_TYPEMASK;
  if (vt & VT_ARRAY) return IsArrayElementType(base);
  if (vt & VT_BYREF) return IsArrayElementType(base);
  // VT_VARIANT names a value only inside an array or behind a reference.
  return base == VT_EMPTY || base == VT_NULL || (IsArrayElementType(base) && base != VT_VARIANT);
}

void VariantInit(VARIANT* v) {
  if (!v) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  ClearValue(v);
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  if (!VariantTypeIsValid(v->vt)) return DISP_E_BADVARTYPE;
  if (!(v->vt & VT_BYREF)) {
    if (v->vt & VT_ARRAY) {
      // A locked array stays where it is, so whoever holds the lock still finds it.
      const HRESULT hr = SafeArrayDestroy(v->parray);
      if (FAILED(hr)) return hr;
    } else if (v->vt == VT_BSTR) {
      SysFreeString(v->bstrVal);
    } else if (v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) {
      if (v->punkVal) v->punkVal->Release();
    }
  }
  v->vt = VT_EMPTY;
  ClearValue(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (dest == src) return S_OK;
  if (!VariantTypeIsValid(src->vt)) return DISP_E_BADVARTYPE;
  // The copy is made before dest is cleared: src may live inside what dest owns.
  VARIANT copy;
  VariantInit(&copy);
  const HRESULT hr = CopyDirect(&copy, src);
  return SUCCEEDED(hr) ? ReplaceWith(dest, &copy) : hr;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
  if (!VariantTypeIsValid(src->vt)) return DISP_E_BADVARTYPE;
  VARIANT copy;
  VariantInit(&copy);
  // When dest is src, clearing a reference frees nothing and the copy replaces it.
  const HRESULT hr = CopyReferenced(&copy, src);
  return SUCCEEDED(hr) ? ReplaceWith(dest, &copy) : hr;
}
