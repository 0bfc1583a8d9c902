#include "host/store/DataStore.h"

#include "common/DiscussId.h"
#include "host/store/KeyQuery_p.h"
#include "host/store/StoreDatabase.h"
#include "host/store/StoredItem.h"

#include <limits>
#include <new>

namespace {

// Leaves *pKey untouched when the variant yields no discussion id, so callers must test the result
// before using it.
bool DiscussionOf(const VARIANT& discussId, GuidKey* pKey) {
  GUID guid;
  if (!DiscussGuidOf(discussId, &guid)) return false;
  *pKey = ToGuidKey(guid);
  return true;
}

}  // namespace

// Takes the listed integer types, by value or by reference. Widening to 64 bits keeps unsigned
// keys positive: a VT_UI4 of 4294967295 stays that number and does not become -1. Only VT_BYREF is
// masked off, so an array of integers falls to the default and is refused.
bool StoreKeyOf(const VARIANT& key, int64_t* pKey) {
  const bool bRef = (key.vt & VT_BYREF) != 0;
  if (bRef && !key.byref) return false;
  int64_t nKey = 0;
  switch (key.vt & ~VT_BYREF) {
    case VT_I2:
      nKey = bRef ? *key.piVal : key.iVal;
      break;
    case VT_I4:
      nKey = bRef ? *key.plVal : key.lVal;
      break;
    case VT_INT:
      nKey = bRef ? *key.pintVal : key.intVal;
      break;
    case VT_UI4:
      nKey = bRef ? *key.pulVal : key.ulVal;
      break;
    case VT_UINT:
      nKey = bRef ? *key.puintVal : key.uintVal;
      break;
    default:
      return false;
  }
  *pKey = nKey;
  return true;
}

BEGIN_INTERFACE_MAP(CDataStore, CCmdTarget)
INTERFACE_PART(IID_ITEWPluginDataStore, m_xStore)
END_INTERFACE_MAP()

CDataStore::CDataStore(std::shared_ptr<CStoreDatabase> pDatabase, const GUID& owner)
    : m_pDatabase(std::move(pDatabase)), m_owner(owner), m_ownerKey(ToGuidKey(owner)) {}

// Answers S_OK with the discussion in the item's own row, S_FALSE when this owner has no such
// item, E_FAIL when the read fails. An item not filed yet has a NULL column and gives an empty
// string. S_FALSE passes SUCCEEDED, so callers compare with S_OK.
HRESULT CDataStore::ItemDiscussion(int64_t nKey, std::string* pDiscussion) {
  CStatementScope find(m_pDatabase->Get(CStoreDatabase::kItemDiscussion));
  sqlite3_bind_int64(find.Get(), 1, nKey);
  BindGuid(find.Get(), 2, m_ownerKey);
  const int rc = sqlite3_step(find.Get());
  if (rc == SQLITE_DONE) return S_FALSE;
  if (rc != SQLITE_ROW) {
    m_pDatabase->ReadFailed("looking up an item");
    return E_FAIL;
  }
  const unsigned char* szDiscussion = sqlite3_column_text(find.Get(), 0);
  // Copied at once: SQLite's text is valid only until the statement is stepped again or reset.
  pDiscussion->assign(szDiscussion ? reinterpret_cast<const char*>(szDiscussion) : "");
  return S_OK;
}

// S_OK when the link exists, S_FALSE when not. The link statements take owner, discussion, key,
// whereas ItemDiscussion binds the key first.
HRESULT CDataStore::FindLink(const GuidKey& discussion, int64_t nKey) {
  CStatementScope find(m_pDatabase->Get(CStoreDatabase::kLinkExists));
  BindGuid(find.Get(), 1, m_ownerKey);
  BindGuid(find.Get(), 2, discussion);
  sqlite3_bind_int64(find.Get(), 3, nKey);
  const int rc = sqlite3_step(find.Get());
  if (rc == SQLITE_ROW) return S_OK;
  if (rc == SQLITE_DONE) return S_FALSE;
  m_pDatabase->ReadFailed("looking up a link");
  return E_FAIL;
}

HRESULT CDataStore::InsertLink(const GuidKey& discussion, int64_t nKey) {
  CStoreDatabase& db = *m_pDatabase;
  CStatementScope insert(db.Get(CStoreDatabase::kInsertLink));
  BindGuid(insert.Get(), 1, m_ownerKey);
  BindGuid(insert.Get(), 2, discussion);
  sqlite3_bind_int64(insert.Get(), 3, nKey);
  if (sqlite3_step(insert.Get()) != SQLITE_DONE) {
    db.WriteFailed("linking an item");
    return E_FAIL;
  }
  return S_OK;
}

