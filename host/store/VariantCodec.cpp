/*
 * Turns a VARIANT into a self-describing run of bytes and back. Each value is a two-byte type code
 * followed by its content: nothing, the raw scalar, a text, or an array's bounds and elements.
 * VARIANT elements bring the encoder and the decoder back into themselves, one level deeper, up to
 * a shared depth limit. The decoder takes its bytes through one bounds-checked reader and treats
 * every count as unproven until compared with what is left. The two public entry points put the
 * output back in order on failure, so the inner functions may stop halfway.
 */
#include "host/store/VariantCodec.h"

#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// Element types an array may have here: the scalars, texts and VARIANTs.
bool IsStorableElement(VARTYPE vt) {
  return VariantScalarSize(vt) != 0 || vt == VT_BSTR || vt == VT_VARIANT;
}

void PutU8(std::string* out, uint8_t v) {
  out->push_back(static_cast<char>(v));
}
void PutU16(std::string* out, uint16_t v) {
  const char b[2] = {char(v & 0xFF), char(v >> 8)};
  out->append(b, 2);
}
// Least significant byte first, whatever the machine's own order: 0x01020304 is written as 04 03
// 02 01.
void PutU32(std::string* out, uint32_t v) {
  const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
  out->append(b, 4);
}

// The leading flag keeps a null text apart from an empty one: null is the single byte 00, empty is
// 01 00 00 00 00. The length counts bytes, not characters, so embedded zeros survive.
void PutText(std::string* out, BSTR text) {
  PutU8(out, text ? 1 : 0);
  if (!text) return;
  const UINT nBytes = SysStringByteLen(text);
  PutU32(out, nBytes);
  out->append(reinterpret_cast<const char*>(text), nBytes);
}

// The product of all dimensions, so 3 by 4 gives 12, and one dimension of 0 makes the whole array
// empty.
std::size_t ElementCount(const SAFEARRAY& array) {
  std::size_t n = 1;
  for (USHORT d = 0; d < array.cDims; ++d) n *= array.rgsabound[d].cElements;
  return n;
}

HRESULT EncodeValue(const VARIANT& value, std::string* out, int nDepth);

