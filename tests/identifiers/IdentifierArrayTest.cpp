// Arrays into identifiers, identifiers back into texts and arrays, and the free helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identifiers/IdentifierList.h"
#include "tests/identifiers/IdentifierTestSupport.h"

using pvtest::FormOf;
using pvtest::MakeTextArray;
using pvtest::ShortForms;

namespace {

// Labels the array with the given element type without checking it, so tests can also build values
// whose type disagrees with their array, or that have no array. The value refers to psa itself,
// not to a copy.
VARIANT ArrayValue(SAFEARRAY* psa, VARTYPE vtElement) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | vtElement;
  v.parray = psa;
  return v;
}

// T must be as wide as vt, because the array copies its own element size from each address.
// Indexes start at the lower bound: two values from -3 go to -3 and -2.
template <typename T>
SAFEARRAY* MakeScalarArray(VARTYPE vt, const std::vector<T>& values, LONG lLbound = 0) {
  SAFEARRAY* psa = SafeArrayCreateVector(vt, lLbound, static_cast<ULONG>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const LONG index = lLbound + static_cast<LONG>(i);
    SafeArrayPutElement(psa, &index, &values[i]);
  }
  return psa;
}

// Uses the value up: it is cleared before the forms are read, which also shows that the list keeps
// its own data and no pointers into the array. Callers must not destroy the array again.
std::vector<std::string> Convert(VARIANT& value, BYTE nKind = IdNumber,
                                 int32_t nMax = kIdAllElements) {
  CIdentifierList list;
  list.AddFromVariant(&value, nKind, 0, 0, nMax);
  VariantClear(&value);
  return ShortForms(list);
}

using Forms = std::vector<std::string>;

TEST(IdentifierArray, TextArrayOfTwoGivesTwoIdentifiers) {
  VARIANT v = ArrayValue(MakeTextArray({u"88.0.1", u"{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.0.4"}),
                         VT_BSTR);
  EXPECT_EQ(Convert(v), (Forms{"88.0.1", "{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.0.4"}));
}

TEST(IdentifierArray, IntegerArraysTakeEveryElementZeroIncluded) {
  VARIANT i4 = ArrayValue(MakeScalarArray<int32_t>(VT_I4, {0, 12345, -1}), VT_I4);
  EXPECT_EQ(Convert(i4), (Forms{"0.0.1", "12345.0.1", "-1.0.1"}));
  VARIANT i2 = ArrayValue(MakeScalarArray<int16_t>(VT_I2, {-1, 7}), VT_I2);
  // Sixteen-bit elements are widened without their sign, so -1 becomes 65535, while the 32-bit -1
  // above stays "-1". The last part of the form is the kind passed in.
  EXPECT_EQ(Convert(i2, IdNumberSmall), (Forms{"65535.0.5", "7.0.5"}));
  VARIANT ui4 = ArrayValue(MakeScalarArray<uint32_t>(VT_UI4, {5}), VT_UI4);
  EXPECT_EQ(Convert(ui4, IdText), Forms{});  // integers only for number kinds
}

