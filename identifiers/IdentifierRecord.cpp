#include "identifiers/IdentifierRecord.h"

#include <array>

namespace identifiers_detail {

namespace {

// The record size each kind byte requires: 0 for invalid kinds, 1 for the text kinds (whose
// size varies).
constexpr BYTE kTextSizeMark = 1;
constexpr std::array<BYTE, 256> kSizeByKind = [] {
  std::array<BYTE, 256> table{};
  for (int n = 0; n < 256; ++n) {
    const BYTE nKind = static_cast<BYTE>(n);
    if (IsNumberIdKind(nKind)) table[n] = kIdNumberRecordSize;
    if (nKind == IdGuid) table[n] = kIdGuidRecordSize;
    if (IsTextIdKind(nKind)) table[n] = kTextSizeMark;
  }
  return table;
}();

// Non-zero for every kind byte that is not a number kind.
constexpr std::array<BYTE, 256> kNotNumberKind = [] {
  std::array<BYTE, 256> table{};
  for (int n = 0; n < 256; ++n) table[n] = IsNumberIdKind(static_cast<BYTE>(n)) ? 0 : 1;
  return table;
}();

// A run of number records back to back at p. They are checked together, with no branch per
// record: the common block is a run of user numbers, and checking one record at a time would
// wait on each size field before it could find the next record.
constexpr std::size_t kRunRecords = 8;
bool IsRunOfNumberRecords(const BYTE* p) {
  uint32_t nBad = 0;
  for (std::size_t i = 0; i < kRunRecords; ++i) {
    const BYTE* pRecord = p + i * kIdNumberRecordSize;
    nBad |= (ReadU32(pRecord) ^ kIdNumberRecordSize) | kNotNumberKind[pRecord[kIdOffsetKind]];
  }
  return nBad == 0;
}

// The size of the well-formed record at p with nLeft bytes of block from p on, or 0.
std::size_t CheckedRecordSize(const BYTE* p, std::size_t nLeft) {
  if (nLeft < kIdRecordFixedSize + 2) return 0;
  const uint32_t nSize = ReadU32(p);
  if (nSize > nLeft) return 0;
  const BYTE nRequired = kSizeByKind[p[kIdOffsetKind]];
  if (nRequired == nSize) return nSize;
  if (nRequired != kTextSizeMark) return 0;
  // A terminated UTF-16 text of 0 to 127 characters: an even payload of 2 to 256 bytes.
  if (nSize < kIdRecordFixedSize + 2 || nSize > kIdRecordFixedSize + kIdTextMaxPayload ||
      (nSize - kIdRecordFixedSize) % 2 != 0)
    return 0;
  if (p[nSize - 1] != 0 || p[nSize - 2] != 0) return 0;
  return nSize;
}

}  // namespace

bool IsValidIdentifierBlock(const BYTE* pBytes, std::size_t nLength) {
  if (!pBytes || nLength <= kIdHeaderSize) return false;
  if (ReadU32(pBytes) != kIdBufferMagic) return false;
  const int32_t nCount = static_cast<int32_t>(ReadU32(pBytes + 4));
  if (nCount < 0) return false;
  // Every record takes at least 12 bytes, so a count the block cannot hold fails before the walk.
  if (static_cast<std::size_t>(nCount) > (nLength - kIdHeaderSize) / (kIdRecordFixedSize + 2))
    return false;

  constexpr std::size_t kRun = kRunRecords * kIdNumberRecordSize;
  std::size_t nOffset = kIdHeaderSize;
  int32_t nLeft = nCount;
  while (nLeft > 0) {
    if (nLeft >= static_cast<int32_t>(kRunRecords) && nLength - nOffset >= kRun &&
        IsRunOfNumberRecords(pBytes + nOffset)) {
      nOffset += kRun;
      nLeft -= static_cast<int32_t>(kRunRecords);
      continue;
    }
    const std::size_t nSize = CheckedRecordSize(pBytes + nOffset, nLength - nOffset);
    if (nSize == 0) return false;
    nOffset += nSize;
    --nLeft;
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
