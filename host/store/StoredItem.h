// A data item in the form the data store keeps it: each property as bytes. Time, Aux, Text,
// Body, Files and ResultValue in the variant byte form (host/store/VariantCodec.h), Target,
// Sender and ExtraIds as their identifier buffers, State and ResultCode as numbers. The byte
// fields travel to and from the store's row as one block (PackStoredFields), so that reading an
// item takes one column from the row instead of nine.
//
// Reading takes what any ITEWPluginData gives (the host's own items and the plug-in's alike);
// making gives back a CTEWPluginData equal to the item that was read.
#pragma once

#include "common/ITEWPluginData.h"

#include <cstddef>
#include <string>
#include <string_view>

// The byte fields, in the order of the store's columns.
enum StoredField : std::size_t {
  kFieldTime,
  kFieldAux,
  kFieldTarget,
  kFieldSender,
  kFieldExtraIds,
  kFieldText,
  kFieldBody,
  kFieldFiles,
  kFieldResultValue,
  kStoredFieldCount
};

// An item's fields are bounded so that one item cannot exhaust the store or the reader's memory.
inline constexpr std::size_t kMaxStoredItemBytes = std::size_t{256} << 20;

template <class Bytes>
struct CStoredItemOf {
  Bytes fields[kStoredFieldCount];
  int32_t nState = 0;
  int32_t nResultCode = 0;
};
using CStoredItem = CStoredItemOf<std::string>;           // read from an item, to be written
using CStoredItemView = CStoredItemOf<std::string_view>;  // read from the store, to be made

// The fields of an item as views into it.
CStoredItemView ViewOf(const CStoredItem& item);

// The byte fields in one block, in the order of StoredField: each field's length in four bytes,
// least significant first, then its bytes. False (and *pOut empty) when a field is longer than
// four bytes can count.
bool PackStoredFields(const CStoredItemView& item, std::string* pOut);
// The byte fields of a block that PackStoredFields wrote, as views into the block (State and
// ResultCode are left alone). False for bytes that are no such block: a length running past the
// end, bytes after the last field.
bool UnpackStoredFields(std::string_view block, CStoredItemView* pOut);

// Reads every property of pItem. The identifier lists come from the item's control interface as
// buffers; an item without one gives them as texts, which must all read back as identifiers.
// E_INVALIDARG for a null item, for a value that cannot be stored (an interface, a Files value
// that is neither empty nor a text nor an array of texts, an identifier buffer that is malformed,
// an identifier text that does not read back), and for an item larger than kMaxStoredItemBytes;
// the item's own failure when it does not answer a getter.
HRESULT ReadStoredItem(ITEWPluginData* pItem, CStoredItem* pOut);

// A new CTEWPluginData (one reference, the caller's) holding the stored fields. E_FAIL, with
// *ppItem null, for fields that are not what ReadStoredItem writes.
HRESULT MakeStoredItem(const CStoredItemView& stored, ITEWPluginData** ppItem);
