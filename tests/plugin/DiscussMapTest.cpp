// The registry's hash map: its bucket function and the order and separation of its chains.
#include "plugin/DiscussMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

GUID G(const char* szText) {
  GUID g{};
  EXPECT_TRUE(GuidFromString(std::string_view(szText), &g)) << szText;
  return g;
}

// Records are only filed, never looked into: any distinct addresses do.
Discuss_DocView* Value(int n) {
  return reinterpret_cast<Discuss_DocView*>(std::uintptr_t(n) * 8);
}

TEST(DiscussMapTest, BucketOfTheKeysThatPinTheHash) {
  struct Case {
    const char* szKey;
    uint32_t nBucket;
  } const cases[] = {
      // The last byte is the top byte of the fourth word: 0x01000000 % 17.
      {"{00000000-0000-0000-0000-000000000001}", 1},
      // Words 0xD3CFF443 + 0x4C6B4D86 + 0x0EE337B9 + 0x81CDABDD: Data2 and Data3 little-endian.
      {"{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}", 0},
      {"{0CBE47AF-8A37-4F44-BBE2-A5A04BA2A8D0}", 13},
      // Four words of 0xFFFFFFFF: the sum wraps at 32 bits to 0xFFFFFFFC (an unwrapped sum
      // would give 0).
      {"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", 14},
      {"{00000000-0000-0000-0000-000000000000}", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CDiscussMap::HashKey(G(c.szKey)), c.nBucket) << c.szKey;
}

TEST(DiscussMapTest, BucketsAppearWithTheFirstEntry) {
  CDiscussMap map;
  EXPECT_FALSE(map.HasBuckets());
  EXPECT_EQ(map.Lookup(G("{00000000-0000-0000-0000-000000000001}")), nullptr);
  EXPECT_FALSE(map.HasBuckets());
  map.SetAt(G("{00000000-0000-0000-0000-000000000001}"), Value(1));
  EXPECT_TRUE(map.HasBuckets());
  map.RemoveAll();
  EXPECT_FALSE(map.HasBuckets());
  EXPECT_TRUE(map.IsEmpty());
}

TEST(DiscussMapTest, KeysWithTheSameWordSumAreToldApart) {
  // Each key's words add up to 1: the same bucket, different keys.
  const GUID a = G("{00000001-0000-0000-0000-000000000000}");
  const GUID b = G("{00000000-0001-0000-0000-000000000000}");
  const GUID c = G("{00000000-0000-0000-0100-000000000000}");
  ASSERT_EQ(CDiscussMap::HashKey(a), CDiscussMap::HashKey(b));
  ASSERT_EQ(CDiscussMap::HashKey(a), CDiscussMap::HashKey(c));

  CDiscussMap map;
  map.SetAt(a, Value(1));
  map.SetAt(b, Value(2));
  map.SetAt(c, Value(3));
  EXPECT_EQ(map.GetCount(), 3u);
  EXPECT_EQ(map.Lookup(a), Value(1));
  EXPECT_EQ(map.Lookup(b), Value(2));
  EXPECT_EQ(map.Lookup(c), Value(3));
  // The same bucket (by another sum), and not filed.
  EXPECT_EQ(map.Lookup(G("{00000000-0000-0001-0000-000000000000}")), nullptr);

  // A new entry goes to the head of its chain: the chain is visited newest first.
  std::vector<Discuss_DocView*> order;
  map.ForEach([&](const GUID&, Discuss_DocView* p) { order.push_back(p); });
  EXPECT_EQ(order, (std::vector<Discuss_DocView*>{Value(3), Value(2), Value(1)}));

  EXPECT_TRUE(map.RemoveKey(b));
  EXPECT_FALSE(map.RemoveKey(b));
  EXPECT_EQ(map.Lookup(a), Value(1));
  EXPECT_EQ(map.Lookup(b), nullptr);
  EXPECT_EQ(map.Lookup(c), Value(3));
}

TEST(DiscussMapTest, SettingAFiledKeyReplacesItsValue) {
  CDiscussMap map;
  const GUID key = G("{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}");
  map.SetAt(key, Value(1));
  map.SetAt(key, Value(2));
  EXPECT_EQ(map.GetCount(), 1u);
  EXPECT_EQ(map.Lookup(key), Value(2));
}

TEST(DiscussMapTest, ManyEntriesAcrossBlocksSurviveRemovalAndReuse) {
  // More than two blocks of entries, half of them removed and filed again from the free list.
  CDiscussMap map;
  auto key = [](int n) {
    GUID g{};
    g.Data1 = static_cast<uint32_t>(n * 7919);
    g.Data4[7] = static_cast<uint8_t>(n);
    return g;
  };
  for (int i = 0; i < 35; ++i) map.SetAt(key(i), Value(i + 1));
  for (int i = 0; i < 35; i += 2) EXPECT_TRUE(map.RemoveKey(key(i)));
  for (int i = 0; i < 35; i += 2) map.SetAt(key(i), Value(100 + i));
  EXPECT_EQ(map.GetCount(), 35u);
  for (int i = 0; i < 35; ++i)
    EXPECT_EQ(map.Lookup(key(i)), i % 2 ? Value(i + 1) : Value(100 + i)) << i;
  std::size_t nVisited = 0;
  map.ForEach([&](const GUID&, Discuss_DocView*) { ++nVisited; });
  EXPECT_EQ(nVisited, 35u);
  // Removing the last entry lets go of the storage; the map starts over cleanly.
  for (int i = 0; i < 35; ++i) EXPECT_TRUE(map.RemoveKey(key(i)));
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_FALSE(map.HasBuckets());
  map.SetAt(key(1), Value(1));
  EXPECT_EQ(map.Lookup(key(1)), Value(1));
}

}  // namespace
