#include "tests/support/FakeDataStore.h"

#include "tests/support/FakeDataItem.h"
#include "tests/support/VariantText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pvtest {

namespace {

// Accepts VT_I4 only, without converting other number types, and leaves *key unset on failure, so
// callers must test the result first.
bool KeyOf(const VARIANT& v, int32_t* key) {
  if (v.vt != VT_I4) return false;
  *key = v.lVal;
  return true;
}

// The enumerator over a snapshot of keys.
class FakeKeyEnum : public CCmdTarget {
 public:
  FakeKeyEnum(std::vector<int32_t> keys, std::shared_ptr<int> live, std::size_t pos = 0)
      : m_keys(std::move(keys)), m_pos(pos), m_pLive(std::move(live)) {
    ++*m_pLive;
  }
  ~FakeKeyEnum() override { --*m_pLive; }
  IEnumVARIANT* Get() { return &m_xEnum; }

  DECLARE_INTERFACE_MAP()

 private:
  std::vector<int32_t> m_keys;
  std::size_t m_pos;
  std::shared_ptr<int> m_pLive;

  class XEnum : public CInterfacePart<FakeKeyEnum, IEnumVARIANT> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override {
      if (!rgVar && celt) return E_POINTER;
      // Without the count pointer a caller asking for several elements could not learn how many it
      // got.
      if (!pCeltFetched && celt > 1) return E_INVALIDARG;
      ULONG n = 0;
      for (; n < celt && m_pOwner->m_pos < m_pOwner->m_keys.size(); ++n) {
        VariantInit(&rgVar[n]);
        rgVar[n].vt = VT_I4;
        rgVar[n].lVal = m_pOwner->m_keys[m_pOwner->m_pos++];
      }
      if (pCeltFetched) *pCeltFetched = n;
      // With three keys, Next(2) returns S_OK, and a second Next(2) fetches one key and returns
      // S_FALSE.
      return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override {
      // The position never passes the end, so this subtraction cannot wrap; skipping 5 with 2 left
      // moves by 2 and returns S_FALSE.
      const std::size_t left = m_pOwner->m_keys.size() - m_pOwner->m_pos;
      m_pOwner->m_pos += std::min<std::size_t>(celt, left);
      return celt <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
      m_pOwner->m_pos = 0;
      return S_OK;
    }
    // The copy starts at the current position, moves on its own, and counts as one more live
    // object to be released.
    HRESULT Clone(IEnumVARIANT** ppEnum) override {
      if (!ppEnum) return E_POINTER;
      *ppEnum = (new FakeKeyEnum(m_pOwner->m_keys, m_pOwner->m_pLive, m_pOwner->m_pos))->Get();
      return S_OK;
    }
  } m_xEnum{this};
};

BEGIN_INTERFACE_MAP(FakeKeyEnum, CCmdTarget)
INTERFACE_PART(IID_IEnumVARIANT, m_xEnum)
END_INTERFACE_MAP()

// The query object: position 7 gives the enumerator.
class FakeDataQuery : public CCmdTarget {
 public:
  FakeDataQuery(std::vector<int32_t> keys, std::shared_ptr<int> live)
      : m_keys(std::move(keys)), m_pLive(std::move(live)) {
    ++*m_pLive;
  }
  ~FakeDataQuery() override { --*m_pLive; }
  ITEWPluginDataQuery* Get() { return &m_xQuery; }

  DECLARE_INTERFACE_MAP()

 private:
  std::vector<int32_t> m_keys;
  std::shared_ptr<int> m_pLive;

