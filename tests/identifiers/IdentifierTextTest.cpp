// Identifiers read from texts and values, and written back in their short and long forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identifiers/IdentifierList.h"
#include "tests/identifiers/IdentifierTestSupport.h"

using namespace std::string_view_literals;
using pvtest::COwnedVariant;
using pvtest::FormOf;
using pvtest::ShortForms;

namespace {

constexpr char16_t kGuidUpper[] = u"{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}";
constexpr char16_t kGuidLower[] = u"{d3cff443-4d86-4c6b-b937-e30eddabcd81}";

// One text read with the automatic kind; long is "" when it adds nothing.
struct TextCase {
  std::u16string_view text;
  const char* szShort;
  const char* szLong;
};

std::u16string Cat(std::u16string_view a, std::u16string_view b) {
  return std::u16string(a) + std::u16string(b);
}

TEST(IdentifierText, AutomaticKindReadsAndFormatsEachText) {
  const std::u16string guidWithSuffix = Cat(kGuidUpper, u".0.4");
  const std::u16string lowerGuidWithSuffix = Cat(kGuidLower, u".0.4");
  const std::u16string badGuid = u"{D3CFF443-4D86-4C6B-B937-E30EDDABCDXX}.0.4";
  const std::string guidShort = "{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.0.4";
  const std::string guidLong = guidShort + ".0";
  const std::vector<TextCase> cases = {
      // Suffix given: kind and qualifiers come from it, never from the head's form.
      {u"12345.0.1", "12345.0.1", "12345.0.1.0"},
      {u"123.7.1.300", "123.7.1", "123.7.1.44"},
      {u"12.-3.2", "12.-3.2", "12.-3.2.0"},
      {u"5.0", "5.0.1", "5.0.1.0"},  // two characters of suffix: no classification
      {u"hello.3.10", "hello.3.10", "hello.3.10.0"},
      {u"5.0.3", "5.0.3", "5.0.3.0"},
      {guidWithSuffix, guidShort.c_str(), guidLong.c_str()},
      {lowerGuidWithSuffix, guidShort.c_str(), guidLong.c_str()},
      // Bare heads (or a lone '.') are classified by their form.
      {u"12345", "12345.0.2", "12345.0.2.0"},
      {u"12345.", "12345.0.2", "12345.0.2.0"},
      {u"999", "999.0.5", "999.0.5.0"},
      {u"1000", "1000.0.1", "1000.0.1.0"},
      {u"5000", "5000.0.1", "5000.0.1.0"},
      {u"10000", "10000.0.1", "10000.0.1.0"},
      {u"10001", "10001.0.2", "10001.0.2.0"},
      {u"1000000000", "1000000000.0.2", "1000000000.0.2.0"},
      {u"1000000001", "1000000001.0.7", "1000000001.0.7.0"},
      {u"1100000000", "1100000000.0.7", "1100000000.0.7.0"},
      {u"1100000001", "1100000001.0.6", "1100000001.0.6.0"},
      {u"-5", "-5.0.6", "-5.0.6.0"},  // negative counts as above 1100000000
      {u"12345678901", "12345678901.0.3", "12345678901.0.3.0"},
      {u"abcdefghijk", "abcdefghijk.0.10", "abcdefghijk.0.10.0"},
      {u"00000000000", "00000000000.0.10", "00000000000.0.10.0"},
      {kGuidLower, guidShort.c_str(), guidLong.c_str()},
      {u"{not a guid}", "{not a guid}.0.10", "{not a guid}.0.10.0"},  // only a GUID's form counts
      // Numbers keep their low 32 bits and print signed.
      {u"2147483648.0.1", "-2147483648.0.1", "-2147483648.0.1.0"},
      {u"4294967295.0.1", "-1.0.1", "-1.0.1.0"},
      {u"4294967297.0.1", "1.0.1", "1.0.1.0"},
      // The text ends at its first zero character.
      {u"12345\0.0.7"sv, "12345.0.2", "12345.0.2.0"},
      // Nothing: no number, zero number, empty head, invalid kinds, GUID that does not parse.
      {u"abc", "", ""},
      {u"0.0.1", "", ""},
      {u"4294967296.0.1", "", ""},
      {u".0.1", "", ""},
      {u"", "", ""},
      {u"5.0.8", "", ""},
      {u"5.0.9", "", ""},
      {u"5.0.0", "", ""},
      {badGuid, "", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(pvtest::Utf8(c.text));
    CIdentifierList list;
    COwnedVariant value(c.text);
    const bool bAdds = *c.szLong != '\0';
    EXPECT_EQ(list.AddFromVariant(value.Ptr()), bAdds ? 1 : 0);
    if (!bAdds) continue;
    EXPECT_EQ(FormOf(list, 0, false), c.szShort);
    EXPECT_EQ(FormOf(list, 0, true), c.szLong);
  }
}

TEST(IdentifierText, DefaultsFillWhatTheTextLeavesOut) {
  CIdentifierList list;
  COwnedVariant bare(u"12345");
  COwnedVariant onlyA(u"77.9");
  COwnedVariant full(u"88.1.2.3");
  list.AddFromVariant(bare.Ptr(), IdNumber, 4, 5);
  list.AddFromVariant(onlyA.Ptr(), IdNumberSmall, 4, 5);
  list.AddFromVariant(full.Ptr(), IdNumberSmall, 4, 5);
  EXPECT_EQ(FormOf(list, 0, true), "12345.4.2.5");  // classified, defaults kept
  EXPECT_EQ(FormOf(list, 1, true), "77.9.5.5");     // requested kind, a from the text
  EXPECT_EQ(FormOf(list, 2, true), "88.1.2.3");
}

TEST(IdentifierText, RequestedKindIsUsedWithoutClassification) {
  CIdentifierList list;
  COwnedVariant number(u"12345");
  COwnedVariant text(u"12345");
  COwnedVariant guid(kGuidUpper);
  COwnedVariant notGuid(u"12345");
  list.AddFromVariant(number.Ptr(), IdNumberSmall);
  list.AddFromVariant(text.Ptr(), IdText);
  list.AddFromVariant(guid.Ptr(), IdGuid);
  list.AddFromVariant(notGuid.Ptr(), IdGuid);  // does not parse: nothing
  EXPECT_EQ(ShortForms(list),
            (std::vector<std::string>{"12345.0.5", "12345.0.10",
                                      "{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}.0.4"}));
}

TEST(IdentifierText, LongHeadIsCutTo127AndItsRestIsNoSuffix) {
  std::u16string digits;
  for (int i = 0; i < 200; ++i) digits.push_back(static_cast<char16_t>(u'1' + i % 9));
  std::u16string letters(200, u'x');

  CIdentifierList list;
  COwnedVariant digitText(digits);
  COwnedVariant letterText(letters);
  // Automatic kind is not applied (the rest is long), so the default kind 1 takes the head's
  // leading number; a head of letters has none.
  EXPECT_EQ(list.AddFromVariant(digitText.Ptr()), 1);
  EXPECT_EQ(list.AddFromVariant(letterText.Ptr()), 1);
  EXPECT_EQ(list.GetItemKind(0), IdNumber);
  IdentifierFields fields;
  ASSERT_TRUE(list.GetItemFields(0, &fields));
  EXPECT_EQ(fields.a, 0);
  EXPECT_EQ(fields.b, 0);
  EXPECT_EQ(static_cast<uint32_t>(fields.nNumber), ParseLeadingNumber(digits.substr(0, 127)));

  // As a text kind the head is stored cut to 127 characters.
  EXPECT_EQ(list.AddFromVariant(letterText.Ptr(), IdText), 2);
  ASSERT_TRUE(list.GetItemFields(1, &fields));
  EXPECT_EQ(fields.szText, std::u16string(127, u'x'));

  // A suffix right after 127 characters is still read.
  COwnedVariant exact(std::u16string(127, u'y') + u".3.10.2");
  EXPECT_EQ(list.AddFromVariant(exact.Ptr()), 3);
  EXPECT_EQ(FormOf(list, 2, true), std::string(127, 'y') + ".3.10.2");
}

TEST(IdentifierText, TextCutDoesNotSplitASurrogatePair) {
  // 126 characters, then U+1F600 as a pair that would straddle the 127-character limit.
  std::u16string text(126, u'x');
  text += u"\U0001F600tail";
  CIdentifierList list;
  ASSERT_TRUE(list.AddItem(std::u16string_view(text), IdText, 0, 0));
  IdentifierFields fields;
  ASSERT_TRUE(list.GetItemFields(0, &fields));
  EXPECT_EQ(fields.szText, std::u16string(126, u'x'));
}

TEST(IdentifierText, HeadCutDoesNotSplitASurrogatePair) {
  // The same text read as an identifier: its head is cut at 127 characters, before the pair.
  COwnedVariant value(std::u16string(126, u'x') + u"\U0001F600tail");
  CIdentifierList list;
  ASSERT_EQ(list.AddFromVariant(value.Ptr(), IdText), 1);
  IdentifierFields fields;
  ASSERT_TRUE(list.GetItemFields(0, &fields));
  EXPECT_EQ(fields.szText, std::u16string(126, u'x'));
}

TEST(IdentifierText, TextIsReadOnlyWithinItsOwnLength) {
  // A text of length 2 whose terminator slot is overwritten: a reader that went by the zero
  // instead of the length would see "129..." and run on past the allocation.
  BSTR text = SysAllocStringLen(u"1234", 2);
  text[2] = u'9';
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = text;
  CIdentifierList list;
  EXPECT_EQ(list.AddFromVariant(&value), 1);
  EXPECT_EQ(FormOf(list, 0, false), "12.0.5");
  EXPECT_EQ(VariantLeadingNumber(&value), 12u);
  text[2] = 0;
  VariantClear(&value);
}

TEST(IdentifierText, HugeAndNullTexts) {
  CIdentifierList list;
  COwnedVariant huge(std::u16string(1 << 20, u'7'));
  EXPECT_EQ(list.AddFromVariant(huge.Ptr()), 1);  // head cut, default kind 1
  VARIANT nullText;
  VariantInit(&nullText);
  nullText.vt = VT_BSTR;
  nullText.bstrVal = nullptr;
  EXPECT_EQ(list.AddFromVariant(&nullText), 1);
  EXPECT_EQ(list.AddFromVariant(nullptr), 1);
}

// A direct integer value of some type, read with a requested kind.
struct IntegerCase {
  VARTYPE vt;
  uint32_t nRaw;
  BYTE nKind;
  const char* szLong;  // "" for nothing added
};

TEST(IdentifierValue, DirectIntegersTakeTheRequestedKindAsTheyAre) {
  const std::vector<IntegerCase> cases = {
      {VT_I4, 0, IdNumber, "0.0.1.0"},  // zero from an integer is an identifier
      {VT_I4, 12345, IdNumber, "12345.0.1.0"},
      {VT_I4, 12345, IdNumberSmall, "12345.0.5.0"},
      {VT_UI4, 0xFFFFFFFFu, IdNumber, "-1.0.1.0"},
      {VT_INT, 7, IdNumberHigh, "7.0.6.0"},
      {VT_UINT, 8, IdNumberBillion, "8.0.7.0"},
      {VT_I2, 0xFFFF, IdNumber, "65535.0.1.0"},  // 16-bit values zero-extended
      {VT_UI2, 40000, IdNumberLarge, "40000.0.2.0"},
      {VT_I4, 5, IdText, ""},  // integers only for number kinds
      {VT_I4, 5, IdGuid, ""},
      {VT_I4, 5, 8, ""},
      {VT_BOOL, 0xFFFF, IdNumber, ""},
      {VT_EMPTY, 0, IdNumber, ""},
      {VT_DATE, 0, IdNumber, ""},
      {VT_UI1, 5, IdNumber, ""},
      {VT_I8, 5, IdNumber, ""},
      {VT_R8, 0, IdNumber, ""},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "vt " << c.vt << " value " << c.nRaw);
    VARIANT value;
    VariantInit(&value);
    value.vt = c.vt;
    if (c.vt == VT_I2 || c.vt == VT_UI2 || c.vt == VT_BOOL)
      value.uiVal = static_cast<uint16_t>(c.nRaw);
    else if (c.vt == VT_UI1)
      value.bVal = static_cast<uint8_t>(c.nRaw);
    else
      value.ulVal = c.nRaw;
    CIdentifierList list;
    const bool bAdds = *c.szLong != '\0';
    EXPECT_EQ(list.AddFromVariant(&value, c.nKind), bAdds ? 1 : 0);
    if (bAdds) {
      EXPECT_EQ(FormOf(list, 0, true), c.szLong);
    }
  }
}

TEST(IdentifierValue, IntegerTakesTheDefaultQualifiers) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = 7;
  CIdentifierList list;
  list.AddFromVariant(&value, IdNumber, -3, 9);
  EXPECT_EQ(FormOf(list, 0, true), "7.-3.1.9");
}

