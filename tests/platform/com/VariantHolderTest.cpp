#include "platform/com/VariantHolder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/platform/com/CountingUnknown.h"

namespace {

using pvtest::CCountingUnknown;

// Holds a reference to object in v.
void PutObject(VARIANT* v, CCountingUnknown* object) {
  object->AddRef();
  v->vt = VT_UNKNOWN;
  v->punkVal = object;
}

// What each place holds: the index of its object, or '-' when it is empty.
template <std::size_t N>
std::string Places(const CVariantArrayHolder<N>& values,
                   const std::array<CCountingUnknown, 4>& objects) {
  std::string places;
  for (std::size_t n = 0; n < N; ++n) {
    char c = values[n].vt == VT_EMPTY ? '-' : '?';
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (values[n].vt == VT_UNKNOWN && values[n].punkVal == &objects[i]) c = char('0' + i);
    places.push_back(c);
  }
  return places;
}

TEST(VariantHolder, SwappedValuesGoWithTheirNewHolders) {
  CCountingUnknown a, b;
  {
    CVariantHolder first, second;
    PutObject(&first.v, &a);
    PutObject(&second.v, &b);
    first.Swap(second);
    EXPECT_EQ(first.v.punkVal, &b);
    EXPECT_EQ(second.v.punkVal, &a);
    EXPECT_EQ(a.Extra() + b.Extra(), 2u);  // nothing released or taken by the swap
  }
  EXPECT_EQ(a.Extra() + b.Extra(), 0u);
}

// Each operation on a block of values, starting from objects 0 1 2 3 in the first four places
// of five: what the places hold after it, and which objects are still referenced.
TEST(VariantHolder, ABlockOfValuesFreesEachValueOnceWhereverItMoves) {
  const struct {
    const char* szWhat;
    void (*apply)(CVariantArrayHolder<5>&);
    const char* szPlaces;
    const char* szHeld;  // '1' per object still referenced by the block
  } cases[] = {
      {"nothing", [](CVariantArrayHolder<5>&) {}, "0123-", "1111"},
      {"clear a range", [](CVariantArrayHolder<5>& v) { v.Clear(1, 3); }, "0--3-", "1001"},
      {"clear past the end", [](CVariantArrayHolder<5>& v) { v.Clear(3, 99); }, "012--", "1110"},
      {"move to an empty place", [](CVariantArrayHolder<5>& v) { v.Move(1, 4); }, "0-231", "1111"},
      {"move over a value", [](CVariantArrayHolder<5>& v) { v.Move(3, 0); }, "312--", "0111"},
      {"move onto itself", [](CVariantArrayHolder<5>& v) { v.Move(2, 2); }, "0123-", "1111"},
      {"erase the first", [](CVariantArrayHolder<5>& v) { v.Erase(0, 4); }, "123--", "0111"},
      {"erase the last", [](CVariantArrayHolder<5>& v) { v.Erase(3, 4); }, "012--", "1110"},
      {"erase outside the count", [](CVariantArrayHolder<5>& v) { v.Erase(3, 2); }, "0123-",
       "1111"},
      {"erase with a count past the end", [](CVariantArrayHolder<5>& v) { v.Erase(1, 99); },
       "023--", "1011"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szWhat);
    std::array<CCountingUnknown, 4> objects;
    {
      CVariantArrayHolder<5> values;
      for (std::size_t i = 0; i < objects.size(); ++i) PutObject(&values[i], &objects[i]);
      c.apply(values);
      EXPECT_EQ(Places(values, objects), c.szPlaces);
      std::string held;
      for (const CCountingUnknown& object : objects) held += std::to_string(object.Extra());
      EXPECT_EQ(held, c.szHeld);
    }
    // The block let go of whatever it still held.
    for (const CCountingUnknown& object : objects) EXPECT_EQ(object.Extra(), 0u);
  }
}

}  // namespace
