#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/SafeArray.h"
#include "tests/platform/com/CountingUnknown.h"

namespace {

using pvtest::CCountingUnknown;

// A dispatch object that only counts references.
class CCountingDispatch : public IDispatch {
 public:
  // Supports no interface at all, so the tests can only reach it by pointer and count its
  // references.
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_nRefs; }
  // Never deletes, because the object lives on the test's stack. One release too many would take
  // the count to 0 and make Extra() wrap to a huge number.
  ULONG Release() override { return --m_nRefs; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  ULONG Extra() const { return m_nRefs - 1; }

 private:
  // Starts at 1 for the test's own reference, which Extra() leaves out.
  ULONG m_nRefs = 1;
};

VARIANT Text(std::u16string_view text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  // Takes the length explicitly, so zero characters inside the text are kept.
  v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return v;
}

VARIANT Int(int32_t value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT Unknown(IUnknown* p) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = p;
  // The value owns its own reference, which VariantClear() later releases. p must not be null.
  p->AddRef();
  return v;
}

// A by-reference value of type vt pointing at target.
VARIANT Ref(VARTYPE vt, void* target) {
  // The result owns nothing, and target must outlive it. For a text, interface or array, target is
  // the address of the variable holding the pointer, not the pointer itself.
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | vt;
  v.byref = target;
  return v;
}

// A VT_ARRAY | VT_BSTR value of the given texts, lower bound 0.
VARIANT TextArray(std::initializer_list<std::u16string_view> texts) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_BSTR;
  v.parray = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
  LONG i = 0;
  for (std::u16string_view t : texts) {
    BSTR s = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
    // The array stores a copy, so s is freed here each time. EXPECT is used because ASSERT needs a
    // function returning void.
    EXPECT_EQ(SafeArrayPutElement(v.parray, &i, s), S_OK);
    SysFreeString(s);
    ++i;
  }
  return v;
}

std::u16string TextAt(SAFEARRAY* psa, LONG i) {
  BSTR s = nullptr;
  // Receives a copy that belongs to this function and is freed once its characters are in the
  // string.
  EXPECT_EQ(SafeArrayGetElement(psa, &i, &s), S_OK);
  std::u16string out(BstrView(s));
  SysFreeString(s);
  return out;
}

TEST(Variant, TypeCodesThatCanBeClearedAndCopied) {
  struct Case {
    VARTYPE vt;
    bool valid;
  };
  // Base type and flags are judged together: VT_VARIANT is refused alone but valid with either
  // flag, while VT_EMPTY is valid alone and refused with either.
  const Case cases[] = {
      {VT_EMPTY, true},
      {VT_NULL, true},
      {VT_I2, true},
      {VT_I4, true},
      {VT_R4, true},
      {VT_R8, true},
      {VT_DATE, true},
      {VT_BSTR, true},
      {VT_DISPATCH, true},
      {VT_ERROR, true},
      {VT_BOOL, true},
      {VT_UNKNOWN, true},
      {VT_I1, true},
      {VT_UI1, true},
      {VT_UI2, true},
      {VT_UI4, true},
      {VT_I8, true},
      {VT_UI8, true},
      {VT_INT, true},
      {VT_UINT, true},
      {VT_VARIANT, false},  // only behind a reference or in an array
      {VT_BYREF | VT_VARIANT, true},
      {VT_ARRAY | VT_VARIANT, true},
      {VT_ARRAY | VT_BSTR, true},
      {VT_BYREF | VT_ARRAY | VT_I4, true},
      {VT_BYREF | VT_I4, true},
      {VT_ARRAY | VT_EMPTY, false},
      {VT_ARRAY | VT_NULL, false},
      {VT_BYREF | VT_EMPTY, false},
      {6, false},   // currency: not supported here
      {14, false},  // decimal: not supported here
      {24, false},
      {VT_TYPEMASK, false},
      {0x1000 | VT_I4, false},  // vector flag
      {0x8000 | VT_I4, false},
  };
  for (const Case& c : cases) EXPECT_EQ(VariantTypeIsValid(c.vt), c.valid) << "vt " << c.vt;
}

