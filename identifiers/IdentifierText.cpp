#include "identifiers/IdentifierText_p.h"

#include <array>
#include <charconv>

namespace identifiers_detail {
namespace {

bool IsSpace(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}
bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// One "%d" conversion at pos: white space, a sign, at least one digit. Advances pos past what
// it read; false (pos unchanged) when there is no number there.
bool ReadNumberAt(std::u16string_view text, std::size_t& pos, uint32_t* pValue) {
  std::size_t i = pos;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool bNegative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    bNegative = text[i] == u'-';
    ++i;
  }
  if (i >= text.size() || !IsDigit(text[i])) return false;
  uint32_t nValue = 0;
  // Unsigned arithmetic wraps, so an overlong number is no error: 4294967297 comes out as 1.
  for (; i < text.size() && IsDigit(text[i]); ++i)
    nValue = nValue * 10u + static_cast<uint32_t>(text[i] - u'0');
  *pValue = bNegative ? 0u - nValue : nValue;
  pos = i;
  return true;
}

void AppendAscii(std::u16string& out, std::string_view ascii) {
  for (char c : ascii) out.push_back(static_cast<char16_t>(c));
}

}  // namespace

void AppendDecimal(std::u16string& out, int64_t nValue) {
  // The longest int64_t value takes 20 characters with its sign, so to_chars cannot run out of
  // room and its error code needs no check.
  std::array<char, 24> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), nValue);
  AppendAscii(
      out, std::string_view(digits.data(), static_cast<std::size_t>(result.ptr - digits.data())));
}

uint32_t LeadingNumber(std::u16string_view text) {
  std::size_t pos = 0;
  uint32_t nValue = 0;
  return ReadNumberAt(text, pos, &nValue) ? nValue : 0;
}

BYTE ClassifyHead(std::u16string_view head) {
  GUID guid;
  if (GuidFromString(head, &guid)) return IdGuid;
  const uint32_t nNumber = LeadingNumber(head);
  // A head of 10001 is above 10000 and gets IdNumberLarge. The 11 characters 12345678901 skip
  // these ranges and get IdNumericText, as their wrapped value is 3755744309 and not 0.
  if (head.size() <= 10) {
    if (nNumber < 1000) return IdNumberSmall;
    if (nNumber <= 10000) return IdNumber;
    if (nNumber <= 1000000000u) return IdNumberLarge;
    if (nNumber <= 1100000000u) return IdNumberBillion;
    return IdNumberHigh;
  }
  return nNumber != 0 ? IdNumericText : IdText;
}

bool SplitIdentifierText(std::u16string_view text, BYTE nRequestedKind, int32_t a0, BYTE b0,
                         IdentifierTextParts* pOut) {
  // The text is read as the zero-terminated text it stands for.
  if (const std::size_t nZero = text.find(u'\0'); nZero != std::u16string_view::npos)
    text = text.substr(0, nZero);

  std::size_t nHead = 0;
  while (nHead < text.size() && nHead < kIdTextMaxLength && text[nHead] != u'.') ++nHead;
  // A head cut at the limit ends before a pair that would straddle it, not after its first half.
  if (nHead == kIdTextMaxLength && nHead < text.size() && IsHighSurrogate(text[nHead - 1]) &&
      IsLowSurrogate(text[nHead]))
    --nHead;
  if (nHead == 0) return false;

  IdentifierTextParts parts;
  parts.head = text.substr(0, nHead);
  parts.nKind = nRequestedKind;
  parts.a = a0;
  parts.b = b0;

  // ".a.kind.b": each part replaces its default until one does not match.
  const std::u16string_view rest = text.substr(nHead);
  std::size_t pos = 0;
  uint32_t nValue = 0;
  for (int nPart = 0; nPart < 3; ++nPart) {
    if (pos >= rest.size() || rest[pos] != u'.') break;
    std::size_t next = pos + 1;
    // Reading through next leaves pos alone when a part fails; that part and those after it keep
    // their defaults. From 10001.5.x only a changes, to 5, while the kind and b stay as passed in.
    if (!ReadNumberAt(rest, next, &nValue)) break;
    pos = next;
    if (nPart == 0) parts.a = static_cast<int32_t>(nValue);
    // Kept modulo 256, so 257 is stored as kind 1.
    if (nPart == 1) parts.nKind = static_cast<BYTE>(nValue);
    if (nPart == 2) parts.b = static_cast<BYTE>(nValue);
  }

  // A lone trailing dot counts as no suffix, so the head 500 becomes IdNumberSmall with or without
  // it. A longer rest, even an unreadable one, prevents the classification.
  if (nRequestedKind == IdNumber && rest.size() <= 1) parts.nKind = ClassifyHead(parts.head);
  *pOut = parts;
  return true;
}

std::u16string FormatIdentifier(const IdentifierFields& fields, bool bLong) {
  std::u16string out;
  if (IsNumberIdKind(fields.nKind)) {
    AppendDecimal(out, fields.nNumber);
  } else if (IsTextIdKind(fields.nKind)) {
    out = fields.szText;
  } else if (fields.nKind == IdGuid) {
    out = GuidToWideString(fields.guid);
  } else {
    return out;
  }
  out.push_back(u'.');
  AppendDecimal(out, fields.a);
  out.push_back(u'.');
  AppendDecimal(out, static_cast<unsigned>(fields.nKind));
  if (bLong) {
    out.push_back(u'.');
    AppendDecimal(out, static_cast<unsigned>(fields.b));
  }
  return out;
}

}  // namespace identifiers_detail
