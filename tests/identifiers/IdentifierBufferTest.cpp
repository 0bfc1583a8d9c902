// The identifier buffer: its byte layout, growth, Reset, and loading blocks from outside.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "identifiers/IdentifierList.h"
#include "tests/identifiers/IdentifierTestSupport.h"

using pvtest::BlockOf;
using pvtest::FormOf;
using pvtest::ShortForms;

namespace {

using Bytes = std::vector<BYTE>;

// Writes the low byte first by shifting, so the result doesn't depend on the host's byte order:
// 0x10A becomes 0A 01 00 00.
void PutU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// A block of the given records, count as given (or the true one).
Bytes Block(const std::vector<Bytes>& records, int64_t nCount = -1) {
  Bytes out;
  PutU32(out, 0xAFFFFFFFu);
  // The count is 64 bits wide so that only a truly negative argument means "use the true count". A
  // test passing 0xFFFFFFFF arrives here as 4294967295 and is written as FF FF FF FF, which is -1
  // when read as a signed 32-bit count.
  PutU32(out, static_cast<uint32_t>(nCount < 0 ? static_cast<int64_t>(records.size()) : nCount));
  for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

// The size is written as given and never checked against the head, so a test can build a record
// whose size field lies. The fixed part is 4 + 1 + 4 + 1 = 10 bytes, which puts the head at offset
// 10 of the record.
Bytes Record(uint32_t nSize, BYTE nKind, int32_t a, BYTE b, const Bytes& head) {
  Bytes out;
  PutU32(out, nSize);
  out.push_back(nKind);
  PutU32(out, static_cast<uint32_t>(a));
  out.push_back(b);
  out.insert(out.end(), head.begin(), head.end());
  return out;
}

// A number record is 14 bytes: the 10 fixed ones and a 4-byte number.
Bytes NumberRecord(int32_t nNumber, BYTE nKind = IdNumber, int32_t a = 0, BYTE b = 0) {
  Bytes head;
  PutU32(head, static_cast<uint32_t>(nNumber));
  return Record(14, nKind, a, b, head);
}

// Appends a two-byte zero after the text and counts it in the size: "hello" gives 10 + 2 * 5 + 2 =
// 22. Nothing is cut here, so a caller that wants a valid record must stay within 127 characters.
Bytes TextRecord(std::u16string_view text, BYTE nKind = IdText) {
  Bytes head;
  for (char16_t c : text) {
    head.push_back(static_cast<BYTE>(c));
    head.push_back(static_cast<BYTE>(c >> 8));
  }
  head.push_back(0);
  head.push_back(0);
  return Record(static_cast<uint32_t>(10 + head.size()), nKind, 0, 0, head);
}

// The same GUID as kGuid in its byte form. The first three groups are stored low byte first, so
// D3CFF443 appears as 43 F4 CF D3, while the last eight bytes keep their printed order.
const Bytes kGuidHead = {0x43, 0xF4, 0xCF, 0xD3, 0x86, 0x4D, 0x6B, 0x4C,
                         0xB9, 0x37, 0xE3, 0x0E, 0xDD, 0xAB, 0xCD, 0x81};
constexpr GUID kGuid = GuidLiteral("{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}");

int32_t Load(CIdentifierList& list, const Bytes& block) {
  return list.LoadBuffer(block.data(), static_cast<int32_t>(block.size()));
}

TEST(IdentifierBuffer, RecordsAreWrittenPackedAndLittleEndian) {
  CIdentifierList list;
  ASSERT_TRUE(list.AddItem(0x01020304, IdNumberLarge, -2, 0x7F));
  ASSERT_TRUE(list.AddItem(kGuid, IdGuid, 0, 0));
  ASSERT_TRUE(list.AddItem(u"ab", IdText, 1, 2));
  // The number and text records are spelled out byte by byte, so the layout is checked without
  // relying on the helpers alone. -2 appears as FE FF FF FF, and the text record's 16 is 10 + 2 *
  // 2 + 2.
  const Bytes expected = Block({
      {14, 0, 0, 0, 2, 0xFE, 0xFF, 0xFF, 0xFF, 0x7F, 4, 3, 2, 1},
      Record(26, IdGuid, 0, 0, kGuidHead),
      {16, 0, 0, 0, 10, 1, 0, 0, 0, 2, 'a', 0, 'b', 0, 0, 0},
  });
  EXPECT_EQ(BlockOf(list), expected);
  // The short form is head, a and kind; b is left out, so 0x7F and 2 show up only in the byte
  // comparison above.
  EXPECT_EQ(ShortForms(list),
            (std::vector<std::string>{"16909060.-2.2", "{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.0.4",
                                      "ab.1.10"}));
}

TEST(IdentifierBuffer, LongTextRecordIsCutTo256BytesEndingInZero) {
  CIdentifierList list;
  ASSERT_TRUE(list.AddItem(std::u16string(200, u'z'), IdNumericText, 0, 0));
  ASSERT_TRUE(list.AddItem(std::u16string(126, u'z'), IdNumericText, 0, 0));
  const Bytes block = BlockOf(list);
  // The 8-byte header is followed by 10 + 256 bytes for the cut text and 10 + 254 for the one that
  // fits. Uncut, the 200 characters would need 402 bytes with their terminator; 256 bytes leave
  // room for 127 characters and the zero.
  ASSERT_EQ(block.size(), 8u + 266u + 264u);
  EXPECT_EQ(block[8], 10);  // 266 = 0x10A
  EXPECT_EQ(block[9], 1);
  EXPECT_EQ(block[8 + 264], 0);
  EXPECT_EQ(block[8 + 265], 0);
  EXPECT_EQ(block[8 + 263], 0);  // the 127th character
  EXPECT_EQ(block[8 + 262], 'z');
  EXPECT_EQ(block[8 + 266], 8);  // 264 = 0x108: 2 * 126 + 2 below 256, so not cut
}

// Each loop goes through a different AddItem overload, since the type of the head decides which
// kinds are acceptable. A refused item must leave both the count and the buffer untouched.
TEST(IdentifierBuffer, AddItemRefusesKindsThatDoNotMatchTheHead) {
  CIdentifierList list;
  for (BYTE nKind : {0, 3, 4, 8, 9, 10, 11, 255}) EXPECT_FALSE(list.AddItem(5, nKind, 0, 0));
  for (BYTE nKind : {0, 1, 3, 5, 10}) EXPECT_FALSE(list.AddItem(kGuid, nKind, 0, 0));
  for (BYTE nKind : {0, 1, 2, 4, 6, 8}) EXPECT_FALSE(list.AddItem(u"x", nKind, 0, 0));
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(BlockOf(list), Bytes{});  // nothing was ever allocated
}

// The header and 72 records take 8 + 72 * 14 = 1016 bytes, which fit in 1024. The 73rd would need
// 1030, so it forces one more step of 1024.
TEST(IdentifierBuffer, FirstBlockHolds72NumbersThenGrowsByTheGranularity) {
  CIdentifierList list(1024);
  BYTE* pFirst = nullptr;
  int32_t n = 0;
  for (int i = 0; i < 72; ++i) {
    ASSERT_TRUE(list.AddItem(1000 + i, IdNumber, 0, 0));
    // The address can only be taken after the first add, because an empty new list has no block
    // yet. Comparing it after the 72nd add shows that the block was not moved in between.
    if (i == 0) list.GetBuffer(&pFirst, &n);
    EXPECT_EQ(list.GetCapacity(), 1024u);
  }
  BYTE* pNow = nullptr;
  list.GetBuffer(&pNow, &n);
  EXPECT_EQ(pNow, pFirst);
  EXPECT_EQ(n, 8 + 72 * 14);
  ASSERT_TRUE(list.AddItem(2000, IdNumber, 0, 0));
  EXPECT_EQ(list.GetCapacity(), 2048u);
  EXPECT_EQ(list.GetCount(), 73);
  EXPECT_EQ(FormOf(list, 0, false), "1000.0.1");
  EXPECT_EQ(FormOf(list, 72, false), "2000.0.1");
}

// Granularities from 1 to 1023999 are stored as given, and the tested values outside that range
// are stored as 0. A stored 0 still has to grow, and then does so in multiples of 1024.
TEST(IdentifierBuffer, UnusableGranularitiesStillGrow) {
  struct Case {
    int32_t nGiven, nStored;
  };
  for (const Case& c :
       std::vector<Case>{{0, 0}, {-1, 0}, {1024000, 0}, {1, 1}, {3, 3}, {1023999, 1023999}}) {
    SCOPED_TRACE(c.nGiven);
    CIdentifierList list(c.nGiven);
    EXPECT_EQ(list.GetGranularity(), c.nStored);
    // Each record takes 10 + 2 * 9 + 2 = 30 bytes, so with a granularity of 1 or 3 a single step
    // can't hold even one of them. Growth has to cover the needed size, not just add one step.
    for (int i = 1; i <= 100; ++i) ASSERT_TRUE(list.AddItem(u"some text", IdText, i, 0));
    EXPECT_EQ(list.GetCount(), 100);
    EXPECT_GE(list.GetCapacity(), BlockOf(list).size());
    EXPECT_EQ(FormOf(list, 99, false), "some text.100.10");
    if (c.nStored == 0) {
      EXPECT_EQ(list.GetCapacity() % 1024, 0u);
    }
  }
}

TEST(IdentifierBuffer, ResetKeepsTheBlockWithAnEmptyHeader) {
  CIdentifierList list;
  list.AddItem(88, IdNumber, 0, 0);
  BYTE* pBefore = nullptr;
  int32_t n = 0;
  list.GetBuffer(&pBefore, &n);
  list.Reset();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetItem(0), nullptr);
  BYTE* pAfter = nullptr;
  list.GetBuffer(&pAfter, &n);
  EXPECT_EQ(pAfter, pBefore);
  // What remains is the 8-byte header with a count of zero, not an empty buffer.
  EXPECT_EQ(BlockOf(list), Block({}));
  EXPECT_EQ(list.GetCapacity(), 1024u);
  // The kept block is written over from its start.
  list.AddItem(89, IdNumber, 0, 0);
  EXPECT_EQ(BlockOf(list), Block({NumberRecord(89)}));

  // Reset doesn't allocate: a list that never held a block still has none afterwards.
  CIdentifierList never;
  never.Reset();
  EXPECT_EQ(BlockOf(never), Bytes{});
  // Starts as a non-null pointer so that the check below proves GetBuffer overwrites it with null,
  // and doesn't merely leave it alone.
  BYTE* p = reinterpret_cast<BYTE*>(&n);
  EXPECT_TRUE(never.GetBuffer(&p, &n));
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(never.GetBuffer(nullptr, &n));
  EXPECT_FALSE(never.GetBuffer(&p, nullptr));
}

TEST(IdentifierBuffer, RecordLookupOutsideTheList) {
  CIdentifierList list;
  list.AddItem(88, IdNumber, 0, 0);
  // With one record, index 1 is the first one past the end, and the largest int32_t would expose
  // an overflow in any index arithmetic.
  for (int32_t i : {-1, 1, 0x7FFFFFFF}) {
    EXPECT_EQ(list.GetItem(i), nullptr);
    // 0 is not a valid kind for a record, so it can stand for "no such record".
    EXPECT_EQ(list.GetItemKind(i), 0);
    IdentifierFields fields;
    EXPECT_FALSE(list.GetItemFields(i, &fields));
  }
  EXPECT_FALSE(list.GetItemFields(0, nullptr));
  EXPECT_EQ(CIdentifierList::FormatItem(nullptr, false), nullptr);
}

TEST(IdentifierBuffer, The22ByteBlockLoadsAndComesBackUnchanged) {
  const Bytes block = Block({NumberRecord(12345)});
  ASSERT_EQ(block.size(), 22u);
  CIdentifierList list;
  EXPECT_EQ(Load(list, block), 1);
  EXPECT_EQ(FormOf(list, 0, true), "12345.0.1.0");
  EXPECT_EQ(BlockOf(list), block);
}

TEST(IdentifierBuffer, ValidBlocksLoadByteForByte) {
  const std::vector<Bytes> blocks = {
      Block({NumberRecord(1, IdNumberSmall, -7, 255), Record(26, IdGuid, 3, 1, kGuidHead),
             TextRecord(u"hello"), TextRecord(u"", IdNumericText)}),
      Block({TextRecord(std::u16string(127, u'q'))}),  // the largest text record, 266 bytes
      Block(std::vector<Bytes>(200, NumberRecord(-1, IdNumberHigh))),  // bigger than one step
  };
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(i);
    CIdentifierList list(0);
    // Reads only the low two bytes of the count field at offset 4, which is enough as the largest
    // block here has 200 records.
    const int32_t nRecords = static_cast<int32_t>(blocks[i][4] | blocks[i][5] << 8);
    EXPECT_EQ(Load(list, blocks[i]), nRecords);
    EXPECT_EQ(BlockOf(list), blocks[i]);
    // Records added after a load go at the end of the loaded ones.
    ASSERT_TRUE(list.AddItem(5, IdNumberSmall, 0, 0));
    EXPECT_EQ(list.GetCount(), nRecords + 1);
    EXPECT_EQ(FormOf(list, nRecords, false), "5.0.5");
  }
}

