#include "platform/com/SafeArray.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "tests/platform/com/CountingUnknown.h"

namespace {

using pvtest::CCountingUnknown;

constexpr LONG kMinLong = std::numeric_limits<LONG>::min();
constexpr LONG kMaxLong = std::numeric_limits<LONG>::max();

// Destroys the array at the end of a test unless the test already did.
struct ArrayGuard {
  // Owned by the guard; null after a failed creation, when there is nothing to destroy. Copying a
  // guard would destroy the array twice.
  SAFEARRAY* psa;
  ~ArrayGuard() {
    if (psa) {
      // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
      // used in a destructor.
      EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    }
  }
};

TEST(SafeArray, ElementSizeAndFeaturesFollowTheType) {
  struct Case {
    VARTYPE vt;
    UINT size;
    USHORT features;
  };
  // The sizes are those of a 64-bit build: 8 bytes for a pointer element and 24 for a variant.
  const Case cases[] = {
      {VT_I1, 1, 0},
      {VT_UI1, 1, 0},
      {VT_I2, 2, 0},
      {VT_UI2, 2, 0},
      {VT_BOOL, 2, 0},
      {VT_I4, 4, 0},
      {VT_UI4, 4, 0},
      {VT_INT, 4, 0},
      {VT_UINT, 4, 0},
      {VT_R4, 4, 0},
      {VT_ERROR, 4, 0},
      {VT_I8, 8, 0},
      {VT_UI8, 8, 0},
      {VT_R8, 8, 0},
      {VT_DATE, 8, 0},
      {VT_BSTR, 8, FADF_BSTR},
      {VT_UNKNOWN, 8, FADF_UNKNOWN},
      {VT_DISPATCH, 8, FADF_DISPATCH},
      {VT_VARIANT, 24, FADF_VARIANT},
  };
  for (const Case& c : cases) {
    ArrayGuard a{SafeArrayCreateVector(c.vt, 0, 3)};
    ASSERT_NE(a.psa, nullptr) << c.vt;
    EXPECT_EQ(SafeArrayGetElemsize(a.psa), c.size) << c.vt;
    // Compared as a whole, so an unexpected extra flag fails as well.
    EXPECT_EQ(a.psa->fFeatures, FADF_HAVEVARTYPE | c.features) << c.vt;
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(a.psa, &vt), S_OK);
    EXPECT_EQ(vt, c.vt);
    EXPECT_EQ(SafeArrayGetDim(a.psa), 1u);
  }
}

TEST(SafeArray, CreationRefusesWhatCannotBeHeld) {
  const SAFEARRAYBOUND one{1, 0};
  for (VARTYPE vt : {VARTYPE{VT_EMPTY}, VARTYPE{VT_NULL}, VARTYPE{6}, VARTYPE{VT_ARRAY | VT_I4},
                     VARTYPE{VT_BYREF | VT_I4}})
    EXPECT_EQ(SafeArrayCreate(vt, 1, &one), nullptr) << vt;
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &one), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);

  // Sizes whose product overflows, or is beyond any memory.
  const SAFEARRAYBOUND huge[] = {{0x80000000u, 0}, {0x80000000u, 0}, {0x80000000u, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 3, huge), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 2, huge), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 2, huge), nullptr);
  // Upper bounds a LONG cannot express.
  EXPECT_EQ(SafeArrayCreateVector(VT_UI1, kMaxLong, 2), nullptr);
  // The upper bound is lower + count - 1. Above, kMaxLong + 2 - 1 is one too high; here kMinLong +
  // 0 - 1 is one too low, so even an empty array is refused.
  EXPECT_EQ(SafeArrayCreateVector(VT_UI1, kMinLong, 0), nullptr);
}