TEST(IdentifierValue, ReferencesAreReadAsDirectValuesWithTheAutomaticKind) {
  int32_t nNumber = 5;
  uint16_t nShort = 0xFFFF;
  BSTR text = SysAllocString(u"12345");
  VARIANT inner;
  VariantInit(&inner);
  inner.vt = VT_BSTR;
  inner.bstrVal = SysAllocString(u"hello.2.10");

  std::vector<VARIANT> refs(4);
  for (VARIANT& v : refs) VariantInit(&v);
  refs[0].vt = VT_BYREF | VT_I4;
  refs[0].plVal = &nNumber;
  refs[1].vt = VT_BYREF | VT_UI2;
  refs[1].puiVal = &nShort;
  refs[2].vt = VT_BYREF | VT_BSTR;
  refs[2].pbstrVal = &text;
  refs[3].vt = VT_BYREF | VT_VARIANT;
  refs[3].pvarVal = &inner;

  CIdentifierList list;
  // The requested kind and defaults do not reach a referenced value.
  for (VARIANT& v : refs) list.AddFromVariant(&v, IdText, 4, 4);
  EXPECT_EQ(ShortForms(list),
            (std::vector<std::string>{"5.0.1", "65535.0.1", "12345.0.2", "hello.2.10"}));

  SysFreeString(text);
  VariantClear(&inner);
}