// Decides whether an item just filed in its own row needs a link row as well. With a mark of 40
// from FiledUpTo, key 41 gets none and key 40 gets one; if the mark cannot be read, the link is
// written.
HRESULT CDataStore::AfterFirstFiling(const GuidKey& discussion, int64_t nKey) {
  // When it is not known where the links end, a link too many does no harm.
  int64_t nFiledUpTo = 0;
  if (m_pDatabase->FiledUpTo(&nFiledUpTo) && nKey > nFiledUpTo) return S_OK;
  return InsertLink(discussion, nKey);
}

HRESULT CDataStore::XStore::SaveDataItem(ITEWPluginData* item, VARIANT* key) {
  if (!key) return E_POINTER;
  // An out value: whatever the caller's variable held is not read, let alone freed.
  VariantInit(key);
  CStoreDatabase& db = *m_pOwner->m_pDatabase;
  if (!db.IsOpen()) return E_FAIL;
  if (!item) return E_INVALIDARG;
  std::string fields;
  int32_t nState = 0, nResultCode = 0;
  {
    // The item is read and packed before BeginWrite, so one that cannot be stored starts no write.
    // The block lets go of the unpacked copy once the packed fields and the two numbers are taken.
    CStoredItem stored;
    const HRESULT hr = ReadStoredItem(item, &stored);
    if (FAILED(hr)) return hr;
    // An exception must not cross the COM boundary, so running out of memory becomes a result
    // code.
    try {
      if (!PackStoredFields(ViewOf(stored), &fields)) return E_INVALIDARG;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    nState = stored.nState;
    nResultCode = stored.nResultCode;
  }
  if (!db.BeginWrite()) return E_FAIL;

  int64_t nKey = 0;
  {
    CStatementScope insert(db.Get(CStoreDatabase::kInsertItem));
    sqlite3_stmt* pStmt = insert.Get();
    BindGuid(pStmt, 1, m_pOwner->m_ownerKey);
    BindBytes(pStmt, 2, fields);
    sqlite3_bind_int(pStmt, 3, nState);
    sqlite3_bind_int(pStmt, 4, nResultCode);
    if (sqlite3_step(pStmt) != SQLITE_DONE) {
      db.WriteFailed("saving an item");
      return E_FAIL;
    }
    // Must be read before any other insert on this connection, which would replace the row id.
    nKey = db.LastInsertRowId();
  }
  // The key travels in lVal: row 2147483648 would come back as -2147483648. Such a row is deleted
  // again and the save fails.
  if (nKey <= 0 || nKey > std::numeric_limits<int32_t>::max()) {
    // Keys are 32-bit: a row beyond them could never be named again.
    CStatementScope remove(db.Get(CStoreDatabase::kDeleteItem));
    sqlite3_bind_int64(remove.Get(), 1, nKey);
    BindGuid(remove.Get(), 2, m_pOwner->m_ownerKey);
    if (sqlite3_step(remove.Get()) != SQLITE_DONE) db.WriteFailed("taking back an item");
    return E_FAIL;
  }
  db.KeyGiven(nKey);
  if (!db.AfterSave(nKey)) return E_FAIL;
  // Set only after AfterSave has succeeded, so every failure leaves the caller's variant VT_EMPTY.
  key->vt = VT_I4;
  key->lVal = static_cast<int32_t>(nKey);
  return S_OK;
}

HRESULT CDataStore::XStore::LinkDataItem(VARIANT key, VARIANT discussId) {
  CStoreDatabase& db = *m_pOwner->m_pDatabase;
  if (!db.IsOpen()) return E_FAIL;
  int64_t nKey = 0;
  GuidKey discussion;
  if (!StoreKeyOf(key, &nKey) || !DiscussionOf(discussId, &discussion)) return E_INVALIDARG;
  if (!db.BeginWrite()) return E_FAIL;
  {
    // The usual case: the item is filed for the first time, in its own row.
    CStatementScope file(db.Get(CStoreDatabase::kFileItem));
    sqlite3_bind_int64(file.Get(), 1, nKey);
    BindGuid(file.Get(), 2, m_pOwner->m_ownerKey);
    BindGuid(file.Get(), 3, discussion);
    if (sqlite3_step(file.Get()) != SQLITE_DONE) {
      db.WriteFailed("filing an item");
      return E_FAIL;
    }
    // No changed row means the item is either absent or filed already, and ItemDiscussion tells
    // which. Say item 7 is filed under A: linking it to B changes no row, finds A and inserts a
    // link, while linking it to A again ends with S_OK and nothing more written.
    if (db.Changes() == 1) return m_pOwner->AfterFirstFiling(discussion, nKey);
  }
  std::string first;
  const HRESULT hr = m_pOwner->ItemDiscussion(nKey, &first);
  if (hr != S_OK) return hr == S_FALSE ? E_INVALIDARG : hr;
  if (first == discussion) return S_OK;  // filed there already
  return m_pOwner->InsertLink(discussion, nKey);
}

HRESULT CDataStore::XStore::GetDataItem(VARIANT key, LONG flags, ITEWPluginData** item) {
  if (!item) return E_POINTER;
  *item = nullptr;
  CStoreDatabase& db = *m_pOwner->m_pDatabase;
  if (!db.IsOpen()) return E_FAIL;
  int64_t nKey = 0;
  if (!StoreKeyOf(key, &nKey) || (flags != 0 && flags != 1)) return E_INVALIDARG;
  CStatementScope select(db.Get(CStoreDatabase::kSelectItem));
  sqlite3_stmt* pStmt = select.Get();
  sqlite3_bind_int64(pStmt, 1, nKey);
  BindGuid(pStmt, 2, m_pOwner->m_ownerKey);
  const int rc = sqlite3_step(pStmt);
  if (rc == SQLITE_DONE) return E_INVALIDARG;
  if (rc != SQLITE_ROW) {
    db.ReadFailed("reading an item");
    return E_FAIL;
  }
  CStoredItemView stored;
  stored.nState = sqlite3_column_int(pStmt, 1);
  stored.nResultCode = sqlite3_column_int(pStmt, 2);
  const HRESULT hr =
      UnpackStoredFields(ColumnBytes(pStmt, 0), &stored) ? MakeStoredItem(stored, item) : E_FAIL;
  if (hr == E_FAIL)
    db.Damaged("the fields stored for item " + std::to_string(nKey) + " cannot be read");
  return hr;
}

HRESULT CDataStore::XStore::DeleteDataItem(VARIANT discussId, VARIANT key) {
  CStoreDatabase& db = *m_pOwner->m_pDatabase;
  if (!db.IsOpen()) return E_FAIL;
  int64_t nKey = 0;
  GuidKey discussion;
  if (!StoreKeyOf(key, &nKey) || !DiscussionOf(discussId, &discussion)) return E_INVALIDARG;
  // A key that is not filed under this discussion is not this discussion's to delete.
  std::string first;
  // The item's own row is checked first, then its links. Being filed under the given discussion in
  // either way is enough to delete the item everywhere: if 7 is filed under A and linked to B,
  // deleting it from B removes it from A too.
  HRESULT hr = m_pOwner->ItemDiscussion(nKey, &first);
  if (hr == S_OK && first != discussion) hr = m_pOwner->FindLink(discussion, nKey);
  if (hr != S_OK) return hr == S_FALSE ? E_INVALIDARG : hr;
  if (!db.BeginWrite()) return E_FAIL;

  // The item, every link it has, and its key raised into the floor: all or nothing.
  const auto step = [&](CStoreDatabase::Statement s, bool bBindOwner) {
    CStatementScope scope(db.Get(s));
    sqlite3_bind_int64(scope.Get(), 1, nKey);
    if (bBindOwner) BindGuid(scope.Get(), 2, m_pOwner->m_ownerKey);
    return sqlite3_step(scope.Get()) == SQLITE_DONE;
  };
  // A savepoint lets a failed delete be undone alone, without losing earlier writes still waiting
  // in the same transaction.
  if (!db.RunStep(CStoreDatabase::kSavepoint)) {
    db.WriteFailed("deleting an item");
    return E_FAIL;
  }
  if (!step(CStoreDatabase::kDeleteLinks, true) || !step(CStoreDatabase::kDeleteItem, true) ||
      !step(CStoreDatabase::kRaiseKeyFloor, false)) {
    db.WriteFailed("deleting an item");
    db.RunStep(CStoreDatabase::kRollbackToSavepoint);
    // Rolling back to a savepoint leaves it open in SQLite; releasing it is what ends it.
    db.RunStep(CStoreDatabase::kReleaseSavepoint);
    return E_FAIL;
  }
  if (!db.RunStep(CStoreDatabase::kReleaseSavepoint)) {
    db.WriteFailed("deleting an item");
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CDataStore::XStore::Commit() {
  CStoreDatabase& db = *m_pOwner->m_pDatabase;
  return db.IsOpen() && db.Commit() ? S_OK : E_FAIL;
}

HRESULT CDataStore::XStore::QueryDataItems(VARIANT discussId, IUnknown** query) {
  if (!query) return E_POINTER;
  *query = nullptr;
  if (!m_pOwner->m_pDatabase->IsOpen()) return E_FAIL;
  GuidKey discussion;
  if (!DiscussionOf(discussId, &discussion)) return E_INVALIDARG;
  try {
    auto pSnapshot =
        std::make_shared<CKeySnapshot>(m_pOwner->m_pDatabase, m_pOwner->m_ownerKey, discussion);
    // The keys are read before the query object is made, so a failed read is reported here and
    // *query stays null.
    if (!pSnapshot->Take()) return E_FAIL;
    // The new object's first reference passes to the caller; nothing here releases it.
    CKeyQuery* pQuery = new CKeyQuery(std::move(pSnapshot));
    *query = pQuery->GetInterface(IID_ITEWPluginDataQuery);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
