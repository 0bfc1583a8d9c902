// SAFEARRAY: one allocation for the header with its bounds, one for the elements. Dimension 1
// varies fastest in storage. Element storage starts zeroed, which is the empty value of every
// element type (null text, null interface, VT_EMPTY variant).
#include "platform/com/SafeArray.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

namespace {

// The lock count is bounded so that it cannot wrap.
constexpr ULONG kMaxLocks = 0xFFFF;

ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return sizeof(IUnknown*);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return static_cast<ULONG>(VariantScalarSize(vt));
  }
}

USHORT FeaturesOf(VARTYPE vt) {
  USHORT features = FADF_HAVEVARTYPE;
  if (vt == VT_BSTR) features |= FADF_BSTR;
  if (vt == VT_UNKNOWN) features |= FADF_UNKNOWN;
  if (vt == VT_DISPATCH) features |= FADF_DISPATCH;
  if (vt == VT_VARIANT) features |= FADF_VARIANT;
  return features;
}

std::size_t HeaderSize(UINT cDims) {
  return offsetof(SAFEARRAY, rgsabound) + cDims * sizeof(SAFEARRAYBOUND);
}

std::size_t ElementCount(const SAFEARRAY* psa) {
  std::size_t count = 1;
  for (USHORT d = 0; d < psa->cDims; ++d) count *= psa->rgsabound[d].cElements;
  return count;
}

char* ElementAt(const SAFEARRAY* psa, std::size_t i) {
  return static_cast<char*>(psa->pvData) + i * psa->cbElements;
}

// Elements that own something (a text, a reference, a variant's value) are freed and copied one
// by one; any other element is plain bytes, and the whole storage is handled as one block.
bool ElementsOwn(const SAFEARRAY* psa) {
  return (psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT)) != 0;
}

// Frees what the elements own and leaves them zeroed.
void ReleaseElements(SAFEARRAY* psa) {
  if (!psa->pvData || !ElementsOwn(psa)) return;
  const std::size_t count = ElementCount(psa);
  for (std::size_t i = 0; i < count; ++i) {
    char* element = ElementAt(psa, i);
    if (psa->fFeatures & FADF_BSTR) {
      SysFreeString(*reinterpret_cast<BSTR*>(element));
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
      if (IUnknown* p = *reinterpret_cast<IUnknown**>(element)) p->Release();
    } else if (psa->fFeatures & FADF_VARIANT) {
      VariantClear(reinterpret_cast<VARIANT*>(element));
    }
  }
  std::memset(psa->pvData, 0, count * psa->cbElements);
}

// The storage offset of the element at indices, or DISP_E_BADINDEX. The distance from the lower
// bound is taken in 64 bits so that extreme indices and bounds cannot wrap.
HRESULT ElementIndex(const SAFEARRAY* psa, const LONG* indices, std::size_t* out) {
  std::size_t index = 0;
  std::size_t stride = 1;
  for (USHORT d = 0; d < psa->cDims; ++d) {
    const SAFEARRAYBOUND& bound = psa->rgsabound[d];
    const int64_t offset = int64_t{indices[d]} - int64_t{bound.lLbound};
    if (offset < 0 || offset >= int64_t{bound.cElements}) return DISP_E_BADINDEX;
    index += static_cast<std::size_t>(offset) * stride;
    stride *= bound.cElements;
  }
  *out = index;
  return S_OK;
}

// Copies one element value from from into the (empty or zeroed) element to.
HRESULT CopyElementInto(const SAFEARRAY* psa, const void* from, void* to) {
  if (psa->fFeatures & FADF_BSTR) {
    const BSTR text = *static_cast<const BSTR*>(from);
    BSTR copy = nullptr;
    if (text) {
      copy = SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
      if (!copy) return E_OUTOFMEMORY;
    }
    *static_cast<BSTR*>(to) = copy;
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* p = *static_cast<IUnknown* const*>(from);
    if (p) p->AddRef();
    *static_cast<IUnknown**>(to) = p;
  } else if (psa->fFeatures & FADF_VARIANT) {
    return VariantCopy(static_cast<VARIANT*>(to), static_cast<const VARIANT*>(from));
  } else {
    std::memcpy(to, from, psa->cbElements);
  }
  return S_OK;
}