TEST(IdentifierValue, UnreadableReferencesAddNothing) {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_BYREF | VT_VARIANT;
  self.pvarVal = &self;  // refers to itself

  VARIANT nullRef;
  VariantInit(&nullRef);
  nullRef.vt = VT_BYREF | VT_I4;
  nullRef.plVal = nullptr;

  VARIANT_BOOL flag = VARIANT_TRUE;
  VARIANT boolRef;
  VariantInit(&boolRef);
  boolRef.vt = VT_BYREF | VT_BOOL;
  boolRef.pboolVal = &flag;

  CIdentifierList list;
  for (VARIANT* v : {&self, &nullRef, &boolRef}) EXPECT_EQ(list.AddFromVariant(v), 0);
}

// A VARIANT that refers to another (and owns nothing).
class CReferenceTo {
 public:
  explicit CReferenceTo(VARIANT* pTarget) {
    VariantInit(&m_v);
    m_v.vt = VT_BYREF | VT_VARIANT;
    m_v.pvarVal = pTarget;
  }
  VARIANT* Ptr() { return &m_v; }

 private:
  VARIANT m_v;
};

TEST(IdentifierValue, AReferencedVariantIsReadAsADirectValueArraysIncluded) {
  COwnedVariant texts;
  texts.Get().vt = VT_ARRAY | VT_BSTR;
  texts.Get().parray = pvtest::MakeTextArray({u"5000", u"abc", u"12345.3.2", u"hello.0.10"});

  COwnedVariant variants;
  variants.Get().vt = VT_ARRAY | VT_VARIANT;
  variants.Get().parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  VARIANT* pElements = nullptr;
  SafeArrayAccessData(variants.Get().parray, reinterpret_cast<void**>(&pElements));
  pElements[0].vt = VT_I4;
  pElements[0].lVal = 0;
  pElements[1].vt = VT_BSTR;
  pElements[1].bstrVal = SysAllocString(u"999");
  SafeArrayUnaccessData(variants.Get().parray);

  COwnedVariant integers;
  integers.Get().vt = VT_ARRAY | VT_UI2;
  integers.Get().parray = SafeArrayCreateVector(VT_UI2, 0, 3);
  for (LONG i = 0; i < 3; ++i) {
    uint16_t n = static_cast<uint16_t>(i == 0 ? 0xFFFF : i);
    SafeArrayPutElement(integers.Get().parray, &i, &n);
  }

  // One level only: what a referenced VARIANT refers to in turn is not followed.
  COwnedVariant text(u"5000.0.1"sv);
  CReferenceTo textRef(text.Ptr());
  SAFEARRAY* pTextArray = texts.Get().parray;
  VARIANT arrayRef;
  VariantInit(&arrayRef);
  arrayRef.vt = VT_BYREF | VT_ARRAY | VT_BSTR;
  arrayRef.pparray = &pTextArray;
  int32_t nNumber = 5000;
  VARIANT numberRef;
  VariantInit(&numberRef);
  numberRef.vt = VT_BYREF | VT_I4;
  numberRef.plVal = &nNumber;

  struct {
    const char* szName;
    VARIANT* pReferenced;
    std::vector<std::string> forms;
  } const cases[] = {
      // The automatic kind classifies each text; the requested kind, defaults and element limit
      // of the call do not reach the referenced value.
      {"text array", texts.Ptr(), {"5000.0.1", "12345.3.2", "hello.0.10"}},
      {"variant array", variants.Ptr(), {"0.0.1", "999.0.5"}},
      {"integer array", integers.Ptr(), {"65535.0.1", "1.0.1", "2.0.1"}},
      {"reference to a text", textRef.Ptr(), {}},
      {"reference to an array", &arrayRef, {}},
      {"reference to an integer", &numberRef, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szName);
    CReferenceTo ref(c.pReferenced);
    CIdentifierList list;
    EXPECT_EQ(list.AddFromVariant(ref.Ptr(), IdText, 4, 4, 1),
              static_cast<int32_t>(c.forms.size()));
    EXPECT_EQ(ShortForms(list), c.forms);
  }
}

}  // namespace