// Arrays and the data store take a scalar's bytes from this size: it must be the size of the
// member of the value that holds the type, and 0 for what is not a scalar by itself.
TEST(Variant, ScalarSizeIsTheSizeOfTheMemberThatHoldsTheType) {
  // Only used inside sizeof, which does not read the members.
  const VARIANT v{};
  struct Case {
    VARTYPE vt;
    std::size_t nSize;
  };
  const Case cases[] = {
      {VT_I1, sizeof v.cVal},
      {VT_UI1, sizeof v.bVal},
      {VT_I2, sizeof v.iVal},
      {VT_UI2, sizeof v.uiVal},
      {VT_BOOL, sizeof v.boolVal},
      {VT_I4, sizeof v.lVal},
      {VT_UI4, sizeof v.ulVal},
      {VT_INT, sizeof v.intVal},
      {VT_UINT, sizeof v.uintVal},
      {VT_R4, sizeof v.fltVal},
      {VT_ERROR, sizeof v.scode},
      {VT_I8, sizeof v.llVal},
      {VT_UI8, sizeof v.ullVal},
      {VT_R8, sizeof v.dblVal},
      {VT_DATE, sizeof v.date},
      {VT_EMPTY, 0},
      {VT_NULL, 0},
      {VT_BSTR, 0},
      {VT_UNKNOWN, 0},
      {VT_DISPATCH, 0},
      {VT_VARIANT, 0},
      {VT_ARRAY | VT_I4, 0},
      {VT_BYREF | VT_I4, 0},
      {6, 0},   // currency
      {14, 0},  // decimal
  };
  for (const Case& c : cases) EXPECT_EQ(VariantScalarSize(c.vt), c.nSize) << "vt " << c.vt;
}

TEST(Variant, InitEmptiesWithoutLookingAtTheOldValue) {
  VARIANT v;
  // Makes vt and all pointers garbage. An init that cleared the old value first would act on that
  // garbage.
  std::memset(&v, 0xAB, sizeof v);
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(&v), S_OK);
}

TEST(Variant, ClearFreesWhatTheValueOwns) {
  CCountingUnknown unk;
  CCountingDispatch disp;

  VARIANT text = Text(u"owned");
  EXPECT_EQ(VariantClear(&text), S_OK);  // LeakSanitizer checks the text went
  EXPECT_EQ(text.vt, VT_EMPTY);

  VARIANT u = Unknown(&unk);
  EXPECT_EQ(unk.Extra(), 1u);
  EXPECT_EQ(VariantClear(&u), S_OK);
  EXPECT_EQ(unk.Extra(), 0u);
  EXPECT_EQ(u.vt, VT_EMPTY);

  VARIANT d;
  VariantInit(&d);
  d.vt = VT_DISPATCH;
  d.pdispVal = &disp;
  // The value is built by hand, so the reference it will release has to be taken by hand.
  disp.AddRef();
  EXPECT_EQ(VariantClear(&d), S_OK);
  EXPECT_EQ(disp.Extra(), 0u);

  VARIANT arr = TextArray({u"a", u"b"});
  EXPECT_EQ(VariantClear(&arr), S_OK);
  EXPECT_EQ(arr.vt, VT_EMPTY);

  // An array of variants releases the interfaces its elements hold.
  VARIANT vars;
  VariantInit(&vars);
  vars.vt = VT_ARRAY | VT_VARIANT;
  vars.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  VARIANT element = Unknown(&unk);
  // Each put copies the variant and takes a reference, giving three with element's own. Clearing
  // element leaves two.
  for (LONG i = 0; i < 2; ++i) ASSERT_EQ(SafeArrayPutElement(vars.parray, &i, &element), S_OK);
  VariantClear(&element);
  EXPECT_EQ(unk.Extra(), 2u);
  EXPECT_EQ(VariantClear(&vars), S_OK);
  EXPECT_EQ(unk.Extra(), 0u);

  // Null texts and interfaces are empty values, not faults.
  VARIANT nullText;
  VariantInit(&nullText);
  // Only the type is set, so this relies on VariantInit() leaving the pointer null.
  nullText.vt = VT_BSTR;
  EXPECT_EQ(VariantClear(&nullText), S_OK);
  VARIANT nullUnk;
  VariantInit(&nullUnk);
  nullUnk.vt = VT_UNKNOWN;
  EXPECT_EQ(VariantClear(&nullUnk), S_OK);

  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(Variant, ClearOfAReferenceFreesNothing) {
  CCountingUnknown unk;
  BSTR text = SysAllocString(u"not yours");
  IUnknown* pUnk = &unk;

  VARIANT byText = Ref(VT_BSTR, &text);
  EXPECT_EQ(VariantClear(&byText), S_OK);
  EXPECT_EQ(byText.vt, VT_EMPTY);
  // The text must still be readable, since the reference never owned it.
  EXPECT_EQ(BstrView(text), u"not yours");

  VARIANT byUnk = Ref(VT_UNKNOWN, &pUnk);
  EXPECT_EQ(VariantClear(&byUnk), S_OK);
  // pUnk was stored without AddRef(), so a release by the clear would be one too many.
  EXPECT_EQ(unk.Extra(), 0u);

  SysFreeString(text);
}

TEST(Variant, ClearRefusesUnknownTypesAndLeavesThemAlone) {
  for (VARTYPE vt : {VARTYPE{6}, VARTYPE{VT_VARIANT}, VARTYPE{0x1000 | VT_BSTR},
                     VARTYPE{VT_ARRAY | VT_EMPTY}, VARTYPE{0x0FFF}}) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    // A payload that is neither null nor a valid pointer shows whether the clear touched it before
    // refusing the type.
    v.llVal = 0x1122334455667788;
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE) << vt;
    EXPECT_EQ(v.vt, vt);
    EXPECT_EQ(v.llVal, 0x1122334455667788);
  }
}

