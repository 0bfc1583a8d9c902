// Identifiers name users, discussions and other addressable things: a head (a number, a text or
// a GUID), a kind byte and two qualifiers, a 32-bit `a` and an 8-bit `b`. They travel as VARIANT
// texts in a short form (head.a.kind) or a long form (head.a.kind.b), as arrays of such texts or
// as bare integers. CIdentifierList holds a growable list of them in one packed block, the
// identifier buffer, which the host reads and writes whole.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Variant.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The valid identifier kinds; every other value has no record and no text form.
enum IdentifierKind : BYTE {
  IdNumber = 1,         // 1000..10000, every user identifier and every integer value
  IdNumberLarge = 2,    // 10001..1000000000
  IdNumericText = 3,    // a text of 11 or more characters that starts with a number
  IdGuid = 4,           // a braced GUID
  IdNumberSmall = 5,    // below 1000
  IdNumberHigh = 6,     // above 1100000000 (negative numbers included)
  IdNumberBillion = 7,  // 1000000001..1100000000
  IdText = 10,          // a text of 11 or more characters that does not start with a number
};

constexpr bool IsNumberIdKind(BYTE nKind) {
  return nKind == IdNumber || nKind == IdNumberLarge || nKind == IdNumberSmall ||
         nKind == IdNumberHigh || nKind == IdNumberBillion;
}
constexpr bool IsTextIdKind(BYTE nKind) {
  return nKind == IdNumericText || nKind == IdText;
}

// Layout of the identifier buffer: little-endian, packed. Header: magic, signed count. Record:
// size (this field included), kind, `a` (unaligned), `b`, then the head: a 32-bit number, the
// 16 bytes of a GUID, or a UTF-16LE text with its terminating zero, cut to 256 bytes.
inline constexpr uint32_t kIdBufferMagic = 0xAFFFFFFFu;
inline constexpr std::size_t kIdHeaderSize = 8;
inline constexpr std::size_t kIdRecordFixedSize = 10;
inline constexpr std::size_t kIdOffsetKind = 4;
inline constexpr std::size_t kIdOffsetA = 5;
inline constexpr std::size_t kIdOffsetB = 9;
inline constexpr std::size_t kIdOffsetHead = 10;
inline constexpr std::size_t kIdNumberRecordSize = 14;
inline constexpr std::size_t kIdGuidRecordSize = 26;
inline constexpr std::size_t kIdTextMaxPayload = 256;
inline constexpr std::size_t kIdTextMaxLength = 127;  // characters, without the terminator
inline constexpr int32_t kIdDefaultGranularity = 1024;
inline constexpr int32_t kIdMaxGranularity = 1023999;
inline constexpr int32_t kIdAllElements = 0x7FFFFFFF;

// One record read back into plain fields. Only the head of the record's kind is filled.
struct IdentifierFields {
  BYTE nKind = 0;
  int32_t a = 0;
  BYTE b = 0;
  int32_t nNumber = 0;    // number kinds
  GUID guid = GUID_NULL;  // IdGuid
  std::u16string szText;  // text kinds, up to its terminating zero
};

class CIdentifierList {
 public:
  // A granularity outside 0..1023999 is stored as 0; growth then steps by 1024.
  explicit CIdentifierList(int32_t nGranularity = kIdDefaultGranularity);
  ~CIdentifierList();
  CIdentifierList(const CIdentifierList&) = delete;
  CIdentifierList& operator=(const CIdentifierList&) = delete;
  CIdentifierList(CIdentifierList&& other) noexcept;
  CIdentifierList& operator=(CIdentifierList&& other) noexcept;

  // Forgets all records; an existing block stays allocated and holds just the header.
  void Reset();

  // Appends one record. The head must match the kind: a number for the number kinds, a GUID for
  // IdGuid, a text for the text kinds (cut at its first zero and to 127 characters, never
  // between the halves of a surrogate pair). False, and nothing appended, for another kind or
  // when memory runs out.
  bool AddItem(int32_t nNumber, BYTE nKind, int32_t a, BYTE b);
  bool AddItem(const GUID& guid, BYTE nKind, int32_t a, BYTE b);
  bool AddItem(std::u16string_view szText, BYTE nKind, int32_t a, BYTE b);

