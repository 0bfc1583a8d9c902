#include "plugin/DiscussMap.h"

#include <cstring>

namespace {

uint32_t LittleEndianWord(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

uint32_t CDiscussMap::HashKey(const GUID& key) {
  // The in-memory form is spelled out byte by byte so that the bucket does not depend on the
  // byte order of the machine.
  const uint8_t bytes[16] = {uint8_t(key.Data1),
                             uint8_t(key.Data1 >> 8),
                             uint8_t(key.Data1 >> 16),
                             uint8_t(key.Data1 >> 24),
                             uint8_t(key.Data2),
                             uint8_t(key.Data2 >> 8),
                             uint8_t(key.Data3),
                             uint8_t(key.Data3 >> 8),
                             key.Data4[0],
                             key.Data4[1],
                             key.Data4[2],
                             key.Data4[3],
                             key.Data4[4],
                             key.Data4[5],
                             key.Data4[6],
                             key.Data4[7]};
  uint32_t nSum = 0;
  for (int i = 0; i < 16; i += 4) nSum += LittleEndianWord(bytes + i);
  return nSum % kBucketCount;
}

CDiscussMap::CAssoc** CDiscussMap::FindLink(const GUID& key) const {
  if (!m_pBuckets) return nullptr;
  CAssoc** ppLink = &m_pBuckets[HashKey(key)];
  for (; *ppLink; ppLink = &(*ppLink)->pNext)
    if (std::memcmp(&(*ppLink)->key, &key, sizeof(GUID)) == 0) return ppLink;
  return nullptr;
}

Discuss_DocView* CDiscussMap::Lookup(const GUID& key) const {
  CAssoc** ppLink = FindLink(key);
  return ppLink ? (*ppLink)->pValue : nullptr;
}

void CDiscussMap::SetAt(const GUID& key, Discuss_DocView* pValue) {
  if (CAssoc** ppLink = FindLink(key)) {
    (*ppLink)->pValue = pValue;
    return;
  }
  if (!m_pBuckets) m_pBuckets = std::make_unique<CAssoc*[]>(kBucketCount);  // zeroed
  CAssoc* pAssoc = NewAssoc();
  CAssoc*& pHead = m_pBuckets[HashKey(key)];
  pAssoc->key = key;
  pAssoc->pValue = pValue;
  pAssoc->pNext = pHead;
  pHead = pAssoc;
}

bool CDiscussMap::RemoveKey(const GUID& key) {
  CAssoc** ppLink = FindLink(key);
  if (!ppLink) return false;
  CAssoc* pAssoc = *ppLink;
  *ppLink = pAssoc->pNext;
  FreeAssoc(pAssoc);
  return true;
}

void CDiscussMap::RemoveAll() {
  m_pBuckets.reset();
  m_blocks.clear();
  m_pFreeList = nullptr;
  m_nCount = 0;
}

CDiscussMap::CAssoc* CDiscussMap::NewAssoc() {
  if (!m_pFreeList) {
    // A fresh block of entries, all of them put on the free list.
    auto block = std::make_unique<CAssoc[]>(kBlockSize);
    for (std::size_t i = kBlockSize; i-- > 0;) {
      block[i].pNext = m_pFreeList;
      m_pFreeList = &block[i];
    }
    m_blocks.push_back(std::move(block));
  }
  CAssoc* pAssoc = m_pFreeList;
  m_pFreeList = pAssoc->pNext;
  ++m_nCount;
  return pAssoc;
}

void CDiscussMap::FreeAssoc(CAssoc* pAssoc) {
  pAssoc->pNext = m_pFreeList;
  pAssoc->pValue = nullptr;
  m_pFreeList = pAssoc;
  // The last entry gone: the blocks go too, as the map's own storage is only worth keeping
  // while it holds something.
  if (--m_nCount == 0) RemoveAll();
}
