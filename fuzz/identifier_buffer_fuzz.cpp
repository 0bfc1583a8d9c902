// Fuzzes loading identifier buffers: the input is offered as a block from the host. A block that
// is accepted must come back byte for byte, every record must read, format and convert, and a
// record whose text form is unambiguous must read back from its long form into the same bytes.
// Any crash, leak, undefined behaviour or difference is a bug.
#include "identifiers/IdentifierList.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

void Check(bool bCondition) {
  if (!bCondition) std::abort();
}

uint32_t RecordSize(const BYTE* pRecord) {
  uint32_t n;
  std::memcpy(&n, pRecord, sizeof n);
  return n;
}

// True when the long form of the record reads back into the same record: numbers other than 0,
// GUIDs, and texts that hold no '.', fill their record up to the terminator and do not end where
// a pair was cut.
bool FormIsUnambiguous(const IdentifierFields& fields, uint32_t nRecordSize) {
  if (IsNumberIdKind(fields.nKind)) return fields.nNumber != 0;
  if (fields.nKind == IdGuid) return true;
  if (fields.szText.empty() || fields.szText.find(u'.') != std::u16string::npos) return false;
  if (nRecordSize != kIdRecordFixedSize + 2 * fields.szText.size() + 2) return false;
  const char16_t last = fields.szText.back();
  return !(fields.szText.size() == kIdTextMaxLength && last >= 0xD800 && last <= 0xDBFF);
}

void CheckRecord(const CIdentifierList& list, int32_t i) {
  const BYTE* pRecord = list.GetItem(i);
  Check(pRecord != nullptr);
  IdentifierFields fields;
  Check(list.GetItemFields(i, &fields));
  Check(fields.nKind == list.GetItemKind(i));

  BSTR szShort = CIdentifierList::FormatItem(pRecord, false);
  BSTR szLong = CIdentifierList::FormatItem(pRecord, true);
  Check(szShort && szLong && SysStringLen(szShort) < SysStringLen(szLong));
  SysFreeString(szShort);

  if (FormIsUnambiguous(fields, RecordSize(pRecord))) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = szLong;
    CIdentifierList copy;
    Check(copy.AddFromVariant(&value) == 1);
    BYTE* pCopy = nullptr;
    int32_t nCopy = 0;
    copy.GetBuffer(&pCopy, &nCopy);
    Check(static_cast<uint32_t>(nCopy) == 8 + RecordSize(pRecord));
    Check(std::memcmp(pCopy + 8, pRecord, RecordSize(pRecord)) == 0);
  }
  SysFreeString(szLong);

  VARIANT one;
  VariantInit(&one);
  Check(list.ToVariant(&one, true, i));
  Check(one.vt == VT_BSTR && one.bstrVal != nullptr);
  VariantClear(&one);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  CIdentifierList list;
  const int32_t nCount = list.LoadBuffer(data, static_cast<int32_t>(size));
  Check(nCount == list.GetCount());
  BYTE* pBuffer = nullptr;
  int32_t nLength = 0;
  Check(list.GetBuffer(&pBuffer, &nLength));
  if (nCount == 0) {
    Check(list.GetItem(0) == nullptr);
    return 0;
  }
  Check(static_cast<size_t>(nLength) == size && std::memcmp(pBuffer, data, size) == 0);
  for (int32_t i = 0; i < nCount; ++i) CheckRecord(list, i);
  Check(list.GetItem(nCount) == nullptr);

  VARIANT all;
  VariantInit(&all);
  Check(list.ToVariant(&all, false));
  if (nCount == 1) {
    Check(all.vt == VT_BSTR);
  } else {
    Check(all.vt == (VT_ARRAY | VT_BSTR));
    LONG upper = -1;
    SafeArrayGetUBound(all.parray, 1, &upper);
    Check(upper == nCount - 1);
  }
  VariantClear(&all);

  // The loaded block keeps growing like one built here.
  Check(list.AddItem(u"tail", IdText, 0, 0));
  Check(list.GetCount() == nCount + 1);
  list.Reset();
  Check(list.GetCount() == 0);
  return 0;
}