TEST(IdentifierBuffer, LoadedBlockIsACopy) {
  Bytes block = Block({NumberRecord(12345)});
  CIdentifierList list;
  Load(list, block);
  // Offset 8 + 10 is the low byte of the number. 12345 is 0x3039, so a list still reading the
  // caller's bytes would now show 0x3099, or 12441.
  block[10 + 8] = 0x99;
  EXPECT_EQ(FormOf(list, 0, false), "12345.0.1");
}

TEST(IdentifierBuffer, ListCopiedThroughItsBlockIsTheSame) {
  CIdentifierList source;
  source.AddItem(88, IdNumber, 0, 0);
  source.AddItem(kGuid, IdGuid, 0, 4);
  source.AddItem(u"x y z", IdText, -1, 0);
  BYTE* p = nullptr;
  int32_t n = 0;
  source.GetBuffer(&p, &n);
  CIdentifierList copy;
  // p points into the source's own block, so the source must stay alive and unchanged until this
  // call has copied the bytes.
  EXPECT_EQ(copy.LoadBuffer(p, n), 3);
  EXPECT_EQ(ShortForms(copy), ShortForms(source));
  // The short forms don't show b, so only this comparison covers the 4 stored with the GUID.
  EXPECT_EQ(BlockOf(copy), BlockOf(source));
}