TEST(Variant, ClearRefusesALockedArray) {
  VARIANT arr = TextArray({u"held"});
  SAFEARRAY* psa = arr.parray;
  ASSERT_EQ(SafeArrayLock(psa), S_OK);
  EXPECT_EQ(VariantClear(&arr), DISP_E_ARRAYISLOCKED);
  // Type and pointer stay in place, so the caller can unlock the array and clear the value again,
  // as done below.
  EXPECT_EQ(arr.vt, VT_ARRAY | VT_BSTR);
  EXPECT_EQ(arr.parray, psa);
  ASSERT_EQ(SafeArrayUnlock(psa), S_OK);
  EXPECT_EQ(VariantClear(&arr), S_OK);
}

TEST(Variant, CopyDuplicatesTextsArraysAndReferences) {
  CCountingUnknown unk;

  // The zero in the middle shows that the copy goes by the stored length; stopping at the zero
  // would give only "x".
  const OLECHAR withZero[] = {u'x', u'\0', u'y'};
  VARIANT text = Text(std::u16string_view(withZero, 3));
  VARIANT copy;
  // VariantCopy() clears its destination, so that must hold a valid value beforehand.
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_EQ(BstrView(copy.bstrVal), BstrView(text.bstrVal));
  VariantClear(&text);
  EXPECT_EQ(BstrView(copy.bstrVal), std::u16string_view(withZero, 3));  // independent of source

  // Copying over a value frees what it held first.
  VARIANT u = Unknown(&unk);
  // copy still holds the text from above, which is freed here. The interface then has two
  // references, for u and for copy.
  ASSERT_EQ(VariantCopy(&copy, &u), S_OK);
  EXPECT_EQ(copy.punkVal, &unk);
  EXPECT_EQ(unk.Extra(), 2u);
  VariantClear(&u);
  VariantClear(&copy);
  EXPECT_EQ(unk.Extra(), 0u);

  CCountingDispatch disp;
  VARIANT d;
  VariantInit(&d);
  d.vt = VT_DISPATCH;
  // No AddRef() here: d only borrows the object and is never cleared, so the one extra reference
  // below is the copy's.
  d.pdispVal = &disp;
  ASSERT_EQ(VariantCopy(&copy, &d), S_OK);
  EXPECT_EQ(copy.vt, VT_DISPATCH);
  EXPECT_EQ(copy.pdispVal, &disp);
  EXPECT_EQ(disp.Extra(), 1u);
  VariantClear(&copy);
  EXPECT_EQ(disp.Extra(), 0u);

  VARIANT arr = TextArray({u"one", u"two"});
  ASSERT_EQ(VariantCopy(&copy, &arr), S_OK);
  EXPECT_EQ(copy.vt, VT_ARRAY | VT_BSTR);
  EXPECT_NE(copy.parray, arr.parray);
  // The source goes first, so the texts read below can only come from the copy.
  VariantClear(&arr);
  EXPECT_EQ(TextAt(copy.parray, 0), u"one");
  EXPECT_EQ(TextAt(copy.parray, 1), u"two");
  VariantClear(&copy);

  VARIANT wide;
  VariantInit(&wide);
  wide.vt = VT_I8;
  // Needs more than 32 bits, so a copy of only the lower half would be noticed.
  wide.llVal = -0x123456789ALL;
  ASSERT_EQ(VariantCopy(&copy, &wide), S_OK);
  EXPECT_EQ(copy.vt, VT_I8);
  EXPECT_EQ(copy.llVal, -0x123456789ALL);
}

