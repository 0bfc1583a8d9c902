// What the plug-in does with a complete incoming item before and while it writes it to the
// host's data store. Both ways into the store (a discussion's record, and items of discussions
// without one) use these.
#pragma once

#include "common/ITEWPluginData.h"
#include "kestrum/PluginDataStore.h"

#include <string>
#include <string_view>

// The item's body file as the plug-in reads it: every ".zip" (exact case) of the path becomes
// ".RTF".
std::string UnpackedFilePath(std::string_view path);

// Unpacks the item's zipped body file: when Files is one non-empty text and its unpacked path
// differs (without regard to case), the archive is unzipped there; on success Files becomes the
// unpacked path and the archive is deleted. In every other case the item and its files stay as
// they are.
void UnpackItemFiles(ITEWPluginData* pItem);

// Saves the item, files the key under the item's target and commits. True when all three
// succeeded; pKey, when given, then receives the item's key in the store. A link or commit that
// fails takes the saved entry out again, so that the store holds no entry that no discussion
// lists.
bool WriteItemToStore(ITEWPluginDataStore* pStore, ITEWPluginData* pItem, VARIANT* pKey = nullptr);

// Whether two of the store's keys name the same entry: equal integers (of any width) or equal
// texts; anything else names nothing.
bool IsSameStoreKey(const VARIANT& a, const VARIANT& b);

// The item's State, 0 when it does not answer.
LONG ItemState(ITEWPluginData* pItem);
inline bool IsItemComplete(ITEWPluginData* pItem) {
  return ItemState(pItem) == TEWPLUGINDATA_STATE_COMPLETE;
}