// The value and its array name different types here. Equal widths are read as the value's type:
// the bits of -1 give "-1" for 32-bit types and "65535" for 16-bit ones. Unequal widths must give
// nothing, as reading two 2-byte elements as 4-byte ones would need 8 bytes where there are 4.
TEST(IdentifierArray, IntegerArraysAreReadByTheValuesTypeWhateverTheirSignedness) {
  struct {
    VARTYPE vtValue;
    VARTYPE vtArray;
    Forms forms;
  } const cases[] = {
      {VT_UI4, VT_I4, {"-1.0.1", "7.0.1"}},
      {VT_I4, VT_UI4, {"-1.0.1", "7.0.1"}},
      {VT_INT, VT_I4, {"-1.0.1", "7.0.1"}},
      {VT_UINT, VT_UI4, {"-1.0.1", "7.0.1"}},
      {VT_I4, VT_UINT, {"-1.0.1", "7.0.1"}},
      {VT_I2, VT_UI2, {"65535.0.1", "7.0.1"}},
      {VT_UI2, VT_I2, {"65535.0.1", "7.0.1"}},
      // Elements of another size are never read as the value's type.
      {VT_I4, VT_I2, {}},
      {VT_UI2, VT_UI4, {}},
      {VT_BSTR, VT_R8, {}},  // as wide as a text pointer, but no text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.vtValue << " array " << c.vtArray);
    SAFEARRAY* psa = nullptr;
    // The C++ type follows the width alone; the exact type code still goes into the array through
    // c.vtArray.
    if (c.vtArray == VT_I2 || c.vtArray == VT_UI2)
      psa = MakeScalarArray<int16_t>(c.vtArray, {-1, 7});
    else if (c.vtArray == VT_R8)
      psa = MakeScalarArray<double>(c.vtArray, {-1.0, 7.0});
    else
      psa = MakeScalarArray<int32_t>(c.vtArray, {-1, 7});
    VARIANT v = ArrayValue(psa, c.vtValue);
    CIdentifierList list;
    list.AddFromVariant(&v);
    EXPECT_EQ(ShortForms(list), c.forms);
    // The array is destroyed directly, so the cleanup does not depend on the type that v claims.
    SafeArrayDestroy(psa);
  }
}

TEST(IdentifierArray, VariantArrayReadsEachElementByItsOwnType) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, 6);
  VARIANT* elements = nullptr;
  // Gives direct access to the elements and locks the array. The matching unaccess call below is
  // needed before Convert clears the value, since a locked array cannot be destroyed.
  SafeArrayAccessData(psa, reinterpret_cast<void**>(&elements));
  elements[0].vt = VT_I4;
  elements[0].lVal = 5;
  elements[1].vt = VT_BSTR;
  // The text and the nested array below belong to the outer array from here on and are freed along
  // with it when Convert clears the value.
  elements[1].bstrVal = SysAllocString(u"hello.1.10");
  elements[2].vt = VT_BOOL;
  elements[2].boolVal = VARIANT_TRUE;
  elements[3].vt = VT_ARRAY | VT_BSTR;  // nested arrays are not followed
  elements[3].parray = MakeTextArray({u"5000"});
  elements[4].vt = VT_UI2;
  elements[4].uiVal = 0xFFFF;
  elements[5].vt = VT_EMPTY;
  SafeArrayUnaccessData(psa);
  VARIANT v = ArrayValue(psa, VT_VARIANT);
  // Six elements give three identifiers: the boolean, the nested array and the empty element are
  // passed over without stopping the walk. The unsigned 0xFFFF comes out as 65535.
  EXPECT_EQ(Convert(v), (Forms{"5.0.1", "hello.1.10", "65535.0.1"}));
}

TEST(IdentifierArray, ElementLimitCountsElementsVisited) {
  VARIANT first = ArrayValue(MakeTextArray({u"88.0.1", u"89.0.1", u"90.0.1"}), VT_BSTR);
  EXPECT_EQ(Convert(first, IdNumber, 2), (Forms{"88.0.1", "89.0.1"}));
  // The first element adds nothing but still uses up the limit.
  VARIANT skipped = ArrayValue(MakeTextArray({u"abc", u"5000"}), VT_BSTR);
  // If the limit counted identifiers added, the walk would go on to "5000" and give "5000.0.1".
  EXPECT_EQ(Convert(skipped, IdNumber, 1), Forms{});
  VARIANT none = ArrayValue(MakeTextArray({u"5000"}), VT_BSTR);
  // Zero means no elements at all and must not be taken for "no limit", which is kIdAllElements.
  EXPECT_EQ(Convert(none, IdNumber, 0), Forms{});
}