TEST(Variant, CopyOfAReferenceIsTheSameReference) {
  // Whatever the reference points at, the copy points at the same place and owns nothing: no
  // text or array is duplicated, no interface gains a reference.
  int32_t number = 5;
  BSTR text = SysAllocString(u"kept");
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
  CCountingUnknown unknown;
  IUnknown* pUnknown = &unknown;
  VARIANT inner = Int(7);
  struct Case {
    VARTYPE vt;
    void* target;
  };
  const Case cases[] = {
      {VT_I4, &number},        {VT_BSTR, &text},     {VT_ARRAY | VT_I4, &array},
      {VT_UNKNOWN, &pUnknown}, {VT_VARIANT, &inner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vt);
    VARIANT ref = Ref(c.vt, c.target);
    // Starts with another type and value, so that a copy which changes nothing fails.
    VARIANT copy = Int(1);
    ASSERT_EQ(VariantCopy(&copy, &ref), S_OK);
    EXPECT_EQ(copy.vt, VT_BYREF | c.vt);
    EXPECT_EQ(copy.byref, c.target);
    // Clearing the copy must free nothing. The checks after the loop show that the targets
    // survived, and the test then frees them itself.
    EXPECT_EQ(VariantClear(&copy), S_OK);
  }
  EXPECT_EQ(unknown.Extra(), 0u);
  EXPECT_EQ(BstrView(text), u"kept");
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  SysFreeString(text);
}

TEST(Variant, CopyOntoItselfKeepsTheValue) {
  VARIANT text = Text(u"same");
  // Clearing the destination first would free the very text that is to be copied.
  EXPECT_EQ(VariantCopy(&text, &text), S_OK);
  EXPECT_EQ(BstrView(text.bstrVal), u"same");
  VariantClear(&text);
}

