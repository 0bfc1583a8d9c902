#include "identifiers/IdentifierRecord.h"

namespace identifiers_detail {

std::size_t ExpectedRecordSize(BYTE nKind, uint32_t nSizeField) {
  if (IsNumberIdKind(nKind)) return kIdNumberRecordSize;
  if (nKind == IdGuid) return kIdGuidRecordSize;
  if (IsTextIdKind(nKind)) {
    // A terminated UTF-16 text of 0 to 127 characters: an even payload of 2 to 256 bytes.
    if (nSizeField < kIdRecordFixedSize + 2 || nSizeField > kIdRecordFixedSize + kIdTextMaxPayload)
      return 0;
    if ((nSizeField - kIdRecordFixedSize) % 2 != 0) return 0;
    return nSizeField;
  }
  return 0;
}

bool IsValidIdentifierBlock(const BYTE* pBytes, std::size_t nLength) {
  if (!pBytes || nLength <= kIdHeaderSize) return false;
  if (ReadU32(pBytes) != kIdBufferMagic) return false;
  const int32_t nCount = static_cast<int32_t>(ReadU32(pBytes + 4));
  if (nCount < 0) return false;
  // Every record takes at least 12 bytes, so a count the block cannot hold fails before the walk.
  if (static_cast<std::size_t>(nCount) > (nLength - kIdHeaderSize) / (kIdRecordFixedSize + 2))
    return false;

  std::size_t nOffset = kIdHeaderSize;
  for (int32_t i = 0; i < nCount; ++i) {
    const std::size_t nLeft = nLength - nOffset;
    if (nLeft < kIdRecordFixedSize + 2) return false;
    const BYTE* pRecord = pBytes + nOffset;
    const uint32_t nSize = ReadU32(pRecord);
    const std::size_t nExpected = ExpectedRecordSize(pRecord[kIdOffsetKind], nSize);
    if (nExpected == 0 || nSize != nExpected || nSize > nLeft) return false;
    if (IsTextIdKind(pRecord[kIdOffsetKind]) &&
        (pRecord[nSize - 1] != 0 || pRecord[nSize - 2] != 0))
      return false;
    nOffset += nSize;
  }
  return nOffset == nLength;
}

std::u16string RecordText(const BYTE* pRecord) {
  const std::size_t nSize = ReadU32(pRecord);
  std::u16string text;
  if (nSize < kIdRecordFixedSize + 2) return text;
  const std::size_t nChars = (nSize - kIdRecordFixedSize) / 2;
  text.reserve(nChars);
  for (std::size_t i = 0; i < nChars; ++i) {
    const char16_t c = ReadU16(pRecord + kIdOffsetHead + 2 * i);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

void WriteGuid(BYTE* p, const GUID& guid) {
  WriteU32(p, guid.Data1);
  WriteU16(p + 4, guid.Data2);
  WriteU16(p + 6, guid.Data3);
  for (int i = 0; i < 8; ++i) p[8 + i] = guid.Data4[i];
}

GUID ReadGuid(const BYTE* p) {
  GUID guid{};
  guid.Data1 = ReadU32(p);
  guid.Data2 = ReadU16(p + 4);
  guid.Data3 = ReadU16(p + 6);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = p[8 + i];
  return guid;
}

bool DecodeRecord(const BYTE* pRecord, IdentifierFields* pOut) {
  if (!pRecord || !pOut) return false;
  IdentifierFields fields;
  fields.nKind = pRecord[kIdOffsetKind];
  fields.a = static_cast<int32_t>(ReadU32(pRecord + kIdOffsetA));
  fields.b = pRecord[kIdOffsetB];
  if (IsNumberIdKind(fields.nKind)) {
    fields.nNumber = static_cast<int32_t>(ReadU32(pRecord + kIdOffsetHead));
  } else if (fields.nKind == IdGuid) {
    fields.guid = ReadGuid(pRecord + kIdOffsetHead);
  } else if (IsTextIdKind(fields.nKind)) {
    fields.szText = RecordText(pRecord);
  } else {
    return false;
  }
  *pOut = std::move(fields);
  return true;
}

}  // namespace identifiers_detail