// With a lower bound of 5 the three texts sit at 5, 6 and 7, so a walk from 0 to the count would
// miss them. The bound of -3 checks that negative indexes work too.
TEST(IdentifierArray, NonZeroLowerBoundVisitsExactlyTheElements) {
  VARIANT texts = ArrayValue(MakeTextArray({u"5000", u"6000", u"7000"}, 5), VT_BSTR);
  EXPECT_EQ(Convert(texts), (Forms{"5000.0.1", "6000.0.1", "7000.0.1"}));
  VARIANT negative = ArrayValue(MakeScalarArray<int32_t>(VT_I4, {1, 2}, -3), VT_I4);
  EXPECT_EQ(Convert(negative), (Forms{"1.0.1", "2.0.1"}));
}

TEST(IdentifierArray, ArraysThatCannotBeReadAddNothing) {
  // Two dimensions.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  // The element type is one that is accepted in a vector, so the second dimension is the reason
  // for the refusal.
  VARIANT twoDims = ArrayValue(SafeArrayCreate(VT_I4, 2, bounds), VT_I4);
  EXPECT_EQ(Convert(twoDims), Forms{});
  // Unsupported element types.
  VARIANT doubles = ArrayValue(MakeScalarArray<double>(VT_R8, {5000.0}), VT_R8);
  EXPECT_EQ(Convert(doubles), Forms{});
  // 50 would make a valid number, so the empty result comes from the byte type and not from the
  // value.
  VARIANT bytes = ArrayValue(MakeScalarArray<uint8_t>(VT_UI1, {50}), VT_UI1);
  EXPECT_EQ(Convert(bytes), Forms{});
  // No array at all.
  VARIANT missing = ArrayValue(nullptr, VT_BSTR);
  EXPECT_EQ(Convert(missing), Forms{});
  // A value that claims texts over an array of integers: the integers are not pointers.
  SAFEARRAY* integers = MakeScalarArray<int32_t>(VT_I4, {0x12345678, 0x7FFFFFFF});
  VARIANT lying = ArrayValue(integers, VT_BSTR);
  CIdentifierList list;
  // The list is filled directly because Convert would clear the value by its false type; the array
  // is then destroyed through its own pointer.
  EXPECT_EQ(list.AddFromVariant(&lying), 0);
  SafeArrayDestroy(integers);
  // An empty array.
  VARIANT empty = ArrayValue(SafeArrayCreateVector(VT_BSTR, 0, 0), VT_BSTR);
  EXPECT_EQ(Convert(empty), Forms{});
}

// The value points at the local psa and owns nothing, so the array is destroyed through psa and
// the value is never cleared.
TEST(IdentifierArray, ArrayByReferenceIsFollowed) {
  SAFEARRAY* psa = MakeTextArray({u"88.0.1", u"89.0.1"});
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_ARRAY | VT_BSTR;
  ref.pparray = &psa;
  CIdentifierList list;
  EXPECT_EQ(list.AddFromVariant(&ref), 2);
  ref.pparray = nullptr;
  // A null reference adds nothing, yet the call returns 2: the result is the size of the list
  // after the call, not the number added.
  EXPECT_EQ(list.AddFromVariant(&ref), 2);
  SafeArrayDestroy(psa);
}

class IdentifierToVariant : public testing::Test {
 protected:
  void SetUp() override {
    m_list.AddItem(88, IdNumber, 0, 3);
    m_list.AddItem(u"hello", IdText, 2, 0);
  }
  CIdentifierList m_list;
};

TEST_F(IdentifierToVariant, OfTwoIsATextArrayOfTwo) {
  VARIANT out;
  VariantInit(&out);
  ASSERT_TRUE(m_list.ToVariant(&out, true));
  ASSERT_EQ(out.vt, VT_ARRAY | VT_BSTR);
  ASSERT_EQ(SafeArrayGetDim(out.parray), 1u);
  LONG lower = -1, upper = -1;
  SafeArrayGetLBound(out.parray, 1, &lower);
  SafeArrayGetUBound(out.parray, 1, &upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 1);
  std::vector<std::string> texts;
  for (LONG i = 0; i <= 1; ++i) {
    BSTR text = nullptr;
    SafeArrayGetElement(out.parray, &i, &text);
    texts.push_back(pvtest::Utf8(BstrView(text)));
    SysFreeString(text);
  }
  EXPECT_EQ(texts, (Forms{"88.0.1.3", "hello.2.10.0"}));

  // And the array reads back into the same identifiers.
  CIdentifierList copy;
  EXPECT_EQ(copy.AddFromVariant(&out), 2);
  EXPECT_EQ(pvtest::BlockOf(copy), pvtest::BlockOf(m_list));
  VariantClear(&out);
}

