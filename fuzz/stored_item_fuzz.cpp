// Fuzzes reading an item from the data store: the input is the block of an item's byte fields as
// a damaged or foreign file could hold it. A block that makes an item must give one that is
// stored again without failure, and whose stored form makes the same item again, byte for byte.
// Any crash, leak, undefined behaviour or difference is a bug.
#include "common/ITEWPluginData.h"
#include "host/store/StoredItem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool bCondition) {
  if (!bCondition) std::abort();
}

// The item the view makes, stored again as a block; false when the view makes no item.
bool Restore(const CStoredItemView& view, CStoredItem* pStored, std::string* pBlock) {
  ITEWPluginData* pItem = nullptr;
  if (MakeStoredItem(view, &pItem) != S_OK) {
    Check(pItem == nullptr);
    return false;
  }
  Check(ReadStoredItem(pItem, pStored) == S_OK);
  pItem->Release();
  Check(PackStoredFields(ViewOf(*pStored), pBlock));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first two bytes are the item's State and ResultCode; the rest is the block.
  if (size < 2) return 0;
  CStoredItemView view;
  view.nState = int8_t(data[0]);
  view.nResultCode = int8_t(data[1]);
  if (!UnpackStoredFields(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2),
                          &view))
    return 0;

  CStoredItem first, second;
  std::string firstBlock, secondBlock;
  if (!Restore(view, &first, &firstBlock)) return 0;
  Check(first.nState == view.nState && first.nResultCode == view.nResultCode);

  CStoredItemView again;
  Check(UnpackStoredFields(firstBlock, &again));
  again.nState = first.nState;
  again.nResultCode = first.nResultCode;
  Check(Restore(again, &second, &secondBlock));
  Check(secondBlock == firstBlock);
  Check(second.nState == first.nState && second.nResultCode == first.nResultCode);
  return 0;
}
