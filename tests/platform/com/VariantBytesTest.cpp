#include "platform/com/VariantBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/VariantHolder.h"
#include "tests/platform/com/CountingUnknown.h"

namespace {

using pvtest::CCountingUnknown;

std::string AllByteValues() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

std::string Text(std::span<const BYTE> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(VariantBytes, BytesMakeAVectorFromZeroAndComeBackAsTheyWere) {
  const struct {
    const char* szWhat;
    std::string bytes;
  } cases[] = {
      {"none", ""},
      {"one zero byte", std::string(1, '\0')},
      {"every byte value", AllByteValues()},
      {"RTF with zeros", std::string("{\\rtf1\0x}\0", 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szWhat);
    CVariantHolder value;
    ASSERT_EQ(VariantFromBytes(c.bytes.data(), c.bytes.size(), &value.v), S_OK);
    ASSERT_EQ(value.v.vt, VT_ARRAY | VT_UI1);
    ASSERT_EQ(SafeArrayGetDim(value.v.parray), 1u);
    LONG nLower = -1, nUpper = -2;
    ASSERT_EQ(SafeArrayGetLBound(value.v.parray, 1, &nLower), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(value.v.parray, 1, &nUpper), S_OK);
    EXPECT_EQ(nLower, 0);
    EXPECT_EQ(nUpper, static_cast<LONG>(c.bytes.size()) - 1);
    VARTYPE vt = VT_EMPTY;
    ASSERT_EQ(SafeArrayGetVartype(value.v.parray, &vt), S_OK);
    EXPECT_EQ(vt, VT_UI1);

    std::span<const BYTE> view;
    ASSERT_TRUE(VariantBytesView(value.v, &view));
    EXPECT_EQ(Text(view), c.bytes);

    // A copy of the value is a copy of the bytes, not of the view.
    CVariantHolder copy;
    ASSERT_EQ(VariantCopy(&copy.v, &value.v), S_OK);
    VariantClear(&value.v);
    ASSERT_TRUE(VariantBytesView(copy.v, &view));
    EXPECT_EQ(Text(view), c.bytes);
  }
}

// Each value the readers are handed that is not a byte vector is refused, not read as one.
TEST(VariantBytes, OnlyOneDimensionalArraysOfBytesAreBytes) {
  struct Case {
    const char* szWhat;
    VARIANT value;
    bool bBytes;
    std::string bytes;
  };
  const SAFEARRAYBOUND square[] = {{2, 0}, {2, 0}};
  auto array = [](SAFEARRAY* psa, VARTYPE vt = VT_ARRAY | VT_UI1) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    v.parray = psa;
    return v;
  };
  auto shifted = [] {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 7, 3);
    std::memcpy(psa->pvData, "abc", 3);
    return psa;
  };
  VARIANT scalar;
  VariantInit(&scalar);
  scalar.vt = VT_UI1;
  scalar.bVal = 'x';
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocStringUtf8("abc");
  SAFEARRAY* pReferenced = SafeArrayCreateVector(VT_UI1, 0, 2);
  VARIANT byRef;
  VariantInit(&byRef);
  byRef.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
  byRef.pparray = &pReferenced;

  Case cases[] = {
      {"a lower bound other than 0", array(shifted()), true, "abc"},
      {"empty", VARIANT{}, false, ""},
      {"one byte, no array", scalar, false, ""},
      {"text", text, false, ""},
      {"no array in it", array(nullptr), false, ""},
      {"two dimensions", array(SafeArrayCreate(VT_UI1, 2, square)), false, ""},
      {"four-byte elements under a byte type", array(SafeArrayCreateVector(VT_I4, 0, 2)), false,
       ""},
      {"an array of another type", array(SafeArrayCreateVector(VT_I2, 0, 2), VT_ARRAY | VT_I2),
       false, ""},
      {"by reference", byRef, false, ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.szWhat);
    std::span<const BYTE> view = std::span<const BYTE>(reinterpret_cast<const BYTE*>("x"), 1);
    EXPECT_EQ(VariantBytesView(c.value, &view), c.bBytes);
    EXPECT_EQ(Text(view), c.bytes);
    if (c.value.vt & VT_BYREF) continue;  // not owned
    if (c.value.vt & VT_ARRAY) {
      SafeArrayDestroy(c.value.parray);  // VariantClear would refuse the mislabelled array
      continue;
    }
    VariantClear(&c.value);
  }
  SafeArrayDestroy(pReferenced);
}

TEST(VariantBytes, MakingAValueFillsItsOutVariantWithoutFreeingWhatItHeld) {
  CCountingUnknown unrelated;  // stands for what an uninitialised variant happens to point at
  const struct {
    const char* szWhat;
    const void* pData;
    std::size_t cb;
    HRESULT hr;
  } cases[] = {
      {"bytes", "ab", 2, S_OK},
      {"no data of some length", nullptr, 2, E_INVALIDARG},
      {"more than a bound counts", "ab", std::size_t{1} << 31, E_INVALIDARG},
      {"no data, no length", nullptr, 0, S_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szWhat);
    VARIANT v;
    v.vt = VT_UNKNOWN;
    v.punkVal = &unrelated;
    EXPECT_EQ(VariantFromBytes(c.pData, c.cb, &v), c.hr);
    EXPECT_EQ(unrelated.Extra(), 0u);
    EXPECT_EQ(v.vt, SUCCEEDED(c.hr) ? VT_ARRAY | VT_UI1 : VT_EMPTY);
    VariantClear(&v);
  }
  EXPECT_EQ(VariantFromBytes("ab", 2, nullptr), E_POINTER);
}

}  // namespace
