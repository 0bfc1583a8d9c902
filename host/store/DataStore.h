// CDataStore: one owner's data store (ITEWPluginDataStore) on the user's database. The owner is
// the class id of the plug-in the store serves; several owners share one database file and one
// transaction, and each sees only its own items and links.
//
// Keys are VT_I4 row ids. A key given in is read from VT_I2, VT_I4, VT_UI4, VT_INT or VT_UINT,
// or a reference to one of them; anything else is E_INVALIDARG. A discussion identifier is a
// text that begins with the discussion's braced GUID (common/DiscussId.h); anything else is
// E_INVALIDARG. Every operation of a store whose database was refused answers E_FAIL.
#pragma once

#include "host/store/StoreStatement.h"
#include "kestrum/PluginDataStore.h"
#include "platform/com/CmdTarget.h"

#include <memory>
#include <string>

class CStoreDatabase;

class CDataStore : public CCmdTarget {
 public:
  CDataStore(std::shared_ptr<CStoreDatabase> pDatabase, const GUID& owner);

  ITEWPluginDataStore* Get() { return &m_xStore; }
  const GUID& Owner() const { return m_owner; }

  DECLARE_INTERFACE_MAP()

 private:
  class XStore : public CInterfacePart<CDataStore, ITEWPluginDataStore> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    // The whole item; the key is the new row's.
    HRESULT SaveDataItem(ITEWPluginData* item, VARIANT* key) override;
    // A key of this owner under a discussion; filing it twice keeps one link.
    HRESULT LinkDataItem(VARIANT key, VARIANT discussId) override;
    // flags 0 and 1 both give the whole item. An unknown key: E_INVALIDARG and null.
    HRESULT GetDataItem(VARIANT key, LONG flags, ITEWPluginData** item) override;
    // Only a key filed under that discussion: the item goes, with every link it has.
    HRESULT DeleteDataItem(VARIANT discussId, VARIANT key) override;
    HRESULT Commit() override;
    HRESULT QueryDataItems(VARIANT discussId, IUnknown** query) override;
  } m_xStore{this};

  // The first discussion of the owner's item under key (empty while it is filed nowhere): S_OK;
  // S_FALSE when the owner has no such item; E_FAIL when the store cannot read.
  HRESULT ItemDiscussion(int64_t nKey, std::string* pDiscussion);
  // Whether key is linked under the discussion besides its first: S_OK, S_FALSE or E_FAIL.
  HRESULT FindLink(const GuidKey& discussion, int64_t nKey);
  // Files key under the discussion in the links: S_OK, or E_FAIL (logged).
  HRESULT InsertLink(const GuidKey& discussion, int64_t nKey);
  // After the first filing went into the item's row: an item older than the newest ones, whose
  // filings are all links, gets its link at once. S_OK, or E_FAIL (logged).
  HRESULT AfterFirstFiling(const GuidKey& discussion, int64_t nKey);

  std::shared_ptr<CStoreDatabase> m_pDatabase;
  GUID m_owner;
  GuidKey m_ownerKey;
};

// The row id named by a key value, or false for a value that is not a key.
bool StoreKeyOf(const VARIANT& key, int64_t* pKey);
