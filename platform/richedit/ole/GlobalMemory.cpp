// Global memory: movable blocks handed out by number, not by address. Every handle is checked
// against a table, so a freed, forged or foreign handle is refused instead of being followed;
// handles are never reused, so one freed twice stays refused.
#include "platform/richedit/ole/OleObjects.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct CGlobalBlock {
  std::unique_ptr<std::byte[]> pBytes;
  std::size_t nSize = 0;
  UINT nLocks = 0;
};

struct CGlobalTable {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, CGlobalBlock> blocks;
  std::uintptr_t nNext = 1;
};

CGlobalTable& Table() {
  // Never destroyed: media may be released while the process winds down.
  static CGlobalTable* pTable = new CGlobalTable;
  return *pTable;
}

// A handle is a counter with a tag bit, never an address: it cannot be followed by mistake.
std::uintptr_t KeyOf(HGLOBAL hMem) {
  return reinterpret_cast<std::uintptr_t>(hMem);
}

HGLOBAL HandleOf(std::uintptr_t nKey) {
  return reinterpret_cast<HGLOBAL>(nKey);
}

CGlobalBlock* Find(CGlobalTable& table, HGLOBAL hMem) {
  if (!hMem) return nullptr;
  auto it = table.blocks.find(KeyOf(hMem));
  return it == table.blocks.end() ? nullptr : &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT /*uFlags*/, std::size_t dwBytes) {
  if (dwBytes > kMaxGlobalBytes) return nullptr;
  CGlobalBlock block;
  // Always zeroed: a receiver never sees another block's leftovers. One byte at least, so that
  // an empty block still locks to a valid address.
  block.pBytes.reset(new (std::nothrow) std::byte[dwBytes == 0 ? 1 : dwBytes]());
  if (!block.pBytes) return nullptr;
  block.nSize = dwBytes;
  CGlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  const std::uintptr_t nKey = (table.nNext++ << 4) | 0x1;
  table.blocks.emplace(nKey, std::move(block));
  return HandleOf(nKey);
}

void* GlobalLock(HGLOBAL hMem) {
  CGlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  CGlobalBlock* pBlock = Find(table, hMem);
  if (!pBlock) return nullptr;
  ++pBlock->nLocks;
  return pBlock->pBytes.get();
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  CGlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  CGlobalBlock* pBlock = Find(table, hMem);
  if (!pBlock || pBlock->nLocks == 0) return FALSE;
  // Still locked by someone else: TRUE, as the platform answers.
  return --pBlock->nLocks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL hMem) {
  CGlobalTable& table = Table();
  std::lock_guard lock(table.mutex);
  CGlobalBlock* pBlock = Find(table, hMem);
  return pBlock ? pBlock->nSize : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  CGlobalTable& table = Table();
  std::unique_ptr<std::byte[]> pFreed;  // freed outside the lock
  {
    std::lock_guard lock(table.mutex);
    auto it = hMem ? table.blocks.find(KeyOf(hMem)) : table.blocks.end();
    // A block someone still has locked keeps its bytes: freeing it would leave their address
    // dangling. The handle comes back as the sign of failure.
    if (it == table.blocks.end() || it->second.nLocks > 0) return hMem;
    pFreed = std::move(it->second.pBytes);
    table.blocks.erase(it);
  }
  return nullptr;
}