TEST_F(IdentifierToVariant, OfOneIsOneTextAndOfNoneLeavesTheOutput) {
  CIdentifierList one;
  one.AddItem(88, IdNumber, 0, 0);
  VARIANT out;
  VariantInit(&out);
  ASSERT_TRUE(one.ToVariant(&out, false));
  ASSERT_EQ(out.vt, VT_BSTR);
  EXPECT_EQ(pvtest::Utf8(BstrView(out.bstrVal)), "88.0.1");
  VariantClear(&out);

  CIdentifierList none;
  out.vt = VT_I4;
  out.lVal = 77;
  EXPECT_TRUE(none.ToVariant(&out, false));
  EXPECT_EQ(out.vt, VT_I4);
  EXPECT_EQ(out.lVal, 77);
}

TEST_F(IdentifierToVariant, ByIndexAndOutsideTheList) {
  VARIANT out;
  VariantInit(&out);
  ASSERT_TRUE(m_list.ToVariant(&out, false, 1));
  ASSERT_EQ(out.vt, VT_BSTR);
  EXPECT_EQ(pvtest::Utf8(BstrView(out.bstrVal)), "hello.2.10");
  // Filling again replaces (and frees) the text it held.
  ASSERT_TRUE(m_list.ToVariant(&out, false, 0));
  EXPECT_EQ(pvtest::Utf8(BstrView(out.bstrVal)), "88.0.1");
  VariantClear(&out);

  out.vt = VT_I4;
  out.lVal = 77;
  for (int32_t index : {2, -2, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u)}) {
    EXPECT_FALSE(m_list.ToVariant(&out, false, index)) << index;
    EXPECT_EQ(out.vt, VT_I4);
  }
  EXPECT_FALSE(m_list.ToVariant(nullptr, false));
}

TEST(IdentifierHelpers, MakeIdVariantWritesUnsignedParts) {
  struct Case {
    uint32_t nNumber, nKind;
    int32_t a;
    const char* szText;
  };
  for (const Case& c : std::vector<Case>{{88, 1, 0, "88.0.1"},
                                         {4294967295u, 0x104, -1, "4294967295.4294967295.4"}}) {
    VARIANT v = MakeIdVariant(c.nNumber, c.nKind, c.a);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(pvtest::Utf8(BstrView(v.bstrVal)), c.szText);
    // The user number reads back out of the text.
    EXPECT_EQ(VariantLeadingNumber(&v), c.nNumber);
    VariantClear(&v);
  }
}

TEST(IdentifierHelpers, LeadingNumbers) {
  struct Case {
    const char16_t* szText;
    uint32_t nNumber;
  };
  for (const Case& c : std::vector<Case>{{nullptr, 0},
                                         {u"", 0},
                                         {u"88.0.1", 88},
                                         {u"  +7x", 7},
                                         {u"-1", 0xFFFFFFFFu},
                                         {u"abc", 0},
                                         {u"- 5", 0},
                                         {u"4294967296", 0},
                                         {u"4294967301", 5}}) {
    EXPECT_EQ(ParseLeadingNumber(c.szText), c.nNumber)
        << (c.szText ? pvtest::Utf8(c.szText) : "null");
  }
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = 88;
  EXPECT_EQ(VariantLeadingNumber(&number), 0u);  // only texts
  number.vt = VT_BSTR;
  number.bstrVal = nullptr;
  EXPECT_EQ(VariantLeadingNumber(&number), 0u);
  EXPECT_EQ(VariantLeadingNumber(nullptr), 0u);
}

}  // namespace