  class XQuery : public CInterfacePart<FakeDataQuery, ITEWPluginDataQuery> {
   public:
    using CInterfacePart::CInterfacePart;
    // These four fill positions 3 to 6, after IUnknown's 0 to 2, which puts GetEnumerator at 7.
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    // Every call gives a new enumerator that starts at the first key; the caller owns its
    // reference.
    HRESULT GetEnumerator(IUnknown** enumerator) override {
      if (!enumerator) return E_POINTER;
      *enumerator = (new FakeKeyEnum(m_pOwner->m_keys, m_pOwner->m_pLive))->Get();
      return S_OK;
    }
  } m_xQuery{this};
};

BEGIN_INTERFACE_MAP(FakeDataQuery, CCmdTarget)
INTERFACE_PART(IID_ITEWPluginDataQuery, m_xQuery)
END_INTERFACE_MAP()

}  // namespace

BEGIN_INTERFACE_MAP(FakeDataStore, CCmdTarget)
INTERFACE_PART(IID_ITEWPluginDataStore, m_xStore)
END_INTERFACE_MAP()

FakeDataStore::FakeDataStore(CallLog* log) : FakeObject("DataStore", log) {}

// Releases the store's own references, then fails the test if a query object or enumerator is
// still alive.
FakeDataStore::~FakeDataStore() {
  for (auto& [key, item] : m_items) item->Release();
  if (*m_pLive != 0)
    ADD_FAILURE() << "DataStore: " << *m_pLive << " query object(s) never released";
}

// Fills the store directly, without a log entry. Keys go in at the front: adding 5 and then 6
// gives 6, 5.
int32_t FakeDataStore::AddStoredItem(IUnknown* item, const GUID& discussion) {
  IUnknown* identity = IdentityOf(item);
  if (!identity) {
    ADD_FAILURE() << "DataStore: AddStoredItem needs an object";
    return 0;
  }
  const int32_t key = m_nNextKey++;
  m_items[key] = identity;
  auto& keys = m_links[GuidToString(discussion)];
  keys.insert(keys.begin(), key);
  return key;
}

bool FakeDataStore::IsFiled(int32_t key) const {
  for (const auto& [discussion, keys] : m_links)
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) return true;
  return false;
}

// The pointer is borrowed: no reference is added for the caller.
IUnknown* FakeDataStore::StoredItem(int32_t key) const {
  auto it = m_items.find(key);
  return it == m_items.end() ? nullptr : it->second;
}

std::vector<int32_t> FakeDataStore::KeysOf(const GUID& discussion) const {
  auto it = m_links.find(GuidToString(discussion));
  return it == m_links.end() ? std::vector<int32_t>{} : it->second;
}

HRESULT FakeDataStore::XStore::Reserved3() {
  return m_pOwner->Record("Reserved3", {}, E_NOTIMPL);
}
HRESULT FakeDataStore::XStore::Reserved4() {
  return m_pOwner->Record("Reserved4", {}, E_NOTIMPL);
}
HRESULT FakeDataStore::XStore::Reserved5() {
  return m_pOwner->Record("Reserved5", {}, E_NOTIMPL);
}
HRESULT FakeDataStore::XStore::Reserved6() {
  return m_pOwner->Record("Reserved6", {}, E_NOTIMPL);
}

// The call is logged before its arguments are checked, so refused calls show too. On success
// VariantClear frees what key held, so the caller must pass an initialized VARIANT.
HRESULT FakeDataStore::XStore::SaveDataItem(ITEWPluginData* item, VARIANT* key) {
  const HRESULT hr =
      m_pOwner->Record("SaveDataItem", DescribeItem(m_pOwner->SharedLog(), ItemAsUnknown(item)));
  if (!item) return E_INVALIDARG;
  if (!key) return E_POINTER;
  if (hr != S_OK) return hr;
  // Every save is a new entry, as a store of copies would make it: saving twice shows.
  IUnknown* identity = IdentityOf(ItemAsUnknown(item));
  if (!identity) return E_INVALIDARG;
  const int32_t k = m_pOwner->m_nNextKey++;
  // Keeps the reference that came with the identity; DeleteDataItem or the destructor releases it.
  m_pOwner->m_items[k] = identity;
  VariantClear(key);
  key->vt = VT_I4;
  key->lVal = k;
  return S_OK;
}

