#include "identifiers/IdentifierList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "identifiers/IdentifierRecord.h"
#include "identifiers/IdentifierText_p.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"

using namespace identifiers_detail;

namespace {

// The block's length crosses the host boundary as a signed 32-bit value.
constexpr std::size_t kMaxBlockLength =
    static_cast<std::size_t>(std::numeric_limits<int32_t>::max());

// SysAllocStringLen counts characters, not bytes. An empty text still gives a non-null BSTR, so
// null here means that the allocation failed.
BSTR AllocText(const std::u16string& text) {
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// The text of a record into *pText: null for a record of an invalid kind (or none); false when
// the text cannot be allocated.
bool FormatRecord(const BYTE* pRecord, bool bLong, BSTR* pText) {
  *pText = nullptr;
  IdentifierFields fields;
  if (!DecodeRecord(pRecord, &fields)) return true;
  *pText = AllocText(FormatIdentifier(fields, bLong));
  return *pText != nullptr;
}

// A 1-to-127-character prefix of text that does not end between the halves of a surrogate pair.
std::size_t StoredTextLength(std::u16string_view text) {
  std::size_t nLength = text.size();
  if (nLength <= kIdTextMaxLength) return nLength;
  nLength = kIdTextMaxLength;
  // With 130 characters and a high surrogate at index 126, its other half at index 127 would be
  // cut off, so 126 characters are kept.
  if (IsHighSurrogate(text[nLength - 1])) --nLength;
  return nLength;
}

// Element sizes the array reader relies on before it looks at any element.
std::size_t ElementSizeOf(VARTYPE vt) {
  switch (vt) {
    case VT_I2:
    case VT_UI2:
      return sizeof(uint16_t);
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
      return sizeof(uint32_t);
    case VT_BSTR:
      return sizeof(BSTR);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      // Zero marks a type that cannot be read as an identifier, and AddFromArray gives up on it;
      // an array of VT_R8, for example, adds nothing.
      return 0;
  }
}

// The integer a value of one of the six integer types holds, 16-bit ones zero-extended.
bool IntegerOf(VARTYPE vt, const void* pValue, uint32_t* pOut) {
  switch (vt) {
    case VT_I2:
    case VT_UI2: {
      // The value is copied as raw bits, whatever its sign: a VT_I2 of -1 comes out as 65535,
      // while a VT_I4 of -1 comes out as 4294967295 and turns back into -1 when AddInteger casts
      // it.
      uint16_t v;
      std::memcpy(&v, pValue, sizeof v);
      *pOut = v;
      return true;
    }
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT: {
      uint32_t v;
      std::memcpy(&v, pValue, sizeof v);
      *pOut = v;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Allocates nothing. The block comes with the first append or accepted load, and until then
// m_nUsed stays 0, without even the header counted.
CIdentifierList::CIdentifierList(int32_t nGranularity)
    : m_nGranularity(nGranularity >= 0 && nGranularity <= kIdMaxGranularity ? nGranularity : 0) {}

CIdentifierList::~CIdentifierList() = default;

// The source is left with no block and zero sizes, the same state as a new list, so a later append
// to it starts a fresh block with its own header.
CIdentifierList::CIdentifierList(CIdentifierList&& other) noexcept
    : m_pBuffer(std::move(other.m_pBuffer)),
      m_nCapacity(std::exchange(other.m_nCapacity, 0)),
      m_nUsed(std::exchange(other.m_nUsed, 0)),
      m_nCount(std::exchange(other.m_nCount, 0)),
      m_nGranularity(other.m_nGranularity) {}

CIdentifierList& CIdentifierList::operator=(CIdentifierList&& other) noexcept {
  if (this != &other) {
    m_pBuffer = std::move(other.m_pBuffer);
    m_nCapacity = std::exchange(other.m_nCapacity, 0);
    m_nUsed = std::exchange(other.m_nUsed, 0);
    m_nCount = std::exchange(other.m_nCount, 0);
    m_nGranularity = other.m_nGranularity;
  }
  return *this;
}

std::size_t CIdentifierList::EffectiveGranularity() const {
  // A granularity of 0 would make every growth step divide by zero.
  return m_nGranularity > 0 ? static_cast<std::size_t>(m_nGranularity)
                            : static_cast<std::size_t>(kIdDefaultGranularity);
}

// Mirrors m_nCount into the header at offset 4, so that the bytes GetBuffer hands out agree with
// the list. A block must exist.
void CIdentifierList::WriteCount() {
  WriteU32(m_pBuffer.get() + 4, static_cast<uint32_t>(m_nCount));
}

void CIdentifierList::Reset() {
  m_nCount = 0;
  // Without a block m_nUsed is already 0 and must stay so, because AppendRecord adds the header
  // itself when it allocates the first block.
  if (!m_pBuffer) return;
  WriteU32(m_pBuffer.get(), kIdBufferMagic);
  WriteCount();
  m_nUsed = kIdHeaderSize;
}

// The record is counted before its head is written, so the caller must fill the head at once, with
// no step in between that can fail.
BYTE* CIdentifierList::AppendRecord(std::size_t nRecordSize, BYTE nKind, int32_t a, BYTE b) {
  if (m_nCount == std::numeric_limits<int32_t>::max()) return nullptr;
  // A first block also needs its header, which m_nUsed does not include yet. The limit keeps the
  // used length within what GetBuffer can return as an int32_t.
  const std::size_t nHeader = m_pBuffer ? 0 : kIdHeaderSize;
  if (m_nUsed + nHeader + nRecordSize > kMaxBlockLength) return nullptr;
  // With no block the capacity is 0, so the first record always enters this branch and the header
  // gets written.
  if (m_nUsed + nRecordSize > m_nCapacity) {
    // Rounded down to the granularity after adding granularity + 7: always room for the record
    // and, for a first block, the header.
    const std::size_t nStep = EffectiveGranularity();
    // With 1020 bytes used, a 14-byte record and a step of 1024, 2065 / 1024 gives 2 steps, or
    // 2048 bytes. With a step of 1, a first number record gets exactly 22 bytes: 8 for the header
    // and 14 for itself.
    const std::size_t nCapacity = (m_nUsed + nRecordSize + nStep + 7) / nStep * nStep;
    std::unique_ptr<BYTE[]> pNew(new (std::nothrow) BYTE[nCapacity]);
    // Nothing has been changed up to here, so a failed allocation leaves the old block and all its
    // records in place.
    if (!pNew) return nullptr;
    if (m_pBuffer) {
      std::memcpy(pNew.get(), m_pBuffer.get(), m_nUsed);
    } else {
      WriteU32(pNew.get(), kIdBufferMagic);
      // The header's count is still unset at this point; WriteCount below fills it in.
      m_nUsed = kIdHeaderSize;
    }
    m_pBuffer = std::move(pNew);
    m_nCapacity = nCapacity;
  }
  BYTE* pRecord = m_pBuffer.get() + m_nUsed;
  WriteU32(pRecord, static_cast<uint32_t>(nRecordSize));
  pRecord[kIdOffsetKind] = nKind;
  WriteU32(pRecord + kIdOffsetA, static_cast<uint32_t>(a));
  pRecord[kIdOffsetB] = b;
  m_nUsed += nRecordSize;
  ++m_nCount;
  WriteCount();
  return pRecord;
}

bool CIdentifierList::AddItem(int32_t nNumber, BYTE nKind, int32_t a, BYTE b) {
  // The kind is checked before anything is appended, because the kind byte decides how a reader
  // interprets the head and which record size is valid.
  if (!IsNumberIdKind(nKind)) return false;
  BYTE* pRecord = AppendRecord(kIdNumberRecordSize, nKind, a, b);
  if (!pRecord) return false;
  WriteU32(pRecord + kIdOffsetHead, static_cast<uint32_t>(nNumber));
  return true;
}

bool CIdentifierList::AddItem(const GUID& guid, BYTE nKind, int32_t a, BYTE b) {
  if (nKind != IdGuid) return false;
  BYTE* pRecord = AppendRecord(kIdGuidRecordSize, nKind, a, b);
  if (!pRecord) return false;
  WriteGuid(pRecord + kIdOffsetHead, guid);
  return true;
}

bool CIdentifierList::AddItem(std::u16string_view szText, BYTE nKind, int32_t a, BYTE b) {
  if (!IsTextIdKind(nKind)) return false;
  // The cut comes before the length is measured: RecordText stops at the first zero, so anything
  // stored behind it could not be read back.
  if (const std::size_t nZero = szText.find(u'\0'); nZero != std::u16string_view::npos)
    szText = szText.substr(0, nZero);
  const std::size_t nLength = StoredTextLength(szText);
  // Fixed fields, two bytes per character and the terminator: "ab" takes 10 + 4 + 2 = 16 bytes, an
  // empty text 12, and the longest text 266.
  BYTE* pRecord = AppendRecord(kIdRecordFixedSize + 2 * nLength + 2, nKind, a, b);
  if (!pRecord) return false;
  BYTE* pText = pRecord + kIdOffsetHead;
  for (std::size_t i = 0; i < nLength; ++i) WriteU16(pText + 2 * i, szText[i]);
  WriteU16(pText + 2 * nLength, 0);
  return true;
}

// Walks from the first record, so the cost grows with i. For i = 2 after records of 14 and 26
// bytes the offset is 8 + 14 + 26 = 48. The sizes are followed without bounds checks, which relies
// on AppendRecord having written them or LoadBuffer having validated them.
const BYTE* CIdentifierList::GetItem(int32_t i) const {
  if (i < 0 || i >= m_nCount || !m_pBuffer) return nullptr;
  const BYTE* pRecord = m_pBuffer.get() + kIdHeaderSize;
  for (int32_t n = 0; n < i; ++n) pRecord += ReadU32(pRecord);
  return pRecord;
}

BYTE CIdentifierList::GetItemKind(int32_t i) const {
  const BYTE* pRecord = GetItem(i);
  return pRecord ? pRecord[kIdOffsetKind] : 0;
}

bool CIdentifierList::GetItemFields(int32_t i, IdentifierFields* pOut) const {
  // An index without a record reaches DecodeRecord as null, which it answers with false, leaving
  // *pOut as it was.
  return DecodeRecord(GetItem(i), pOut);
}

BSTR CIdentifierList::FormatItem(const BYTE* pRecord, bool bLong) {
  BSTR text = nullptr;
  // The result is dropped, so a null text stands both for a record that has no text form and for a
  // failed allocation.
  FormatRecord(pRecord, bLong, &text);
  return text;
}

bool CIdentifierList::ToVariant(VARIANT* pOut, bool bLong, int32_t nIndex) const {
  if (!pOut) return false;
  if (nIndex < -1 || nIndex >= m_nCount) return false;
  // An empty list counts as success, and pOut keeps whatever it held.
  if (nIndex == -1 && m_nCount == 0) return true;

  if (nIndex >= 0 || m_nCount == 1) {
    BSTR text = nullptr;
    // The text is made before pOut is cleared, so a failed allocation leaves the caller's value
    // intact.
    if (!FormatRecord(GetItem(nIndex >= 0 ? nIndex : 0), bLong, &text)) return false;
    VariantClear(pOut);
    pOut->vt = VT_BSTR;
    pOut->bstrVal = text;
    return true;
  }

  // The new array's elements start out null, so it can be destroyed at any point of the loop:
  // SafeArrayDestroy frees the texts made so far and passes over the rest.
  SAFEARRAY* pArray = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(m_nCount));
  if (!pArray) return false;
  void* pData = nullptr;
  if (FAILED(SafeArrayAccessData(pArray, &pData))) {
    SafeArrayDestroy(pArray);
    return false;
  }
  BSTR* pTexts = static_cast<BSTR*>(pData);
  bool bComplete = true;
  const BYTE* pRecord = m_pBuffer.get() + kIdHeaderSize;
  // Steps from record to record by the stored size instead of calling GetItem, which would walk
  // from the start again for each index.
  for (int32_t i = 0; i < m_nCount; ++i, pRecord += ReadU32(pRecord)) {
    // A record of an invalid kind stays a null element.
    if (!FormatRecord(pRecord, bLong, &pTexts[i])) {
      bComplete = false;
      break;
    }
  }
  // Must come before SafeArrayDestroy, which refuses an array that is still locked.
  SafeArrayUnaccessData(pArray);
  if (!bComplete) {
    SafeArrayDestroy(pArray);
    return false;
  }
  VariantClear(pOut);
  pOut->vt = VT_ARRAY | VT_BSTR;
  pOut->parray = pArray;
  return true;
}

void CIdentifierList::AddFromText(BSTR szText, BYTE nRequestedKind, int32_t a0, BYTE b0) {
  // Only the characters inside the text's own length are ever looked at; a null text is empty.
  IdentifierTextParts parts;
  if (!SplitIdentifierText(BstrView(szText), nRequestedKind, a0, b0, &parts)) return;
  if (IsNumberIdKind(parts.nKind)) {
    const uint32_t nNumber = LeadingNumber(parts.head);
    // LeadingNumber gives 0 both for a head without a number and for a real zero, so neither is
    // added from a text. AddInteger, by contrast, accepts zero.
    if (nNumber != 0) AddItem(static_cast<int32_t>(nNumber), parts.nKind, parts.a, parts.b);
  } else if (IsTextIdKind(parts.nKind)) {
    AddItem(parts.head, parts.nKind, parts.a, parts.b);
  } else if (parts.nKind == IdGuid) {
    GUID guid;
    // A head that does not parse as a GUID adds nothing.
    if (GuidFromString(parts.head, &guid)) AddItem(guid, IdGuid, parts.a, parts.b);
  }
}

void CIdentifierList::AddInteger(uint32_t nValue, BYTE nRequestedKind, int32_t a0, BYTE b0) {
  // Integers take the requested kind as they are, zero included: no classification.
  if (IsNumberIdKind(nRequestedKind)) AddItem(static_cast<int32_t>(nValue), nRequestedKind, a0, b0);
}

// The type code must match exactly, so an array or a reference held in an element of a VARIANT
// array is skipped and nesting ends here.
void CIdentifierList::AddFromElementVariant(const VARIANT& value, BYTE nRequestedKind, int32_t a0,
                                            BYTE b0) {
  uint32_t nValue = 0;
  // The members of the VARIANT's union share one address, so &value.lVal also serves the 16-bit
  // types, of which IntegerOf reads just two bytes.
  if (IntegerOf(value.vt, &value.lVal, &nValue))
    AddInteger(nValue, nRequestedKind, a0, b0);
  else if (value.vt == VT_BSTR)
    AddFromText(value.bstrVal, nRequestedKind, a0, b0);
}

void CIdentifierList::AddFromArray(const SAFEARRAY* pArray, VARTYPE vtElement, BYTE nRequestedKind,
                                   int32_t a0, BYTE b0, int32_t nMaxElements) {
  if (!pArray || pArray->cDims != 1 || nMaxElements <= 0) return;
  // Elements are read as the value's type code says, and only when they have its width.
  // Integers need nothing more: a signed array under an unsigned code holds the same bits. Texts
  // and variants hold pointers, so an array that names its element type must name theirs.
  const std::size_t nElementSize = ElementSizeOf(vtElement);
  if (nElementSize == 0 || pArray->cbElements != nElementSize) return;
  const bool bIntegers = vtElement != VT_BSTR && vtElement != VT_VARIANT;
  if (!bIntegers && (pArray->fFeatures & FADF_HAVEVARTYPE) && pArray->vt != vtElement) return;
  // AddInteger would turn down each element for such a kind, so the array need not be locked and
  // walked.
  if (bIntegers && !IsNumberIdKind(nRequestedKind)) return;

  // The limit counts elements visited, not records added: with a limit of 3, an array of 5 has its
  // first 3 read even if some of them yield nothing.
  const std::size_t nElements =
      std::min<std::size_t>(pArray->rgsabound[0].cElements, static_cast<std::size_t>(nMaxElements));
  if (nElements == 0) return;
  // SafeArrayAccessData takes a non-const array because it raises the lock count. Each path after
  // a successful call lowers it again.
  SAFEARRAY* pLocked = const_cast<SAFEARRAY*>(pArray);
  void* pData = nullptr;
  if (FAILED(SafeArrayAccessData(pLocked, &pData))) return;
  if (!pData) {
    SafeArrayUnaccessData(pLocked);
    return;
  }
  const BYTE* pElement = static_cast<const BYTE*>(pData);
  for (std::size_t i = 0; i < nElements; ++i, pElement += nElementSize) {
    uint32_t nValue = 0;
    if (IntegerOf(vtElement, pElement, &nValue)) {
      AddInteger(nValue, nRequestedKind, a0, b0);
    } else if (vtElement == VT_BSTR) {
      BSTR text;
      // Only the pointer is copied. The array still owns the text, whose characters end up in the
      // record.
      std::memcpy(&text, pElement, sizeof text);
      AddFromText(text, nRequestedKind, a0, b0);
    } else {
      AddFromElementVariant(*reinterpret_cast<const VARIANT*>(pElement), nRequestedKind, a0, b0);
    }
  }
  SafeArrayUnaccessData(pLocked);
}

void CIdentifierList::AddFromValue(const VARIANT& value, BYTE nRequestedKind, int32_t a0, BYTE b0,
                                   int32_t nMaxElements, bool bFollowReference) {
  // A reference is followed one level only, so a value that refers to itself ends here.
  if ((value.vt & VT_BYREF) && !bFollowReference) return;
  const VARTYPE vtBase = value.vt & VT_TYPEMASK;

  // Arrays are handled before plain references, so an array passed by reference keeps the
  // requested kind, the qualifiers and the element limit.
  if (value.vt & VT_ARRAY) {
    const SAFEARRAY* pArray = value.parray;
    if (value.vt & VT_BYREF) pArray = value.pparray ? *value.pparray : nullptr;
    AddFromArray(pArray, vtBase, nRequestedKind, a0, b0, nMaxElements);
    return;
  }

  // For example, a reference to a VT_I4 of 1500 adds 1500 with kind IdNumber and qualifiers 0 and
  // 0, whatever kind and qualifiers were requested.
  if (value.vt & VT_BYREF) {
    // What a reference points at is read as a direct value with the automatic kind, the default
    // qualifiers and no element limit: a referenced VARIANT may hold an array.
    if (!value.byref) return;
    uint32_t nValue = 0;
    if (IntegerOf(vtBase, value.byref, &nValue))
      AddInteger(nValue, IdNumber, 0, 0);
    else if (vtBase == VT_BSTR)
      AddFromText(*value.pbstrVal, IdNumber, 0, 0);
    else if (vtBase == VT_VARIANT)
      AddFromValue(*value.pvarVal, IdNumber, 0, 0, kIdAllElements, false);
    return;
  }

  AddFromElementVariant(value, nRequestedKind, a0, b0);
}

// Returns the total, not the number added: a list of 3 that gains 2 gives 5. A caller that wants
// the difference must take GetCount first.
int32_t CIdentifierList::AddFromVariant(const VARIANT* pValue, BYTE nRequestedKind, int32_t a0,
                                        BYTE b0, int32_t nMaxElements) {
  if (pValue) AddFromValue(*pValue, nRequestedKind, a0, b0, nMaxElements, true);
  return m_nCount;
}

int32_t CIdentifierList::LoadBuffer(const BYTE* pBytes, int32_t nLength) {
  // The list is emptied before the input is checked, so a refused block also drops the old
  // records. pBytes must lie outside this list's own block, whose header is rewritten here.
  Reset();
  if (nLength <= 0) return 0;
  const std::size_t nBytes = static_cast<std::size_t>(nLength);
  if (!IsValidIdentifierBlock(pBytes, nBytes)) return 0;
  if (m_nCapacity < nBytes) {
    const std::size_t nStep = EffectiveGranularity();
    // Rounds up to whole steps: 20 bytes with a step of 1024 take 1024, and 2048 stay 2048. Unlike
    // in AppendRecord no room is added for a header, since nBytes includes it.
    const std::size_t nCapacity = (nBytes + nStep - 1) / nStep * nStep;
    std::unique_ptr<BYTE[]> pNew(new (std::nothrow) BYTE[nCapacity]);
    if (!pNew) return 0;  // the old block, reset to an empty header, stays
    m_pBuffer = std::move(pNew);
    m_nCapacity = nCapacity;
  }
  std::memcpy(m_pBuffer.get(), pBytes, nBytes);
  m_nUsed = nBytes;
  // Validation has refused negative counts and counts that disagree with the records, so the value
  // can be taken as it stands.
  m_nCount = static_cast<int32_t>(ReadU32(pBytes + 4));
  return m_nCount;
}

bool CIdentifierList::GetBuffer(BYTE** ppBuffer, int32_t* pnLength) const {
  if (!ppBuffer || !pnLength) return false;
  *ppBuffer = m_pBuffer.get();
  *pnLength = static_cast<int32_t>(m_nUsed);
  return true;
}

// For number 1500, kind 1 and a = 0 the text is "1500.0.1". The qualifier is written unsigned, so
// -1 becomes 4294967295, and the kind is not checked against the valid ones.
VARIANT MakeIdVariant(uint32_t nNumber, uint32_t nKind, int32_t a) {
  std::u16string text;
  AppendDecimal(text, nNumber);
  text.push_back(u'.');
  AppendDecimal(text, static_cast<uint32_t>(a));
  text.push_back(u'.');
  AppendDecimal(text, nKind & 0xFFu);
  VARIANT value;
  VariantInit(&value);
  if (BSTR bstr = AllocText(text)) {
    value.vt = VT_BSTR;
    value.bstrVal = bstr;
  }
  return value;
}

// This form reads up to the terminating zero, so the text must have one; the string_view form
// stops at the view's length.
uint32_t ParseLeadingNumber(LPCOLESTR szText) {
  if (!szText) return 0;
  return LeadingNumber(std::u16string_view(szText));
}

uint32_t ParseLeadingNumber(std::u16string_view szText) {
  return LeadingNumber(szText);
}

uint32_t VariantLeadingNumber(const VARIANT* pValue) {
  // Only a direct text counts: an integer VARIANT or a reference to a text gives 0.
  if (!pValue || pValue->vt != VT_BSTR || !pValue->bstrVal) return 0;
  return LeadingNumber(BstrView(pValue->bstrVal));
}
