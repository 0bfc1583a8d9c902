// A data store fake: items kept in memory under integer keys (VT_I4, from 1), filed by
// discussion, newest first. QueryDataItems hands out a query object whose position 7 gives an
// IEnumVARIANT over a snapshot of the discussion's keys; both are counted objects of their own,
// and LiveQueryObjects() tells whether every one of them was released.
#pragma once

#include "kestrum/PluginDataStore.h"
#include "tests/support/FakeObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pvtest {

class FakeDataStore : public FakeObject {
 public:
  explicit FakeDataStore(CallLog* log = nullptr);
  ~FakeDataStore() override;

  ITEWPluginDataStore* Get() { return &m_xStore; }

  // Puts an item into the store and files it under the discussion, as a save, link and commit
  // would; returns its key. Not recorded.
  int32_t AddStoredItem(IUnknown* item, const GUID& discussion);
  // The stored item's identity (IUnknown) under key (no new reference), or null.
  IUnknown* StoredItem(int32_t key) const;
  std::size_t StoredCount() const { return m_items.size(); }
  // The keys filed under the discussion, newest first.
  std::vector<int32_t> KeysOf(const GUID& discussion) const;
  // Whether the key is filed under any discussion.
  bool IsFiled(int32_t key) const;
  // Commits so far.
  int Commits() const { return m_nCommits; }
  // Query objects and enumerators not yet released.
  int LiveQueryObjects() const { return *m_pLive; }

  DECLARE_INTERFACE_MAP()

 private:
  // Each item's IUnknown identity, held with one reference, under its key.
  std::map<int32_t, IUnknown*> m_items;
  std::map<std::string, std::vector<int32_t>> m_links;  // by braced GUID text
  int32_t m_nNextKey = 1;
  int m_nCommits = 0;
  std::shared_ptr<int> m_pLive = std::make_shared<int>(0);

  class XStore : public CInterfacePart<FakeDataStore, ITEWPluginDataStore> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT Reserved3() override;
    HRESULT Reserved4() override;
    HRESULT Reserved5() override;
    HRESULT Reserved6() override;
    HRESULT SaveDataItem(ITEWPluginData* item, VARIANT* key) override;
    HRESULT LinkDataItem(VARIANT key, VARIANT discussId) override;
    HRESULT GetDataItem(VARIANT key, LONG flags, ITEWPluginData** item) override;
    HRESULT DeleteDataItem(VARIANT discussId, VARIANT key) override;
    HRESULT Commit() override;
    HRESULT QueryDataItems(VARIANT discussId, IUnknown** query) override;
  } m_xStore{this};
};

}  // namespace pvtest
