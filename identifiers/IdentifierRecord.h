// Reading and checking the packed records of an identifier buffer. The block comes from the host
// as raw bytes, so every field is read little-endian and unaligned, and nothing is believed
// before it has been checked against the block's length.
#pragma once

#include "identifiers/IdentifierList.h"

#include <cstddef>
#include <cstdint>

namespace identifiers_detail {

inline uint32_t ReadU32(const BYTE* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline uint64_t ReadU64(const BYTE* p) {
  return uint64_t{ReadU32(p)} | uint64_t{ReadU32(p + 4)} << 32;
}
inline uint16_t ReadU16(const BYTE* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline void WriteU32(BYTE* p, uint32_t v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v >> 16);
  p[3] = static_cast<BYTE>(v >> 24);
}
inline void WriteU16(BYTE* p, uint16_t v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

// True when the block is a whole identifier buffer: magic, a non-negative count equal to the
// records that fill the block exactly, each record of a valid kind, of the size its kind
// requires, and texts ending in a zero character.
bool IsValidIdentifierBlock(const BYTE* pBytes, std::size_t nLength);

// Decodes one record already known to be well formed (from a checked block or from AddItem).
bool DecodeRecord(const BYTE* pRecord, IdentifierFields* pOut);

// The characters of a text record's payload up to its first zero.
std::u16string RecordText(const BYTE* pRecord);

void WriteGuid(BYTE* p, const GUID& guid);
GUID ReadGuid(const BYTE* p);

}  // namespace identifiers_detail