HRESULT FakeDataStore::XStore::LinkDataItem(VARIANT key, VARIANT discussId) {
  const HRESULT hr =
      m_pOwner->Record("LinkDataItem", DescribeVariant(key) + ", " + DescribeVariant(discussId));
  if (hr != S_OK) return hr;
  int32_t k;
  const std::string discussion = DiscussKey(discussId);
  // KeyOf comes first because k has no value until it succeeds.
  if (!KeyOf(key, &k) || !m_pOwner->m_items.count(k) || discussion.empty()) return E_INVALIDARG;
  auto& keys = m_pOwner->m_links[discussion];
  // Linking the same key again succeeds but neither repeats nor moves it.
  if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.insert(keys.begin(), k);
  return S_OK;
}

HRESULT FakeDataStore::XStore::GetDataItem(VARIANT key, LONG flags, ITEWPluginData** item) {
  const HRESULT hr =
      m_pOwner->Record("GetDataItem", DescribeVariant(key) + ", " + std::to_string(flags));
  if (!item) return E_POINTER;
  *item = nullptr;
  if (hr != S_OK) return hr;
  int32_t k;
  if (!KeyOf(key, &k)) return E_INVALIDARG;
  auto it = m_pOwner->m_items.find(k);
  if (it == m_pOwner->m_items.end()) return E_FAIL;
  void* p = nullptr;
  // QueryInterface adds the reference that the caller receives and must release.
  if (FAILED(it->second->QueryInterface(kPluginDataIid, &p))) return E_FAIL;
  *item = static_cast<ITEWPluginData*>(p);
  return S_OK;
}

HRESULT FakeDataStore::XStore::DeleteDataItem(VARIANT discussId, VARIANT key) {
  const HRESULT hr =
      m_pOwner->Record("DeleteDataItem", DescribeVariant(discussId) + ", " + DescribeVariant(key));
  if (hr != S_OK) return hr;
  int32_t k;
  if (!KeyOf(key, &k)) return E_INVALIDARG;
  auto link = m_pOwner->m_links.find(DiscussKey(discussId));
  const bool bLinked = link != m_pOwner->m_links.end() &&
                       std::find(link->second.begin(), link->second.end(), k) != link->second.end();
  // An item filed under no discussion yet (saved, never linked) is the caller's to take back.
  if (!bLinked && (!m_pOwner->m_items.count(k) || m_pOwner->IsFiled(k))) return E_FAIL;
  if (bLinked) link->second.erase(std::find(link->second.begin(), link->second.end(), k));
  auto it = m_pOwner->m_items.find(k);
  if (it != m_pOwner->m_items.end()) {
    it->second->Release();
    m_pOwner->m_items.erase(it);
  }
  return S_OK;
}

HRESULT FakeDataStore::XStore::Commit() {
  const HRESULT hr = m_pOwner->Record("Commit");
  // Only successful commits are counted, while the log also shows failed ones.
  if (hr == S_OK) ++m_pOwner->m_nCommits;
  return hr;
}

// The query works on a copy of the keys, so deleting items during enumeration does not disturb it.
// A discussion without keys gives S_OK and an empty query; an identifier that cannot be read gives
// E_INVALIDARG.
HRESULT FakeDataStore::XStore::QueryDataItems(VARIANT discussId, IUnknown** query) {
  const HRESULT hr = m_pOwner->Record("QueryDataItems", DescribeVariant(discussId));
  if (!query) return E_POINTER;
  *query = nullptr;
  if (hr != S_OK) return hr;
  GUID g;
  if (!DiscussGuidOfText(discussId, &g)) return E_INVALIDARG;
  *query = (new FakeDataQuery(m_pOwner->KeysOf(g), m_pOwner->m_pLive))->Get();
  return S_OK;
}

}  // namespace pvtest