TEST(SafeArray, BoundsWithANonZeroLowerBound) {
  // Five elements from -3 give the upper bound -3 + 5 - 1 = 1.
  ArrayGuard a{SafeArrayCreateVector(VT_I4, -3, 5)};
  ASSERT_NE(a.psa, nullptr);
  LONG lower = 0, upper = 0;
  ASSERT_EQ(SafeArrayGetLBound(a.psa, 1, &lower), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(a.psa, 1, &upper), S_OK);
  EXPECT_EQ(lower, -3);
  EXPECT_EQ(upper, 1);
  // Dimensions are numbered from 1, so 0 is as wrong as 2 for this array.
  EXPECT_EQ(SafeArrayGetLBound(a.psa, 0, &lower), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(a.psa, 2, &upper), DISP_E_BADINDEX);

  for (LONG i = -3; i <= 1; ++i) {
    const int32_t value = i * 10;
    ASSERT_EQ(SafeArrayPutElement(a.psa, &i, &value), S_OK);
  }
  int32_t* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(a.psa, reinterpret_cast<void**>(&data)), S_OK);
  EXPECT_EQ(data[0], -30);  // the lower bound is the first element in storage
  // Index 1 lies 1 - (-3) = 4 elements after the start.
  EXPECT_EQ(data[4], 10);
  // Gives back the lock; otherwise the guard could not destroy the array.
  ASSERT_EQ(SafeArrayUnaccessData(a.psa), S_OK);

  // The neighbours of the valid range come first, then the values most likely to overflow when the
  // lower bound is subtracted.
  for (LONG bad : {LONG{-4}, LONG{2}, kMinLong, kMaxLong}) {
    int32_t out = 99;
    EXPECT_EQ(SafeArrayGetElement(a.psa, &bad, &out), DISP_E_BADINDEX) << bad;
    EXPECT_EQ(out, 99);
    EXPECT_EQ(SafeArrayPutElement(a.psa, &bad, &out), DISP_E_BADINDEX) << bad;
  }
}

TEST(SafeArray, ExtremeBoundsDoNotWrap) {
  // index - lbound would overflow 32 bits for either extreme.
  ArrayGuard low{SafeArrayCreateVector(VT_I4, kMinLong, 2)};
  // Holds the indexes kMaxLong - 1 and kMaxLong. For the array above, kMaxLong - kMinLong is 2^32
  // - 1, more than a LONG can hold, and signed overflow is undefined, so the distance needs a
  // wider type.
  ArrayGuard high{SafeArrayCreateVector(VT_I4, kMaxLong - 1, 2)};
  ASSERT_NE(low.psa, nullptr);
  ASSERT_NE(high.psa, nullptr);
  int32_t out = 0;
  LONG i = kMaxLong;
  EXPECT_EQ(SafeArrayGetElement(low.psa, &i, &out), DISP_E_BADINDEX);
  i = kMinLong;
  EXPECT_EQ(SafeArrayGetElement(high.psa, &i, &out), DISP_E_BADINDEX);
  // The last valid index: extreme values are refused only when they are outside, not for their
  // size.
  i = kMaxLong;
  const int32_t value = 42;
  EXPECT_EQ(SafeArrayPutElement(high.psa, &i, &value), S_OK);
  EXPECT_EQ(SafeArrayGetElement(high.psa, &i, &out), S_OK);
  EXPECT_EQ(out, 42);
  LONG upper = 0;
  EXPECT_EQ(SafeArrayGetUBound(high.psa, 1, &upper), S_OK);
  EXPECT_EQ(upper, kMaxLong);
}