struct BadBlock {
  const char* szWhy;
  Bytes block;
};

TEST(IdentifierBuffer, MalformedBlocksLeaveTheListEmpty) {
  Bytes badMagic = Block({NumberRecord(5)});
  badMagic[0] = 0xFE;
  Bytes unterminated = Block({TextRecord(u"abc")});
  // Overwrites the high byte of the terminator; the next case overwrites the low one. Both bytes
  // must be zero for the text to count as ended.
  unterminated.back() = 'x';
  Bytes halfTerminated = Block({TextRecord(u"abc")});
  halfTerminated[halfTerminated.size() - 2] = 'x';
  Bytes truncated = Block({NumberRecord(5)});
  // Two bytes are missing from the 22: the record claims 14 but only 12 follow the header.
  truncated.resize(20);
  Bytes trailing = Block({NumberRecord(5)});
  trailing.push_back(0);

  // In the wrong-size cases for numbers, GUIDs and texts, the size field agrees with the bytes
  // present, so only the rule for that kind can refuse the block. The text payload of 258 is all
  // zeros and thus terminated, leaving its length over 256 as the sole fault.
  const std::vector<BadBlock> cases = {
      {"header only", Block({})},
      {"bad magic", badMagic},
      {"count above the records", Block({NumberRecord(5)}, 2)},
      {"count below the records", Block({NumberRecord(5), NumberRecord(6)}, 1)},
      {"count zero with a record", Block({NumberRecord(5)}, 0)},
      {"negative count", Block({NumberRecord(5)}, 0xFFFFFFFF)},
      {"huge count", Block({NumberRecord(5)}, 0x7FFFFFFF)},
      {"number record of 13", Block({Record(13, IdNumber, 0, 0, {5, 0, 0})})},
      {"number record of 26", Block({Record(26, IdNumber, 0, 0, kGuidHead)})},
      {"guid record of 14", Block({Record(14, IdGuid, 0, 0, {1, 2, 3, 4})})},
      {"text of odd size", Block({Record(13, IdText, 0, 0, {'a', 0, 0})})},
      {"text without payload", Block({Record(10, IdText, 0, 0, {})})},
      {"text payload of 258", Block({Record(268, IdText, 0, 0, Bytes(258, 0))})},
      {"text not terminated", unterminated},
      {"text half terminated", halfTerminated},
      {"record past the end", truncated},
      {"size field past the end", Block({Record(0xFFFFFFFF, IdText, 0, 0, {0, 0})})},
      {"size field zero", Block({Record(0, IdNumber, 0, 0, {5, 0, 0, 0})})},
      {"invalid kind 0", Block({Record(14, 0, 0, 0, {5, 0, 0, 0})})},
      {"invalid kind 8", Block({Record(14, 8, 0, 0, {5, 0, 0, 0})})},
      {"invalid kind 255", Block({Record(14, 255, 0, 0, {5, 0, 0, 0})})},
      {"bytes after the records", trailing},
      {"second record bad", Block({NumberRecord(5), Record(12, IdNumber, 0, 0, {0, 0})})},
  };
  for (const BadBlock& c : cases) {
    SCOPED_TRACE(c.szWhy);
    CIdentifierList list;
    ASSERT_EQ(Load(list, Block({NumberRecord(77)})), 1);  // content the bad load must clear
    EXPECT_EQ(Load(list, c.block), 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetItem(0), nullptr);
    // The list already had a block from the first load, so a failed load leaves that block with an
    // empty header, as Reset does.
    EXPECT_EQ(BlockOf(list), Block({}));
  }
}