HRESULT EncodeArray(VARTYPE vtElement, const SAFEARRAY* pArray, std::string* out, int nDepth) {
  PutU8(out, pArray ? 1 : 0);
  if (!pArray) return S_OK;
  const SAFEARRAY& array = *pArray;
  if (array.cDims == 0 || array.cDims > kMaxArrayDims) return DISP_E_BADVARTYPE;
  // The type code of the value must not lie about the array.
  VARTYPE vtArray = VT_EMPTY;
  if (SUCCEEDED(SafeArrayGetVartype(pArray, &vtArray)) && vtArray != vtElement)
    return DISP_E_BADVARTYPE;
  const std::size_t nScalar = VariantScalarSize(vtElement);
  const std::size_t nElementBytes = nScalar                ? nScalar
                                    : vtElement == VT_BSTR ? sizeof(BSTR)
                                                           : sizeof(VARIANT);
  // The element size must match before the data is touched: the copy and the loops below step
  // through it by the size expected of vtElement, and would leave the block if the array's own
  // were smaller.
  if (array.cbElements != nElementBytes) return DISP_E_BADVARTYPE;

  PutU16(out, array.cDims);
  for (USHORT d = 0; d < array.cDims; ++d) {
    PutU32(out, array.rgsabound[d].cElements);
    // A negative lower bound is kept as its two's complement, -1 as FF FF FF FF, and cast back
    // when decoding.
    PutU32(out, static_cast<uint32_t>(array.rgsabound[d].lLbound));
  }
  const std::size_t nCount = ElementCount(array);
  // The bounds are already written, so an empty array keeps its shape. This comes before the
  // pvData check because an array without elements needs no data.
  if (nCount == 0) return S_OK;
  if (!array.pvData) return DISP_E_BADVARTYPE;
  if (nScalar) {
    out->append(static_cast<const char*>(array.pvData), nCount * nScalar);
    return S_OK;
  }
  if (vtElement == VT_BSTR) {
    const BSTR* pTexts = static_cast<const BSTR*>(array.pvData);
    for (std::size_t i = 0; i < nCount; ++i) PutText(out, pTexts[i]);
    return S_OK;
  }
  const VARIANT* pValues = static_cast<const VARIANT*>(array.pvData);
  for (std::size_t i = 0; i < nCount; ++i) {
    const HRESULT hr = EncodeValue(pValues[i], out, nDepth + 1);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT EncodeValue(const VARIANT& value, std::string* out, int nDepth) {
  if (nDepth > kMaxVariantDepth) return DISP_E_BADVARTYPE;
  if (value.vt & VT_BYREF) {
    // Stored as the value referred to; a reference to a reference is not followed.
    VARIANT deref;
    // VariantCopyInd clears its destination first, so that must hold a valid value.
    VariantInit(&deref);
    HRESULT hr = VariantCopyInd(&deref, &value);
    if (SUCCEEDED(hr))
      hr = (deref.vt & VT_BYREF) ? DISP_E_BADVARTYPE : EncodeValue(deref, out, nDepth + 1);
    VariantClear(&deref);
    return hr;
  }
  const VARTYPE vt = value.vt;
  if (vt & VT_ARRAY) {
    const VARTYPE vtElement = vt & VT_TYPEMASK;
    // Any flag besides VT_ARRAY is refused, since the form has no way to express it.
    if ((vt & ~(VT_ARRAY | VT_TYPEMASK)) != 0 || !IsStorableElement(vtElement))
      return DISP_E_BADVARTYPE;
    PutU16(out, vt);
    return EncodeArray(vtElement, value.parray, out, nDepth);
  }
  if (vt == VT_EMPTY || vt == VT_NULL) {
    PutU16(out, vt);
    return S_OK;
  }
  if (vt == VT_BSTR) {
    PutU16(out, vt);
    PutText(out, value.bstrVal);
    return S_OK;
  }
  const std::size_t nBytes = VariantScalarSize(vt);
  if (nBytes == 0) return DISP_E_BADVARTYPE;
  PutU16(out, vt);
  // The value's own bytes: a date or a double keeps every bit.
  out->append(reinterpret_cast<const char*>(&value.llVal), nBytes);
  return S_OK;
}

// Reads the byte form front to back; every read checks what is left.
class CReader {
 public:
  explicit CReader(std::string_view bytes) : m_bytes(bytes) {}
  bool AtEnd() const { return m_nPos == m_bytes.size(); }
  std::size_t Left() const { return m_bytes.size() - m_nPos; }

  // Compares with what is left instead of adding n to the position, so a huge length cannot wrap
  // around. On failure the position does not move.
  bool Take(std::size_t n, const char** pp) {
    if (Left() < n) return false;
    *pp = m_bytes.data() + m_nPos;
    m_nPos += n;
    return true;
  }
  bool U8(uint8_t* v) {
    const char* p;
    if (!Take(1, &p)) return false;
    *v = static_cast<uint8_t>(p[0]);
    return true;
  }
  bool U16(uint16_t* v) {
    const char* p;
    if (!Take(2, &p)) return false;
    *v = static_cast<uint16_t>(uint8_t(p[0]) | uint8_t(p[1]) << 8);
    // Each char goes through uint8_t first; a signed one of 0x80 or more would otherwise spread
    // its sign into the upper bits.
    return true;
  }
  bool U32(uint32_t* v) {
    const char* p;
    if (!Take(4, &p)) return false;
    *v = uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
         uint32_t(uint8_t(p[3])) << 24;
    return true;
  }

 private:
  std::string_view m_bytes;
  std::size_t m_nPos = 0;
};

// A text: E_INVALIDARG for short bytes, E_OUTOFMEMORY when it cannot be allocated.
HRESULT ReadText(CReader& in, BSTR* pText) {
  *pText = nullptr;
  uint8_t bPresent = 0;
  if (!in.U8(&bPresent) || bPresent > 1) return E_INVALIDARG;
  if (!bPresent) return S_OK;
  uint32_t nBytes = 0;
  const char* p = nullptr;
  // The length is checked against the bytes present before anything is allocated, so a false
  // length costs no memory.
  if (!in.U32(&nBytes) || !in.Take(nBytes, &p)) return E_INVALIDARG;
  *pText = SysAllocStringByteLen(p, nBytes);
  return *pText ? S_OK : E_OUTOFMEMORY;
}

HRESULT DecodeValue(CReader& in, VARIANT* pOut, int nDepth);

HRESULT DecodeArray(CReader& in, VARTYPE vtElement, SAFEARRAY** ppArray, int nDepth) {
  *ppArray = nullptr;
  uint8_t bPresent = 0;
  if (!in.U8(&bPresent) || bPresent > 1) return E_INVALIDARG;
  if (!bPresent) return S_OK;
  uint16_t nDims = 0;
  if (!in.U16(&nDims) || nDims == 0 || nDims > kMaxArrayDims) return E_INVALIDARG;
  SAFEARRAYBOUND bounds[kMaxArrayDims];
  std::size_t nCount = 1;
  for (uint16_t d = 0; d < nDims; ++d) {
    uint32_t nElements = 0, nLower = 0;
    if (!in.U32(&nElements) || !in.U32(&nLower)) return E_INVALIDARG;
    bounds[d] = {nElements, static_cast<LONG>(nLower)};
    // A wrapped product could come out small and pass the size check below, while the bounds still
    // described a far larger array.
    if (__builtin_mul_overflow(nCount, std::size_t{nElements}, &nCount)) return E_INVALIDARG;
  }
  // Every element takes at least one byte of the form: a count beyond what is left is a lie,
  // and refusing it keeps the allocation below the size of the bytes.
  const std::size_t nScalar = VariantScalarSize(vtElement);
  std::size_t nNeeded = 0;
  if (__builtin_mul_overflow(nCount, nScalar ? nScalar : 1, &nNeeded) || nNeeded > in.Left())
    return E_INVALIDARG;
  SAFEARRAY* pArray = SafeArrayCreate(vtElement, nDims, bounds);
  if (!pArray) return E_INVALIDARG;  // bounds the platform cannot hold
  HRESULT hr = S_OK;
  if (nScalar) {
    const char* p = nullptr;
    // Cannot fail: nNeeded was compared with Left() above and nothing has been read since.
    in.Take(nNeeded, &p);
    if (nNeeded) std::memcpy(pArray->pvData, p, nNeeded);
  } else if (vtElement == VT_BSTR) {
    BSTR* pTexts = static_cast<BSTR*>(pArray->pvData);
    for (std::size_t i = 0; i < nCount && SUCCEEDED(hr); ++i) hr = ReadText(in, &pTexts[i]);
  } else {
    VARIANT* pValues = static_cast<VARIANT*>(pArray->pvData);
    for (std::size_t i = 0; i < nCount && SUCCEEDED(hr); ++i)
      hr = DecodeValue(in, &pValues[i], nDepth + 1);
  }
  if (FAILED(hr)) {
    // SafeArrayCreate zeroes the elements, so after a failure at the third of five texts this
    // frees the first two and finds nulls in the rest.
    SafeArrayDestroy(pArray);
    return hr;
  }
  *ppArray = pArray;
  return S_OK;
}

HRESULT DecodeValue(CReader& in, VARIANT* pOut, int nDepth) {
  VariantInit(pOut);
  // The encoder spends a level on following a reference but writes nothing for it, so a value it
  // accepted is never deeper here than it was there.
  if (nDepth > kMaxVariantDepth) return E_INVALIDARG;
  uint16_t vt = 0;
  if (!in.U16(&vt)) return E_INVALIDARG;
  if (vt & VT_ARRAY) {
    const VARTYPE vtElement = vt & VT_TYPEMASK;
    if ((vt & ~(VT_ARRAY | VT_TYPEMASK)) != 0 || !IsStorableElement(vtElement)) return E_INVALIDARG;
    SAFEARRAY* pArray = nullptr;
    const HRESULT hr = DecodeArray(in, vtElement, &pArray, nDepth);
    if (FAILED(hr)) return hr;
    // The type is set only once the array is complete; until then *pOut stays empty and can be
    // cleared without harm.
    pOut->vt = vt;
    pOut->parray = pArray;
    return S_OK;
  }
  if (vt == VT_EMPTY || vt == VT_NULL) {
    pOut->vt = vt;
    return S_OK;
  }
  if (vt == VT_BSTR) {
    BSTR text = nullptr;
    const HRESULT hr = ReadText(in, &text);
    if (FAILED(hr)) return hr;
    pOut->vt = VT_BSTR;
    pOut->bstrVal = text;
    return S_OK;
  }
  const std::size_t nBytes = VariantScalarSize(vt);
  const char* p = nullptr;
  if (nBytes == 0 || !in.Take(nBytes, &p)) return E_INVALIDARG;
  // The copy may fill only part of the union, for a two-byte integer the first two bytes; the
  // others are zero rather than left over.
  pOut->llVal = 0;
  std::memcpy(&pOut->llVal, p, nBytes);
  pOut->vt = vt;
  return S_OK;
}

}  // namespace

// Appends to *out, which may already hold bytes. On failure, even after part of a nested array was
// written, it is cut back to its former length.
HRESULT EncodeVariant(const VARIANT& value, std::string* out) {
  if (!out) return E_INVALIDARG;
  const std::size_t nBefore = out->size();
  HRESULT hr;
  try {
    hr = EncodeValue(value, out, 0);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  } catch (const std::length_error&) {
    // A string asked to grow past its maximum size is reported like a failed allocation.
    hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr)) out->resize(nBefore);
  return hr;
}

