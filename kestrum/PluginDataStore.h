// The host's data store: where a plug-in keeps its data items, filed by discussion.
//
// Every result is an HRESULT, S_OK on success. Keys and discussion identifiers pass as VARIANT by
// value (the caller keeps and frees its values); out-values are emptied before they are filled
// and belong to the caller. Positions 3-6 are not used by plug-ins; a host answers them with
// E_NOTIMPL.
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

// The data item interface; its definition belongs to the data-item library.
struct ITEWPluginData;

struct ITEWPluginDataStore : IUnknown {
  virtual HRESULT Reserved3() = 0;  // 3
  virtual HRESULT Reserved4() = 0;  // 4
  virtual HRESULT Reserved5() = 0;  // 5
  virtual HRESULT Reserved6() = 0;  // 6
  // Stores a copy of the item; key receives the key it was stored under.
  virtual HRESULT SaveDataItem(ITEWPluginData* item, VARIANT* key) = 0;  // 7
  // Files the stored key under the discussion.
  virtual HRESULT LinkDataItem(VARIANT key, VARIANT discussId) = 0;  // 8
  // Fetches a stored item (a counted reference). flags: 0 or 1, the host's choice of how much
  // of the item it loads.
  virtual HRESULT GetDataItem(VARIANT key, LONG flags, ITEWPluginData** item) = 0;  // 9
  // Deletes the item stored under key from the discussion.
  virtual HRESULT DeleteDataItem(VARIANT discussId, VARIANT key) = 0;  // 10
  // Makes the changes since the last commit lasting.
  virtual HRESULT Commit() = 0;  // 11
  // The keys filed under the discussion: query receives an object (a counted reference) that
  // answers ITEWPluginDataQuery.
  virtual HRESULT QueryDataItems(VARIANT discussId, IUnknown** query) = 0;  // 12

 protected:
  ~ITEWPluginDataStore() = default;
};
inline constexpr IID IID_ITEWPluginDataStore =
    GuidLiteral("{D5A974F6-0F30-4C16-872A-EA091BADD8A8}");

// The result of QueryDataItems: the keys of one discussion, newest first.
struct ITEWPluginDataQuery : IUnknown {
  virtual HRESULT Reserved3() = 0;  // 3
  virtual HRESULT Reserved4() = 0;  // 4
  virtual HRESULT Reserved5() = 0;  // 5
  virtual HRESULT Reserved6() = 0;  // 6
  // enumerator receives an object (a counted reference) that answers IEnumVARIANT over the keys.
  virtual HRESULT GetEnumerator(IUnknown** enumerator) = 0;  // 7

 protected:
  ~ITEWPluginDataQuery() = default;
};
inline constexpr IID IID_ITEWPluginDataQuery =
    GuidLiteral("{CCD9F211-00D3-43D0-BE05-713C74C510CD}");
