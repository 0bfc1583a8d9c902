// The text forms of identifiers: reading head.a.kind[.b] texts, classifying a bare head by its
// form, and writing the short and long forms back.
#pragma once

#include "identifiers/IdentifierList.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace identifiers_detail {

// The two halves of a UTF-16 surrogate pair; a cut between them would store half a character.
constexpr bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// A decimal number after optional white space and an optional sign, accumulated modulo 2^32
// (a minus sign negates modulo 2^32); 0 when no digit follows.
uint32_t LeadingNumber(std::u16string_view text);

// Appends the decimal digits of nValue (with a minus sign when negative).
void AppendDecimal(std::u16string& out, int64_t nValue);

// The kind a bare head gets when the automatic kind is asked for.
BYTE ClassifyHead(std::u16string_view head);

// What one identifier text says, before the head is turned into a record.
struct IdentifierTextParts {
  std::u16string_view head;
  BYTE nKind = 0;
  int32_t a = 0;
  BYTE b = 0;
};

// Splits text (which ends at its first zero character) into the head (up to the first '.', at
// most 127 characters) and the qualifiers of the ".a.kind.b" suffix, each part missing keeping
// its default. With the automatic kind and no suffix, the kind comes from the head's form.
// False for an empty head.
bool SplitIdentifierText(std::u16string_view text, BYTE nRequestedKind, int32_t a0, BYTE b0,
                         IdentifierTextParts* pOut);

// head.a.kind, or head.a.kind.b in the long form; empty for an invalid kind.
std::u16string FormatIdentifier(const IdentifierFields& fields, bool bLong);

}  // namespace identifiers_detail