  int32_t GetCount() const { return m_nCount; }
  // The granularity as stored by the constructor (0 for a value it did not keep).
  int32_t GetGranularity() const { return m_nGranularity; }
  // Bytes allocated for the block.
  std::size_t GetCapacity() const { return m_nCapacity; }

  // Address of record i inside the block, or null when there is no record i. Valid until the
  // list is next changed.
  const BYTE* GetItem(int32_t i) const;
  // Kind of record i, 0 when there is none.
  BYTE GetItemKind(int32_t i) const;
  // Record i as fields; false when there is none.
  bool GetItemFields(int32_t i, IdentifierFields* pOut) const;

  // The text of a record (as GetItem gives it) in the short form head.a.kind or the long form
  // head.a.kind.b: a new BSTR the caller frees, or null for an invalid kind or a null record.
  static BSTR FormatItem(const BYTE* pRecord, bool bLong);

  // Index -1: every record (nothing for none, one text for one, a text array for several);
  // index 0..count-1: that record's text. False with pOut untouched for another index or a null
  // pOut. pOut is cleared before it is filled.
  bool ToVariant(VARIANT* pOut, bool bLong, int32_t nIndex = -1) const;

  // Reads identifiers out of a value (a text, an integer, an array of them, a reference to one)
  // and appends them. nRequestedKind 1 classifies bare heads by their form; a0 and b0 are the
  // qualifiers for what the value does not say; at most nMaxElements array elements are visited.
  // Returns the count after the additions. A null value adds nothing.
  int32_t AddFromVariant(const VARIANT* pValue, BYTE nRequestedKind = IdNumber, int32_t a0 = 0,
                         BYTE b0 = 0, int32_t nMaxElements = kIdAllElements);

  // Replaces the list by a block in identifier-buffer form. A block that is not one (no magic,
  // 8 bytes or less, a count that disagrees with its records, record sizes that run past its
  // end or disagree with their kinds, unterminated texts) leaves the list empty and gives 0.
  // A block accepted is kept byte for byte. Returns the count.
  int32_t LoadBuffer(const BYTE* pBytes, int32_t nLength);

  // The block's address and used length: null and 0 while the list has never held a block.
  // Valid until the list is next changed. False only when an out-pointer is null.
  bool GetBuffer(BYTE** ppBuffer, int32_t* pnLength) const;

 private:
  // Writes a record's fixed fields at the end of the block, growing it by the granularity, and
  // returns it for its head; null when the block cannot grow.
  BYTE* AppendRecord(std::size_t nRecordSize, BYTE nKind, int32_t a, BYTE b);
  void AddFromText(BSTR szText, BYTE nRequestedKind, int32_t a0, BYTE b0);
  void AddFromArray(const SAFEARRAY* pArray, VARTYPE vtElement, BYTE nRequestedKind, int32_t a0,
                    BYTE b0, int32_t nMaxElements);
  // One value of AddFromVariant; a reference is followed only while bFollowReference is set.
  void AddFromValue(const VARIANT& value, BYTE nRequestedKind, int32_t a0, BYTE b0,
                    int32_t nMaxElements, bool bFollowReference);
  void AddFromElementVariant(const VARIANT& value, BYTE nRequestedKind, int32_t a0, BYTE b0);
  void AddInteger(uint32_t nValue, BYTE nRequestedKind, int32_t a0, BYTE b0);
  void WriteCount();
  std::size_t EffectiveGranularity() const;

  std::unique_ptr<BYTE[]> m_pBuffer;
  std::size_t m_nCapacity = 0;
  std::size_t m_nUsed = 0;
  int32_t m_nCount = 0;
  int32_t m_nGranularity = 0;
};

// A text VARIANT holding the short form "%u.%u.%u" of number, a and the low 8 bits of kind, or
// an empty VARIANT when the text cannot be allocated. The caller clears it.
VARIANT MakeIdVariant(uint32_t nNumber, uint32_t nKind, int32_t a);
// The unsigned decimal number at the start of a text (white space and a sign allowed, kept
// modulo 2^32); 0 for a null text or one that does not start with a number.
uint32_t ParseLeadingNumber(LPCOLESTR szText);
uint32_t ParseLeadingNumber(std::u16string_view szText);
// ParseLeadingNumber of a text VARIANT's text (read within its length); 0 for anything else.
uint32_t VariantLeadingNumber(const VARIANT* pValue);