TEST(IdentifierBuffer, LengthsThatCannotHoldABlock) {
  const Bytes block = Block({NumberRecord(5)});
  CIdentifierList list;
  EXPECT_EQ(list.LoadBuffer(nullptr, 22), 0);
  EXPECT_EQ(list.LoadBuffer(block.data(), 0), 0);
  EXPECT_EQ(list.LoadBuffer(block.data(), -22), 0);
  // A length of 8 covers the header alone, although its count says that one record follows.
  EXPECT_EQ(list.LoadBuffer(block.data(), 8), 0);
  EXPECT_EQ(list.LoadBuffer(block.data(), 21), 0);  // the length cuts the record
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(BlockOf(list), Bytes{});  // a list that never held a block still has none
}

TEST(IdentifierBuffer, MovedListTakesTheBlock) {
  CIdentifierList source;
  source.AddItem(88, IdNumber, 0, 0);
  CIdentifierList target(std::move(source));
  EXPECT_EQ(target.GetCount(), 1);
  EXPECT_EQ(FormOf(target, 0, false), "88.0.1");
  EXPECT_EQ(BlockOf(source), Bytes{});  // NOLINT(bugprone-use-after-move): moved-from is empty
  EXPECT_EQ(source.GetCount(), 0);
  // The moved-from list stays usable: it has no block, so this add has to allocate a new one,
  // separate from the block the target took over.
  source.AddItem(89, IdNumber, 0, 0);
  EXPECT_EQ(FormOf(source, 0, false), "89.0.1");
}

}  // namespace