// *pOut must be an initialised VARIANT, because its old value is released first. For the same
// reason bytes must not point into that value.
HRESULT DecodeVariant(std::string_view bytes, VARIANT* pOut) {
  if (!pOut) return E_INVALIDARG;
  if (FAILED(VariantClear(pOut))) VariantInit(pOut);
  CReader in(bytes);
  HRESULT hr = DecodeValue(in, pOut, 0);
  // One value must use up all the bytes; anything after it makes the whole input invalid, and the
  // value already decoded is released below.
  if (SUCCEEDED(hr) && !in.AtEnd()) hr = E_INVALIDARG;
  if (FAILED(hr)) {
    VariantClear(pOut);
    VariantInit(pOut);
  }
  return hr;
}

// Recognises only a present, one-dimensional byte array with lower bound 0, whose header takes 2 +
// 1 + 2 + 4 + 4 = 13 bytes; five elements therefore need exactly 18. The result points into bytes
// and lives no longer than they do. False leaves *pElements untouched and does not mean the bytes
// are malformed: they may hold another kind of value, which DecodeVariant can read.
bool StoredByteVector(std::string_view bytes, std::string_view* pElements) {
  CReader in(bytes);
  uint16_t vt = 0, nDims = 0;
  uint8_t bPresent = 0;
  uint32_t nElements = 0, nLower = 0;
  const char* p = nullptr;
  if (!in.U16(&vt) || vt != (VT_ARRAY | VT_UI1) || !in.U8(&bPresent) || bPresent != 1 ||
      !in.U16(&nDims) || nDims != 1 || !in.U32(&nElements) || !in.U32(&nLower) || nLower != 0 ||
      in.Left() != nElements || !in.Take(nElements, &p))
    return false;
  *pElements = std::string_view(p, nElements);
  return true;
}