TEST(SafeArray, MultiDimensionalBoundsAndIndexing) {
  // Dimension 1: 2..4 (3 elements), dimension 2: -1..0 (2 elements).
  const SAFEARRAYBOUND bounds[] = {{3, 2}, {2, -1}};
  ArrayGuard a{SafeArrayCreate(VT_I2, 2, bounds)};
  ASSERT_NE(a.psa, nullptr);
  EXPECT_EQ(SafeArrayGetDim(a.psa), 2u);
  LONG value = 0;
  EXPECT_EQ(SafeArrayGetLBound(a.psa, 1, &value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(SafeArrayGetUBound(a.psa, 1, &value), S_OK);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(SafeArrayGetLBound(a.psa, 2, &value), S_OK);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(SafeArrayGetUBound(a.psa, 2, &value), S_OK);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(SafeArrayGetLBound(a.psa, 3, &value), DISP_E_BADINDEX);

  for (LONG j = -1; j <= 0; ++j)
    for (LONG i = 2; i <= 4; ++i) {
      const LONG idx[] = {i, j};
      // Gives 199, 299, 399 for j = -1 and 200, 300, 400 for j = 0, so each index pair has its own
      // value.
      const int16_t v = static_cast<int16_t>(i * 100 + j);
      ASSERT_EQ(SafeArrayPutElement(a.psa, idx, &v), S_OK);
    }
  // Every element is distinct: no two index pairs share storage.
  for (LONG j = -1; j <= 0; ++j)
    for (LONG i = 2; i <= 4; ++i) {
      // Read back only after all the puts, so that a later put overwriting an earlier element
      // shows.
      const LONG idx[] = {i, j};
      int16_t v = 0;
      ASSERT_EQ(SafeArrayGetElement(a.psa, idx, &v), S_OK);
      EXPECT_EQ(v, i * 100 + j);
    }
  // Dimension 1 varies fastest in storage.
  int16_t* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(a.psa, reinterpret_cast<void**>(&data)), S_OK);
  // The offset is (i - 2) + 3 * (j + 1). Element 1 is therefore the pair (3, -1) and element 3 the
  // pair (2, 0).
  EXPECT_EQ(data[1], 300 - 1);
  EXPECT_EQ(data[3], 200 + 0);
  ASSERT_EQ(SafeArrayUnaccessData(a.psa), S_OK);

  // Each pair leaves one dimension by a single step while the other index is valid, so both ends
  // of both dimensions are checked separately.
  const LONG outside[][2] = {{1, -1}, {5, 0}, {2, -2}, {2, 1}};
  for (const auto& idx : outside) {
    int16_t v = 0;
    EXPECT_EQ(SafeArrayGetElement(a.psa, idx, &v), DISP_E_BADINDEX) << idx[0] << "," << idx[1];
  }
}

TEST(SafeArray, LocksAreCountedAndRefuseDestroy) {
  // No guard here, since the test destroys the array itself as its last step.
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 1);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED);
  ASSERT_EQ(SafeArrayLock(psa), S_OK);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
  EXPECT_EQ(data, psa->pvData);
  // SafeArrayAccessData() takes a lock of its own on top of the explicit one, and each needs its
  // own release.
  EXPECT_EQ(psa->cLocks, 2u);
  // A refused destroy must leave the array whole, as the calls below go on using it.
  EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnlock(psa), S_OK);
  // Unlocking at zero is an error and must not wrap the count, or the destroy below would be
  // refused.
  EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, TextElementsAreCopiedInAndOut) {
  ArrayGuard a{SafeArrayCreateVector(VT_BSTR, 1, 2)};
  ASSERT_NE(a.psa, nullptr);
  LONG i = 1;
  // Not a valid pointer: the get must overwrite it without trying to free it. A caller therefore
  // frees its old text itself before using the variable again.
  BSTR empty = reinterpret_cast<BSTR>(0x1);
  ASSERT_EQ(SafeArrayGetElement(a.psa, &i, &empty), S_OK);
  EXPECT_EQ(empty, nullptr);  // a fresh element is the null text

  BSTR first = SysAllocString(u"first");
  ASSERT_EQ(SafeArrayPutElement(a.psa, &i, first), S_OK);
  SysFreeString(first);  // the array keeps its own copy
  BSTR second = SysAllocString(u"second");
  ASSERT_EQ(SafeArrayPutElement(a.psa, &i, second), S_OK);  // replaces and frees "first"
  SysFreeString(second);

  BSTR out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(a.psa, &i, &out), S_OK);
  EXPECT_EQ(BstrView(out), u"second");
  BSTR again = nullptr;
  ASSERT_EQ(SafeArrayGetElement(a.psa, &i, &again), S_OK);
  EXPECT_NE(again, out);  // each get is the caller's own copy
  SysFreeString(out);
  SysFreeString(again);

  // Putting the element's own text back in is safe.
  BSTR* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(a.psa, reinterpret_cast<void**>(&data)), S_OK);
  // This is the array's own pointer, not a copy. A put that freed the old text before copying the
  // new one would read freed memory here.
  BSTR stored = data[0];
  ASSERT_EQ(SafeArrayUnaccessData(a.psa), S_OK);
  ASSERT_EQ(SafeArrayPutElement(a.psa, &i, stored), S_OK);
  ASSERT_EQ(SafeArrayGetElement(a.psa, &i, &out), S_OK);
  EXPECT_EQ(BstrView(out), u"second");
  SysFreeString(out);

  // For texts null is a value, unlike for scalars and variants, where a null source is refused.
  ASSERT_EQ(SafeArrayPutElement(a.psa, &i, nullptr), S_OK);  // the null text frees the old one
  ASSERT_EQ(SafeArrayGetElement(a.psa, &i, &out), S_OK);
  EXPECT_EQ(out, nullptr);
}

