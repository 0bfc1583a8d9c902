// The plug-in's registry of discussions: a hash map from a discussion's GUID to its record.
//
// The layout is the one the system has always used, so that the order in which records are
// visited stays the same: 17 buckets allocated at the first insertion, entries allocated in
// blocks of 10 and recycled through a free list, a new entry at the head of its bucket's chain.
// The map does not own the records it files.
#pragma once

#include "platform/com/Guid.h"

#include <cstddef>
#include <memory>
#include <vector>

struct Discuss_DocView;

class CDiscussMap {
 public:
  static constexpr uint32_t kBucketCount = 17;
  static constexpr std::size_t kBlockSize = 10;

  CDiscussMap() = default;
  CDiscussMap(const CDiscussMap&) = delete;
  CDiscussMap& operator=(const CDiscussMap&) = delete;
  ~CDiscussMap() = default;

  // The bucket of a key: the GUID's 16 bytes in memory order (Data1, Data2, Data3 little-endian,
  // then Data4) read as four little-endian 32-bit words, summed with wrap-around, modulo 17.
  static uint32_t HashKey(const GUID& key);

  // The record filed under key, or null.
  Discuss_DocView* Lookup(const GUID& key) const;
  // Files pValue under key, replacing what was filed there before.
  void SetAt(const GUID& key, Discuss_DocView* pValue);
  // False when nothing was filed under key.
  bool RemoveKey(const GUID& key);
  // Forgets every entry and frees the buckets and blocks; the records are the caller's.
  void RemoveAll();

  std::size_t GetCount() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }
  bool HasBuckets() const { return m_pBuckets != nullptr; }

  // Visits every entry, bucket by bucket, each chain from its head. fn must not change the map.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    if (!m_pBuckets) return;
    for (uint32_t i = 0; i < kBucketCount; ++i)
      for (const CAssoc* p = m_pBuckets[i]; p; p = p->pNext) fn(p->key, p->pValue);
  }

 private:
  struct CAssoc {
    CAssoc* pNext;
    GUID key;
    Discuss_DocView* pValue;
  };

  CAssoc* NewAssoc();
  void FreeAssoc(CAssoc* pAssoc);
  CAssoc** FindLink(const GUID& key) const;

  std::unique_ptr<CAssoc*[]> m_pBuckets;
  std::vector<std::unique_ptr<CAssoc[]>> m_blocks;
  CAssoc* m_pFreeList = nullptr;
  std::size_t m_nCount = 0;
};