TEST(Variant, CopyOfABadTypeLeavesTheDestination) {
  VARIANT bad;
  VariantInit(&bad);
  bad.vt = 6;
  VARIANT dest = Text(u"kept");
  // The source type has to be checked before the destination is cleared, or the old text would be
  // lost.
  EXPECT_EQ(VariantCopy(&dest, &bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(BstrView(dest.bstrVal), u"kept");
  EXPECT_EQ(VariantCopyInd(&dest, &bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantCopy(nullptr, &dest), E_INVALIDARG);
  EXPECT_EQ(VariantCopy(&dest, nullptr), E_INVALIDARG);
  VariantClear(&dest);
}

TEST(Variant, CopyIndFollowsScalarReferences) {
  // Several values are negative or use the top bit, so a wrong extension to a wider type shows in
  // the bytes checked below.
  int8_t i1 = -8;
  uint8_t ui1 = 200;
  int16_t i2 = -1600;
  uint16_t ui2 = 60000;
  int32_t i4 = -70000;
  uint32_t ui4 = 4000000000u;
  int64_t i8 = -(int64_t{1} << 40);
  uint64_t ui8 = uint64_t{1} << 63;
  float r4 = 1.5f;
  double r8 = -2.25;
  DATE date = 45000.5;
  VARIANT_BOOL b = VARIANT_TRUE;
  HRESULT err = E_FAIL;
  struct Case {
    VARTYPE vt;
    void* ref;
    std::size_t size;
  };
  const Case cases[] = {
      {VT_I1, &i1, 1},     {VT_UI1, &ui1, 1}, {VT_I2, &i2, 2},     {VT_UI2, &ui2, 2},
      {VT_I4, &i4, 4},     {VT_UI4, &ui4, 4}, {VT_INT, &i4, 4},    {VT_UINT, &ui4, 4},
      {VT_I8, &i8, 8},     {VT_UI8, &ui8, 8}, {VT_R4, &r4, 4},     {VT_R8, &r8, 8},
      {VT_DATE, &date, 8}, {VT_BOOL, &b, 2},  {VT_ERROR, &err, 4},
  };
  for (const Case& c : cases) {
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | c.vt;
    ref.byref = c.ref;
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK) << c.vt;
    EXPECT_EQ(out.vt, c.vt);
    // The members share one address, so the value's bytes can be compared at llVal whatever the
    // type. For VT_I1 that is one byte, and the other seven must be 0.
    EXPECT_EQ(std::memcmp(&out.llVal, c.ref, c.size), 0) << c.vt;
    // Nothing beyond the value's own size is picked up.
    for (std::size_t k = c.size; k < sizeof out.llVal; ++k)
      EXPECT_EQ(reinterpret_cast<const uint8_t*>(&out.llVal)[k], 0) << c.vt;
  }
}

TEST(Variant, CopyIndDuplicatesWhatAReferenceReaches) {
  CCountingUnknown unk;
  BSTR text = SysAllocString(u"referenced");
  IUnknown* pUnk = &unk;

  VARIANT ref = Ref(VT_BSTR, &text);
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_NE(out.bstrVal, text);
  EXPECT_EQ(BstrView(out.bstrVal), u"referenced");

  ref.vt = VT_BYREF | VT_UNKNOWN;
  ref.ppunkVal = &pUnk;
  // out still owns the text from the first copy, and this call has to free it.
  ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
  EXPECT_EQ(out.vt, VT_UNKNOWN);
  // The reference itself held none, so this one is the copy's.
  EXPECT_EQ(unk.Extra(), 1u);
  VariantClear(&out);
  EXPECT_EQ(unk.Extra(), 0u);

  // A reference to a variant copies that variant's value.
  VARIANT inner = Text(u"inner");
  ref.vt = VT_BYREF | VT_VARIANT;
  ref.pvarVal = &inner;
  ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_NE(out.bstrVal, inner.bstrVal);
  EXPECT_EQ(BstrView(out.bstrVal), u"inner");

  // ... and follows it once more when that variant is a reference to a plain value.
  int32_t n = 77;
  // The chain is ref to innerRef to n, and the result is the plain number with no reference left
  // in it.
  VARIANT innerRef = Ref(VT_I4, &n);
  ref.pvarVal = &innerRef;
  ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
  EXPECT_EQ(out.vt, VT_I4);
  EXPECT_EQ(out.lVal, 77);

  // A reference to an array copies the array.
  VARIANT arr = TextArray({u"p", u"q"});
  // A reference to an array needs the address of a SAFEARRAY pointer. This variable only shares
  // the array that arr owns.
  SAFEARRAY* psa = arr.parray;
  ref.vt = VT_BYREF | VT_ARRAY | VT_BSTR;
  ref.pparray = &psa;
  ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
  EXPECT_EQ(out.vt, VT_ARRAY | VT_BSTR);
  EXPECT_NE(out.parray, psa);
  EXPECT_EQ(TextAt(out.parray, 1), u"q");

  // These values each own something; ref and innerRef only point and need no clearing.
  VariantClear(&out);
  VariantClear(&arr);
  VariantClear(&inner);
  SysFreeString(text);
}

TEST(Variant, CopyIndRefusesReferencesWithoutASingleValue) {
  VARIANT out = Int(3);
  VARIANT ref = Ref(VT_I4, nullptr);
  EXPECT_EQ(VariantCopyInd(&out, &ref), E_INVALIDARG);

  // A reference to a variant that itself refers to a variant is refused, while one ending at a
  // plain value is followed. The chain here leads back to the destination.
  VARIANT inner = Ref(VT_VARIANT, &out);
  ref.vt = VT_BYREF | VT_VARIANT;
  ref.pvarVal = &inner;
  EXPECT_EQ(VariantCopyInd(&out, &ref), E_INVALIDARG);
  EXPECT_EQ(out.vt, VT_I4);  // the destination is untouched by a refused copy
  EXPECT_EQ(out.lVal, 3);
}

TEST(Variant, CopyIndOntoItselfReplacesTheReferenceByTheValue) {
  BSTR text = SysAllocString(u"value");
  VARIANT v = Ref(VT_BSTR, &text);
  // Source and destination are the same, so the text must be reached and copied before v is
  // overwritten.
  ASSERT_EQ(VariantCopyInd(&v, &v), S_OK);
  EXPECT_EQ(v.vt, VT_BSTR);
  EXPECT_NE(v.bstrVal, text);
  EXPECT_EQ(BstrView(v.bstrVal), u"value");
  // v now owns its copy, and text still belongs to the test, so both are freed.
  VariantClear(&v);
  SysFreeString(text);
}

}  // namespace