TEST(SafeArray, InterfaceElementsHoldReferences) {
  // Declared outside the block so that they outlive the array that refers to them.
  CCountingUnknown a, b;
  {
    ArrayGuard arr{SafeArrayCreateVector(VT_UNKNOWN, 0, 2)};
    ASSERT_NE(arr.psa, nullptr);
    LONG i = 0;
    ASSERT_EQ(SafeArrayPutElement(arr.psa, &i, static_cast<IUnknown*>(&a)), S_OK);
    EXPECT_EQ(a.Extra(), 1u);
    // The put takes one reference and drops one, so the count stays at 1. Taking the new one first
    // matters when the array holds the last reference.
    ASSERT_EQ(SafeArrayPutElement(arr.psa, &i, static_cast<IUnknown*>(&a)), S_OK);  // same again
    EXPECT_EQ(a.Extra(), 1u);
    ASSERT_EQ(SafeArrayPutElement(arr.psa, &i, static_cast<IUnknown*>(&b)), S_OK);
    EXPECT_EQ(a.Extra(), 0u);
    EXPECT_EQ(b.Extra(), 1u);

    IUnknown* out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(arr.psa, &i, &out), S_OK);
    EXPECT_EQ(out, &b);
    // One reference belongs to the array and one to the caller, who has to release it.
    EXPECT_EQ(b.Extra(), 2u);
    out->Release();

    i = 1;
    ASSERT_EQ(SafeArrayPutElement(arr.psa, &i, static_cast<IUnknown*>(&a)), S_OK);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(arr.psa, &copy), S_OK);
    // Slot 0 holds b and slot 1 holds a, and each is now held once by either array.
    EXPECT_EQ(a.Extra(), 2u);
    EXPECT_EQ(b.Extra(), 2u);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
    EXPECT_EQ(a.Extra(), 1u);
    EXPECT_EQ(b.Extra(), 1u);
  }
  // Destroying the array released its elements.
  EXPECT_EQ(a.Extra(), 0u);
  EXPECT_EQ(b.Extra(), 0u);
}

TEST(SafeArray, VariantElementsAreDeepCopies) {
  CCountingUnknown unk;
  ArrayGuard arr{SafeArrayCreateVector(VT_VARIANT, 0, 3)};
  ASSERT_NE(arr.psa, nullptr);

  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"in a variant");
  VARIANT u;
  VariantInit(&u);
  u.vt = VT_UNKNOWN;
  u.punkVal = &unk;
  // u owns this reference, and VariantClear(&u) gives it back below.
  unk.AddRef();

  LONG i = 0;
  ASSERT_EQ(SafeArrayPutElement(arr.psa, &i, &text), S_OK);
  i = 1;
  ASSERT_EQ(SafeArrayPutElement(arr.psa, &i, &u), S_OK);
  // One reference for u and one for the element's copy.
  EXPECT_EQ(unk.Extra(), 2u);
  VariantClear(&u);

  VARIANT out;
  VariantInit(&out);
  i = 0;
  ASSERT_EQ(SafeArrayGetElement(arr.psa, &i, &out), S_OK);
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_NE(out.bstrVal, text.bstrVal);
  EXPECT_EQ(BstrView(out.bstrVal), u"in a variant");
  // Getting into a variant that holds something frees what it held.
  i = 1;
  // Unlike a plain BSTR output, a variant output is cleared first, so it must be initialised
  // before the call.
  ASSERT_EQ(SafeArrayGetElement(arr.psa, &i, &out), S_OK);
  EXPECT_EQ(out.vt, VT_UNKNOWN);
  EXPECT_EQ(unk.Extra(), 2u);
  VariantClear(&out);

  // Replacing a variant element clears what it held.
  ASSERT_EQ(SafeArrayPutElement(arr.psa, &i, &text), S_OK);
  // out was cleared and the element replaced, so no reference is left.
  EXPECT_EQ(unk.Extra(), 0u);

  // A copy of the array owns its own texts.
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(arr.psa, &copy), S_OK);
  // Copying must not leave the source locked.
  EXPECT_EQ(arr.psa->cLocks, 0u);
  VARIANT* original = nullptr;
  VARIANT* copied = nullptr;
  ASSERT_EQ(SafeArrayAccessData(arr.psa, reinterpret_cast<void**>(&original)), S_OK);
  ASSERT_EQ(SafeArrayAccessData(copy, reinterpret_cast<void**>(&copied)), S_OK);
  EXPECT_NE(copied[0].bstrVal, original[0].bstrVal);
  EXPECT_EQ(BstrView(copied[0].bstrVal), u"in a variant");
  // Slot 2 was never put, so it is an empty variant in the source and in the copy.
  EXPECT_EQ(copied[2].vt, VT_EMPTY);
  ASSERT_EQ(SafeArrayUnaccessData(copy), S_OK);
  ASSERT_EQ(SafeArrayUnaccessData(arr.psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);

  EXPECT_EQ(SafeArrayPutElement(arr.psa, &i, nullptr), E_INVALIDARG);
  VariantClear(&text);
}