// The array of SafeArrayCreate; bZeroed false leaves the element storage uninitialised, for a
// caller that fills all of it at once.
SAFEARRAY* CreateArray(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* bounds, bool bZeroed) {
  const ULONG cbElements = ElementSize(vt);
  if (cbElements == 0 || cDims == 0 || cDims > std::numeric_limits<USHORT>::max() || !bounds)
    return nullptr;
  std::size_t bytes = cbElements;
  for (UINT d = 0; d < cDims; ++d) {
    if (__builtin_mul_overflow(bytes, std::size_t{bounds[d].cElements}, &bytes)) return nullptr;
    // The upper bound must be expressible as a LONG.
    const int64_t upper = int64_t{bounds[d].lLbound} + int64_t{bounds[d].cElements} - 1;
    if (upper > std::numeric_limits<LONG>::max() ||
        upper < int64_t{std::numeric_limits<LONG>::min()})
      return nullptr;
  }
  // Stay well inside what the allocator and any index arithmetic can take.
  if (bytes > (std::size_t{1} << 40)) return nullptr;

  auto* psa = static_cast<SAFEARRAY*>(std::calloc(1, HeaderSize(cDims)));
  if (!psa) return nullptr;
  psa->pvData = bZeroed ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  if (!psa->pvData) {
    std::free(psa);
    return nullptr;
  }
  psa->cDims = static_cast<USHORT>(cDims);
  psa->fFeatures = FeaturesOf(vt);
  psa->cbElements = cbElements;
  psa->vt = vt;
  std::memcpy(psa->rgsabound, bounds, cDims * sizeof(SAFEARRAYBOUND));
  return psa;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* bounds) {
  return CreateArray(vt, cDims, bounds, true);
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  const SAFEARRAYBOUND bound{cElements, lLbound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  // Held locked while the elements go, so that an element's release cannot destroy it again.
  psa->cLocks = 1;
  ReleaseElements(psa);
  std::free(psa->pvData);
  std::free(psa);
  return S_OK;
}

HRESULT SafeArrayCopy(const SAFEARRAY* psa, SAFEARRAY** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!psa) return S_OK;
  const bool bOwn = ElementsOwn(psa);
  SAFEARRAY* copy = CreateArray(psa->vt, psa->cDims, psa->rgsabound, bOwn);
  if (!copy) return E_OUTOFMEMORY;
  const std::size_t count = ElementCount(psa);
  if (!bOwn) {
    if (count) std::memcpy(copy->pvData, psa->pvData, count * copy->cbElements);
    *out = copy;
    return S_OK;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const HRESULT hr = CopyElementInto(psa, ElementAt(psa, i), ElementAt(copy, i));
    if (FAILED(hr)) {
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *out = copy;
  return S_OK;
}

UINT SafeArrayGetDim(const SAFEARRAY* psa) {
  return psa ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(const SAFEARRAY* psa) {
  return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetVartype(const SAFEARRAY* psa, VARTYPE* vt) {
  if (!psa || !vt) return E_INVALIDARG;
  if (!(psa->fFeatures & FADF_HAVEVARTYPE)) return E_INVALIDARG;
  *vt = psa->vt;
  return S_OK;
}

HRESULT SafeArrayGetLBound(const SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  if (!psa || !plLbound) return E_INVALIDARG;
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *plLbound = psa->rgsabound[nDim - 1].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(const SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  if (!psa || !plUbound) return E_INVALIDARG;
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& bound = psa->rgsabound[nDim - 1];
  // Creation made sure this fits a LONG.
  *plUbound = static_cast<LONG>(int64_t{bound.lLbound} + int64_t{bound.cElements} - 1);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks >= kMaxLocks) return E_UNEXPECTED;
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (!psa || !ppvData) return E_INVALIDARG;
  const HRESULT hr = SafeArrayLock(psa);
  if (FAILED(hr)) return hr;
  *ppvData = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) {
  return SafeArrayUnlock(psa);
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* indices, void* out) {
  if (!psa || !indices || !out) return E_INVALIDARG;
  std::size_t index = 0;
  HRESULT hr = ElementIndex(psa, indices, &index);
  if (FAILED(hr)) return hr;
  hr = SafeArrayLock(psa);
  if (FAILED(hr)) return hr;
  hr = CopyElementInto(psa, ElementAt(psa, index), out);
  SafeArrayUnlock(psa);
  return hr;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* indices, const void* value) {
  if (!psa || !indices) return E_INVALIDARG;
  std::size_t index = 0;
  HRESULT hr = ElementIndex(psa, indices, &index);
  if (FAILED(hr)) return hr;
  char* element = ElementAt(psa, index);
  hr = SafeArrayLock(psa);
  if (FAILED(hr)) return hr;
  if (psa->fFeatures & FADF_BSTR) {
    // The text itself is passed, not its address; the copy is made before the old text goes,
    // since value may be that very text.
    const auto text = static_cast<BSTR>(const_cast<void*>(value));
    BSTR copy = nullptr;
    if (text) {
      copy = SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
      if (!copy) hr = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr)) {
      SysFreeString(*reinterpret_cast<BSTR*>(element));
      *reinterpret_cast<BSTR*>(element) = copy;
    }
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    // The interface itself is passed; the new reference is taken before the old one goes.
    auto* p = static_cast<IUnknown*>(const_cast<void*>(value));
    if (p) p->AddRef();
    IUnknown* old = *reinterpret_cast<IUnknown**>(element);
    *reinterpret_cast<IUnknown**>(element) = p;
    if (old) old->Release();
  } else if (!value) {
    hr = E_INVALIDARG;
  } else if (psa->fFeatures & FADF_VARIANT) {
    hr = VariantCopy(reinterpret_cast<VARIANT*>(element), static_cast<const VARIANT*>(value));
  } else {
    std::memcpy(element, value, psa->cbElements);
  }
  SafeArrayUnlock(psa);
  return hr;
}
