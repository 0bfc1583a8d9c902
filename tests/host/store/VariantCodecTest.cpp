// The byte form of stored values: what it cannot hold is refused on the way in, and bytes that
// are not a value (a damaged row) are refused on the way out, never read past or trusted for a
// size.
#include "host/store/VariantCodec.h"
#include "platform/com/SafeArray.h"
#include "tests/host/store/StoreTestSupport.h"

namespace pvtest {
namespace {

std::string Encoded(const VARIANT& v) {
  std::string bytes;
  EXPECT_EQ(EncodeVariant(v, &bytes), S_OK);
  return bytes;
}

TEST(VariantCodecTest, EveryCutOfAFormIsRefused) {
  CVariantHolder text, files, body;
  text.v = Text("a text");
  files.v = TextArray({"one", "", "three"});
  body.v = Bytes(std::string("\x01\x00\x02", 3));
  CVariantHolder nested;
  nested.v.vt = VT_ARRAY | VT_VARIANT;
  nested.v.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  static_cast<VARIANT*>(nested.v.parray->pvData)[0] = Text("x");
  static_cast<VARIANT*>(nested.v.parray->pvData)[1] = Int(5);
  for (const VARIANT* pValue : {&text.v, &files.v, &body.v, &nested.v}) {
    const std::string bytes = Encoded(*pValue);
    CVariantHolder back;
    ASSERT_EQ(DecodeVariant(bytes, &back.v), S_OK);
    EXPECT_TRUE(SameVariant(*pValue, back.v));
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      EXPECT_EQ(DecodeVariant(std::string_view(bytes.data(), n), &back.v), E_INVALIDARG) << n;
      EXPECT_EQ(back.v.vt, VT_EMPTY);
    }
    EXPECT_EQ(DecodeVariant(bytes + '\0', &back.v), E_INVALIDARG) << "bytes left over";
  }
}

TEST(VariantCodecTest, CountsThatTheBytesCannotHoldAreRefusedBeforeAnyAllocation) {
  // An array of texts that claims 2^32-1 elements, then of 2^32-1 x 2^32-1 bytes.
  const std::string kHugeTexts("\x08\x20\x01\x01\x00\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00", 14);
  const std::string kHugeGrid(
      "\x11\x20\x01\x02\x00\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 21);
  // A text that claims more bytes than follow, and a type the store never writes.
  const std::string kLongText(
      "\x08\x00\x01\x10\x00\x00\x00"
      "ab",
      9);
  const std::string kInterface("\x0D\x00\x00\x00\x00\x00\x00\x00\x00\x00", 10);
  for (const std::string* pBytes : {&kHugeTexts, &kHugeGrid, &kLongText, &kInterface}) {
    CVariantHolder back;
    EXPECT_EQ(DecodeVariant(*pBytes, &back.v), E_INVALIDARG);
  }
}

TEST(VariantCodecTest, WhatCannotBeStoredIsRefusedAndWritesNothing) {
  CVariantHolder unknownArray, deep;
  unknownArray.v.vt = VT_ARRAY | VT_UNKNOWN;
  unknownArray.v.parray = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
  // A type code that lies about its array.
  CVariantHolder lying;
  lying.v.vt = VT_ARRAY | VT_I4;
  lying.v.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
  // Arrays nested deeper than the store keeps.
  deep.v = Int(1);
  for (int i = 0; i <= kMaxVariantDepth; ++i) {
    VARIANT outer;
    VariantInit(&outer);
    outer.vt = VT_ARRAY | VT_VARIANT;
    outer.parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    static_cast<VARIANT*>(outer.parray->pvData)[0] = deep.v;
    deep.v = outer;
  }
  VARIANT unknown;
  VariantInit(&unknown);
  unknown.vt = VT_UNKNOWN;
  for (const VARIANT* pValue : {&unknown, &unknownArray.v, &lying.v, &deep.v}) {
    std::string bytes = "kept";
    EXPECT_EQ(EncodeVariant(*pValue, &bytes), DISP_E_BADVARTYPE);
    EXPECT_EQ(bytes, "kept");
  }
}

}  // namespace
}  // namespace pvtest