TEST(SafeArray, CopyKeepsBoundsAndScalarValues) {
  const SAFEARRAYBOUND bounds[] = {{2, 5}, {3, -7}};
  ArrayGuard a{SafeArrayCreate(VT_R8, 2, bounds)};
  ASSERT_NE(a.psa, nullptr);
  // The last element in both dimensions, at offset 1 + 2 * 2 = 5 of 6, so a copy that stops short
  // loses it.
  const LONG idx[] = {6, -5};
  const double value = 3.75;
  ASSERT_EQ(SafeArrayPutElement(a.psa, idx, &value), S_OK);
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayLock(a.psa), S_OK);  // a locked array may still be copied
  ASSERT_EQ(SafeArrayCopy(a.psa, &copy), S_OK);
  ASSERT_EQ(SafeArrayUnlock(a.psa), S_OK);
  ArrayGuard c{copy};
  // The lock count belongs to the source and is not copied with it.
  EXPECT_EQ(copy->cLocks, 0u);
  EXPECT_EQ(SafeArrayGetDim(copy), 2u);
  LONG bound = 0;
  EXPECT_EQ(SafeArrayGetLBound(copy, 2, &bound), S_OK);
  EXPECT_EQ(bound, -7);
  EXPECT_EQ(SafeArrayGetUBound(copy, 1, &bound), S_OK);
  EXPECT_EQ(bound, 6);
  double out = 0;
  ASSERT_EQ(SafeArrayGetElement(copy, idx, &out), S_OK);
  EXPECT_EQ(out, 3.75);

  // An invalid start value shows that copying a null array really writes null.
  SAFEARRAY* none = reinterpret_cast<SAFEARRAY*>(0x1);
  EXPECT_EQ(SafeArrayCopy(nullptr, &none), S_OK);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(SafeArrayCopy(a.psa, nullptr), E_INVALIDARG);
}

TEST(SafeArray, EmptyDimensionHasNoElements) {
  ArrayGuard a{SafeArrayCreateVector(VT_BSTR, 0, 0)};
  ASSERT_NE(a.psa, nullptr);
  LONG upper = 0;
  EXPECT_EQ(SafeArrayGetUBound(a.psa, 1, &upper), S_OK);
  // With no elements the upper bound is one below the lower, 0 + 0 - 1.
  EXPECT_EQ(upper, -1);
  LONG i = 0;
  BSTR out = nullptr;
  EXPECT_EQ(SafeArrayGetElement(a.psa, &i, &out), DISP_E_BADINDEX);
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(a.psa, &copy), S_OK);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

TEST(SafeArray, NullArgumentsAreRefused) {
  LONG i = 0, bound = 0;
  int32_t v = 0;
  VARTYPE vt = 0;
  // Destroying nothing succeeds, while the calls below that return a status refuse a null array.
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
  EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
  EXPECT_EQ(SafeArrayGetElemsize(nullptr), 0u);
  EXPECT_EQ(SafeArrayGetVartype(nullptr, &vt), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &bound), E_INVALIDARG);
  EXPECT_EQ(SafeArrayLock(nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayUnlock(nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetElement(nullptr, &i, &v), E_INVALIDARG);
  ArrayGuard a{SafeArrayCreateVector(VT_I4, 0, 1)};
  EXPECT_EQ(SafeArrayGetElement(a.psa, nullptr, &v), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetElement(a.psa, &i, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayPutElement(a.psa, &i, nullptr), E_INVALIDARG);
  EXPECT_EQ(SafeArrayAccessData(a.psa, nullptr), E_INVALIDARG);
  // A refused access must not keep the lock, or the guard's destroy would fail.
  EXPECT_EQ(a.psa->cLocks, 0u);
}

}  // namespace
