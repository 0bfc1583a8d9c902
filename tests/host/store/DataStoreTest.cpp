// The data store in use: what it keeps of an item, how it files keys under discussions and hands
// them out, deletion, commits, and owners sharing one file.
#include "common/TEWPluginData.h"
#include "host/store/HostStoreManager.h"
#include "host/store/StoreDatabase.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "tests/host/store/StoreTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace pvtest {
namespace {

class DataStoreTest : public StoreFixture {
 protected:
  void TearDown() override {
    StoreFixture::TearDown();
    // Nothing a test does here is a fault of the store: the log stays quiet.
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Lines().front();
  }
};

// A body as the plug-in writes it: the rich-text flag, the text, its zero; here with zeros and
// every byte value inside, which a text column would cut.
std::string BodyWithZeros() {
  std::string body("\x01{\\rtf1 a\0b}", 12);
  for (int i = 0; i < 256; ++i) body += char(i);
  return body + '\0';
}

std::string BigBody() {
  std::string body(9 << 20, '\0');
  uint32_t x = 12345;
  for (char& c : body) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 24);
  }
  return body;
}

VARIANT NestedAux() {
  // An array of values of several types, a null text among them.
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_VARIANT;
  v.parray = SafeArrayCreateVector(VT_VARIANT, -2, 4);
  VARIANT* p = static_cast<VARIANT*>(v.parray->pvData);
  p[0].vt = VT_BSTR;  // a null text
  p[1].vt = VT_R8;
  p[1].dblVal = std::numeric_limits<double>::quiet_NaN();
  p[2].vt = VT_I8;
  p[2].llVal = -1234567890123LL;
  p[3] = Text("");
  return v;
}

VARIANT Grid() {
  // Two dimensions with bounds that do not start at 0.
  const SAFEARRAYBOUND bounds[2] = {{3, -1}, {2, 5}};
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_I2;
  v.parray = SafeArrayCreate(VT_I2, 2, bounds);
  for (int i = 0; i < 6; ++i) static_cast<int16_t*>(v.parray->pvData)[i] = int16_t(i * 1000 - 2500);
  return v;
}

struct ItemCase {
  const char* szName;
  std::function<void(CTEWPluginData&)> fill;
};

void SetHeld(ITEWPluginData* item, HRESULT (ITEWPluginData::*setter)(VARIANT), VARIANT value) {
  CVariantHolder held;
  held.v = value;
  Set(item, setter, held.v);
}

const ItemCase kItemCases[] = {
    {"a new item: only its time", [](CTEWPluginData&) {}},
    {"a message as the plug-in sends it",
     [](CTEWPluginData& d) {
       ITEWPluginData* p = d.GetPluginDataInterface();
       SetHeld(p, &ITEWPluginData::SetTarget, Text("{11111111-2222-3333-4444-555555555555}.0.4"));
       SetHeld(p, &ITEWPluginData::SetSender, Int(88));
       SetHeld(p, &ITEWPluginData::SetExtraIds, Int(0));
       SetHeld(p, &ITEWPluginData::SetText, Text("Grüße, 世界"));
       SetHeld(p, &ITEWPluginData::SetBody, Bytes(BodyWithZeros()));
       SetHeld(p, &ITEWPluginData::SetFiles, Text("/home/u/88/Files/x.zip"));
       p->SetState(4);
     }},
    {"files as an array of texts, a result, no time",
     [](CTEWPluginData& d) {
       ITEWPluginData* p = d.GetPluginDataInterface();
       SetHeld(p, &ITEWPluginData::SetTime, VARIANT{});
       SetHeld(p, &ITEWPluginData::SetFiles, TextArray({"/a/one.rtf", "", "/b/two three.zip"}));
       SetHeld(p, &ITEWPluginData::SetAux, Int(-7));
       CVariantHolder result;
       result.v = Text("refused");
       d.GetControlInterface()->SetResult(-2147467259, result.v);
       p->SetState(-1);
     }},
    {"values of every shape: nested array, null text, empty body, two-dimensional grid",
     [](CTEWPluginData& d) {
       ITEWPluginData* p = d.GetPluginDataInterface();
       SetHeld(p, &ITEWPluginData::SetAux, NestedAux());
       VARIANT nullText;
       VariantInit(&nullText);
       nullText.vt = VT_BSTR;
       Set(p, &ITEWPluginData::SetText, nullText);
       SetHeld(p, &ITEWPluginData::SetBody, Bytes(""));
       CVariantHolder grid;
       grid.v = Grid();
       d.GetControlInterface()->SetResult(3, grid.v);
       VARIANT date;
       VariantInit(&date);
       date.vt = VT_DATE;
       date.date = 45678.123456789;
       Set(p, &ITEWPluginData::SetTime, date);
     }},
    {"several identifiers and a big body",
     [](CTEWPluginData& d) {
       ITEWPluginData* p = d.GetPluginDataInterface();
       SetHeld(p, &ITEWPluginData::SetTarget,
               TextArray({"{11111111-2222-3333-4444-555555555555}.0.4",
                          "{A0A0A0A0-B1B1-C2C2-D3D3-E4E4E4E4E4E4}.0.4"}));
       SetHeld(p, &ITEWPluginData::SetSender, Text("someone@example.org"));
       SetHeld(p, &ITEWPluginData::SetBody, Bytes(BigBody()));
       p->SetState(4);
     }},
};

TEST_F(DataStoreTest, EveryPropertyComesBackAsItWasSaved) {
  std::vector<ComPtr<ITEWPluginData>> items;
  std::vector<int32_t> keys;
  for (const ItemCase& c : kItemCases) {
    SCOPED_TRACE(c.szName);
    auto* pData = new CTEWPluginData;
    c.fill(*pData);
    items.push_back(ComPtr<ITEWPluginData>::Adopt(pData->GetPluginDataInterface()));
    keys.push_back(SaveLinked(Store(), items.back().Get(), kDiscussionA));
  }
  Reopen();  // what comes back is what is on disk
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(kItemCases[i].szName);
    ComPtr<ITEWPluginData> stored = Fetch(Store(), keys[i]);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(SameItem(items[i].Get(), stored.Get()));
    // A fresh object each time, the caller's own.
    EXPECT_NE(stored.Get(), items[i].Get());
  }
}

TEST_F(DataStoreTest, AnItemThatCannotBeStoredIsRefusedWhole) {
  auto item = NewItem();
  auto other = NewItem();
  VARIANT unknown;
  VariantInit(&unknown);
  unknown.vt = VT_UNKNOWN;
  unknown.punkVal = other.Get();  // an interface cannot be kept in a file
  Set(item.Get(), &ITEWPluginData::SetAux, unknown);
  CVariantHolder key;
  EXPECT_EQ(Store()->SaveDataItem(item.Get(), &key.v), E_INVALIDARG);
  EXPECT_EQ(key.v.vt, VT_EMPTY);
  EXPECT_EQ(Store()->SaveDataItem(nullptr, &key.v), E_INVALIDARG);
  EXPECT_EQ(Store()->SaveDataItem(item.Get(), nullptr), E_POINTER);
  EXPECT_TRUE(KeysOf(Store(), kDiscussionA).empty());
  // Nothing of it reached the file: the next key is the first.
  EXPECT_EQ(SaveLinked(Store(), NewItem().Get(), kDiscussionA), 1);
}

// The key is an out value: what the caller's variable held before is not the store's to free.
TEST_F(DataStoreTest, TheKeyOfASaveIsWrittenWithoutReadingWhatWasThere) {
  VARIANT key;
  VariantInit(&key);
  key.vt = VT_BSTR;
  const BSTR held = SysAllocStringUtf8("the caller's own");
  key.bstrVal = held;
  ASSERT_EQ(Store()->SaveDataItem(NewItem().Get(), &key), S_OK);
  EXPECT_EQ(key.vt, VT_I4);
  EXPECT_EQ(BstrView(held), u"the caller's own");
  SysFreeString(held);
}

// An item of another making: it answers ITEWPluginData only (no control interface, so no
// identifier buffers), passing every call to a real item; its Files may be made to lie. Given
// target bytes, it answers the control interface too, with those bytes as its target buffer and
// no other buffers.
class CForeignItem final : public ITEWPluginData {
 public:
  explicit CForeignItem(ComPtr<ITEWPluginData> inner) : m_inner(std::move(inner)) {}
  bool bIntegerFiles = false;
  std::optional<std::string> targetBuffer;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_ITEWPluginDataControl && targetBuffer) {
      *ppv = &m_control;
    } else if (riid == IID_IUnknown || riid == IID_ITEWPluginData || riid == IID_IDispatch) {
      *ppv = this;
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_nRef; }
  ULONG Release() override {
    const ULONG n = --m_nRef;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT GetTime(VARIANT* p) override { return m_inner->GetTime(p); }
  HRESULT SetTime(VARIANT v) override { return m_inner->SetTime(v); }
  HRESULT GetAux(VARIANT* p) override { return m_inner->GetAux(p); }
  HRESULT SetAux(VARIANT v) override { return m_inner->SetAux(v); }
  HRESULT GetTarget(VARIANT* p) override { return m_inner->GetTarget(p); }
  HRESULT SetTarget(VARIANT v) override { return m_inner->SetTarget(v); }
  HRESULT GetSender(VARIANT* p) override { return m_inner->GetSender(p); }
  HRESULT SetSender(VARIANT v) override { return m_inner->SetSender(v); }
  HRESULT GetExtraIds(VARIANT* p) override { return m_inner->GetExtraIds(p); }
  HRESULT SetExtraIds(VARIANT v) override { return m_inner->SetExtraIds(v); }
  HRESULT GetText(VARIANT* p) override { return m_inner->GetText(p); }
  HRESULT SetText(VARIANT v) override { return m_inner->SetText(v); }
  HRESULT GetBody(VARIANT* p) override { return m_inner->GetBody(p); }
  HRESULT SetBody(VARIANT v) override { return m_inner->SetBody(v); }
  HRESULT GetFiles(VARIANT* p) override {
    if (!bIntegerFiles) return m_inner->GetFiles(p);
    VariantClear(p);
    *p = Int(7);
    return S_OK;
  }
  HRESULT SetFiles(VARIANT v) override { return m_inner->SetFiles(v); }
  HRESULT GetState(LONG* p) override { return m_inner->GetState(p); }
  HRESULT SetState(LONG n) override { return m_inner->SetState(n); }
  HRESULT GetResult(LONG* p, VARIANT* v) override { return m_inner->GetResult(p, v); }

 private:
  class XControl final : public ITEWPluginDataControl {
   public:
    explicit XControl(CForeignItem* pItem) : m_pItem(pItem) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
      return m_pItem->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return m_pItem->AddRef(); }
    ULONG Release() override { return m_pItem->Release(); }
    HRESULT FireNotify(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT FireDone(LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT SetResult(LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT SetTargetBuffer(const BYTE*, LONG) override { return E_NOTIMPL; }
    HRESULT GetTargetBuffer(const BYTE** ppBytes, LONG* pnLength) override {
      *ppBytes = reinterpret_cast<const BYTE*>(m_pItem->targetBuffer->data());
      *pnLength = LONG(m_pItem->targetBuffer->size());
      return S_OK;
    }
    HRESULT SetSenderBuffer(const BYTE*, LONG) override { return E_NOTIMPL; }
    HRESULT GetSenderBuffer(const BYTE** ppBytes, LONG* pnLength) override {
      return NoBuffer(ppBytes, pnLength);
    }
    HRESULT SetExtraIdsBuffer(const BYTE*, LONG) override { return E_NOTIMPL; }
    HRESULT GetExtraIdsBuffer(const BYTE** ppBytes, LONG* pnLength) override {
      return NoBuffer(ppBytes, pnLength);
    }

   private:
    static HRESULT NoBuffer(const BYTE** ppBytes, LONG* pnLength) {
      *ppBytes = nullptr;
      *pnLength = 0;
      return S_OK;
    }
    CForeignItem* m_pItem;
  };

  ~CForeignItem() = default;
  ComPtr<ITEWPluginData> m_inner;
  XControl m_control{this};
  ULONG m_nRef = 1;
};

TEST_F(DataStoreTest, AnItemOfAnotherMakingIsKeptThroughItsTextsOrRefused) {
  auto inner = NewItem();
  CVariantHolder target, sender, text;
  target.v = TextArray({"{11111111-2222-3333-4444-555555555555}.0.4", "someone@example.org"});
  sender.v = Int(88);
  text.v = Text("from the host");
  Set(inner.Get(), &ITEWPluginData::SetTarget, target.v);
  Set(inner.Get(), &ITEWPluginData::SetSender, sender.v);
  Set(inner.Get(), &ITEWPluginData::SetText, text.v);
  auto foreign = ComPtr<CForeignItem>::Adopt(new CForeignItem(inner));
  const int32_t nKey = SaveLinked(Store(), foreign.Get(), kDiscussionA);
  ComPtr<ITEWPluginData> stored = Fetch(Store(), nKey);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(SameItem(inner.Get(), stored.Get()));

  // What it cannot give whole is refused rather than kept short: an identifier whose text does
  // not read back (number 0), Files that no item could take back.
  CVariantHolder zero;
  zero.v = Int(0);
  Set(inner.Get(), &ITEWPluginData::SetExtraIds, zero.v);
  CVariantHolder key;
  EXPECT_EQ(Store()->SaveDataItem(foreign.Get(), &key.v), E_INVALIDARG);
  CVariantHolder none;
  Set(inner.Get(), &ITEWPluginData::SetExtraIds, none.v);
  foreign->bIntegerFiles = true;
  EXPECT_EQ(Store()->SaveDataItem(foreign.Get(), &key.v), E_INVALIDARG);
  EXPECT_EQ(KeysOf(Store(), kDiscussionA), std::vector<int32_t>{nKey});
}

// The identifier buffers of an item of another making are taken only as lists: no bytes and the
// header of an empty list are no identifiers; a cut header, or one of no list, is refused
// rather than kept as an empty list.
TEST_F(DataStoreTest, AShortIdentifierBufferIsAnEmptyListOrRefused) {
  const std::string kEmptyList("\xFF\xFF\xFF\xAF\0\0\0\0", 8);
  const struct {
    const char* szName;
    std::string bytes;
    HRESULT hr;
  } kCases[] = {
      {"no bytes", "", S_OK},
      {"an empty list", kEmptyList, S_OK},
      {"one byte", kEmptyList.substr(0, 1), E_INVALIDARG},
      {"a header cut short", kEmptyList.substr(0, 7), E_INVALIDARG},
      {"another magic", std::string("\xFF\xFF\xFF\xAE\0\0\0\0", 8), E_INVALIDARG},
      {"a count of one and no record", std::string("\xFF\xFF\xFF\xAF\x01\0\0\0", 8), E_INVALIDARG},
  };
  auto inner = NewItem();
  auto foreign = ComPtr<CForeignItem>::Adopt(new CForeignItem(inner));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.szName);
    foreign->targetBuffer = c.bytes;
    CVariantHolder key;
    ASSERT_EQ(Store()->SaveDataItem(foreign.Get(), &key.v), c.hr);
    if (c.hr != S_OK) continue;
    ComPtr<ITEWPluginData> stored = Fetch(Store(), key.v.lVal);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(SameItem(inner.Get(), stored.Get()));
  }
}

TEST_F(DataStoreTest, KeysComeNewestFirstByTheOrderOfSaving) {
  std::vector<int32_t> keysA, keysB;
  for (int i = 0; i < 300; ++i) {
    auto item = NewItem();
    // The item's own time says nothing of the order.
    VARIANT date;
    VariantInit(&date);
    date.vt = VT_DATE;
    date.date = 50000.0 - i;
    Set(item.Get(), &ITEWPluginData::SetTime, date);
    (i % 3 == 0 ? keysB : keysA)
        .push_back(SaveLinked(Store(), item.Get(), i % 3 == 0 ? kDiscussionB : kDiscussionA));
  }
  std::reverse(keysA.begin(), keysA.end());
  std::reverse(keysB.begin(), keysB.end());
  // Fetched one at a time, in odd batches and all at once: the same keys.
  for (ULONG n : {1u, 7u, 100u, 1000u}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(KeysOf(Store(), kDiscussionA, n), keysA);
    EXPECT_EQ(KeysOf(Store(), kDiscussionB, n), keysB);
  }
  EXPECT_TRUE(KeysOf(Store(), "{00000000-0000-0000-0000-0000000000FF}").empty());
}

TEST_F(DataStoreTest, TheKeysAreThoseFiledWhenTheQueryWasMade) {
  CVariantHolder older;
  ASSERT_EQ(Store()->SaveDataItem(NewItem().Get(), &older.v), S_OK);  // filed nowhere yet
  std::vector<int32_t> keys;
  for (int i = 0; i < 400; ++i) keys.push_back(SaveLinked(Store(), NewItem().Get(), kDiscussionA));
  std::reverse(keys.begin(), keys.end());
  CVariantHolder id;
  id.v = Text(kDiscussionA);
  ComPtr<IUnknown> result, enumObject;
  ASSERT_EQ(Store()->QueryDataItems(id.v, result.Put()), S_OK);
  auto query = ComPtr<ITEWPluginDataQuery>::Query(result.Get(), IID_ITEWPluginDataQuery);
  ASSERT_TRUE(query);
  ASSERT_EQ(query->GetEnumerator(enumObject.Put()), S_OK);
  auto keyEnum = ComPtr<IEnumVARIANT>::Query(enumObject.Get(), IID_IEnumVARIANT);
  ASSERT_TRUE(keyEnum);

  // Items saved after the query stay out of it, even when filed here too. Beyond the keys it
  // read at once, the later pages are read as the discussion is then: an older item filed here
  // since comes where its key belongs, and a key deleted since is passed over.
  for (int i = 0; i < 5; ++i) SaveLinked(Store(), NewItem().Get(), kDiscussionA);
  auto moved = NewItem();
  const int32_t nOther = SaveLinked(Store(), moved.Get(), kDiscussionB);
  CVariantHolder otherKey, deleted;
  otherKey.v = Int(nOther);
  ASSERT_EQ(Store()->LinkDataItem(otherKey.v, id.v), S_OK);
  ASSERT_EQ(Store()->LinkDataItem(older.v, id.v), S_OK);
  deleted.v = Int(keys[200]);
  ASSERT_EQ(Store()->DeleteDataItem(id.v, deleted.v), S_OK);
  ASSERT_EQ(Store()->Commit(), S_OK);

  std::vector<int32_t> seen;
  VARIANT batch[64];
  ULONG nFetched = 0;
  ASSERT_EQ(keyEnum->Next(10, batch, &nFetched), S_OK);
  for (ULONG i = 0; i < nFetched; ++i) seen.push_back(batch[i].lVal);
  ASSERT_EQ(keyEnum->Skip(90), S_OK);
  // A clone goes on from where the original is, on its own.
  ComPtr<IEnumVARIANT> clone;
  ASSERT_EQ(keyEnum->Clone(clone.Put()), S_OK);
  HRESULT hr;
  while ((hr = keyEnum->Next(64, batch, &nFetched)) == S_OK || nFetched > 0) {
    for (ULONG i = 0; i < nFetched; ++i) seen.push_back(batch[i].lVal);
    if (hr != S_OK) break;
  }
  std::vector<int32_t> expected(keys.begin(), keys.begin() + 10);
  expected.insert(expected.end(), keys.begin() + 100, keys.begin() + 200);
  expected.insert(expected.end(), keys.begin() + 201, keys.end());
  expected.push_back(older.v.lVal);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(keyEnum->Next(1, batch, nullptr), S_FALSE);

  ASSERT_EQ(clone->Next(1, batch, nullptr), S_OK);
  EXPECT_EQ(batch[0].lVal, keys[100]);
  ASSERT_EQ(keyEnum->Reset(), S_OK);
  ASSERT_EQ(keyEnum->Next(1, batch, nullptr), S_OK);
  EXPECT_EQ(batch[0].lVal, keys[0]);
  EXPECT_EQ(keyEnum->Skip(1000), S_FALSE);
  EXPECT_EQ(keyEnum->Next(2, batch, nullptr), E_INVALIDARG);  // two need a count
  EXPECT_EQ(keyEnum->Next(1, nullptr, &nFetched), E_POINTER);

  // A second enumerator of the same query starts at the newest key of that moment.
  ComPtr<IUnknown> second;
  ASSERT_EQ(query->GetEnumerator(second.Put()), S_OK);
  auto secondEnum = ComPtr<IEnumVARIANT>::Query(second.Get(), IID_IEnumVARIANT);
  ASSERT_EQ(secondEnum->Next(1, batch, nullptr), S_OK);
  EXPECT_EQ(batch[0].lVal, keys[0]);
}

TEST_F(DataStoreTest, ADiscussionIsItsGuidWhateverFollowsAndInAnyCase) {
  const int32_t nKey =
      SaveLinked(Store(), NewItem().Get(), "{AB12CD34-0000-4000-8000-00000000ABCD}");
  CVariantHolder key, suffixed, lower, again;
  key.v = Int(nKey);
  suffixed.v = Text("{AB12CD34-0000-4000-8000-00000000ABCD}.0.4");
  lower.v = Text("{ab12cd34-0000-4000-8000-00000000abcd}.0.4.7");
  // Filed again under another spelling of the same discussion: still one key.
  ASSERT_EQ(Store()->LinkDataItem(key.v, suffixed.v), S_OK);
  ASSERT_EQ(Store()->LinkDataItem(key.v, lower.v), S_OK);
  EXPECT_EQ(KeysOf(Store(), "{ab12cd34-0000-4000-8000-00000000abcd}"), std::vector<int32_t>{nKey});
  EXPECT_EQ(KeysOf(Store(), "{AB12CD34-0000-4000-8000-00000000ABCD}.0.4"),
            std::vector<int32_t>{nKey});
  // An identifier passed by reference names the same discussion.
  VARIANT byRef;
  VariantInit(&byRef);
  byRef.vt = VT_BSTR | VT_BYREF;
  byRef.pbstrVal = &lower.v.bstrVal;
  ComPtr<IUnknown> query;
  EXPECT_EQ(Store()->QueryDataItems(byRef, query.Put()), S_OK);
  EXPECT_EQ(Store()->DeleteDataItem(byRef, key.v), S_OK);
  EXPECT_TRUE(KeysOf(Store(), "{AB12CD34-0000-4000-8000-00000000ABCD}").empty());
}

TEST_F(DataStoreTest, ValuesThatAreNoKeysOrNoDiscussionsAreRefused) {
  const int32_t nKey = SaveLinked(Store(), NewItem().Get(), kDiscussionA);
  int32_t nRef = nKey;
  uint32_t uRef = uint32_t(nKey);
  int16_t iRef = int16_t(nKey);
  struct KeyCase {
    const char* szName;
    VARTYPE vt;
    void* pValue;
    bool bKey;
  };
  const KeyCase kKeys[] = {
      {"I2", VT_I2, &iRef, true},
      {"I4", VT_I4, &nRef, true},
      {"UI4", VT_UI4, &uRef, true},
      {"INT", VT_INT, &nRef, true},
      {"UINT", VT_UINT, &uRef, true},
      {"I2 by reference", VT_I2 | VT_BYREF, &iRef, true},
      {"I4 by reference", VT_I4 | VT_BYREF, &nRef, true},
      {"UINT by reference", VT_UINT | VT_BYREF, &uRef, true},
      {"null reference", VT_I4 | VT_BYREF, nullptr, false},
      {"R8", VT_R8, nullptr, false},
      {"empty", VT_EMPTY, nullptr, false},
      {"I8", VT_I8, nullptr, false},
  };
  for (const KeyCase& c : kKeys) {
    SCOPED_TRACE(c.szName);
    VARIANT key;
    VariantInit(&key);
    key.vt = c.vt;
    if (c.vt & VT_BYREF)
      key.byref = c.pValue;
    else if (c.vt == VT_I2)
      key.iVal = iRef;
    else if (c.vt == VT_R8)
      key.dblVal = nKey;
    else if (c.vt == VT_I8)
      key.llVal = nKey;
    else
      key.lVal = nKey;
    ComPtr<ITEWPluginData> item;
    EXPECT_EQ(Store()->GetDataItem(key, 0, item.Put()), c.bKey ? S_OK : E_INVALIDARG);
    EXPECT_EQ(bool(item), c.bKey);
  }
  CVariantHolder textKey, discussion, number, notGuid, shortGuid;
  textKey.v = Text("1");
  discussion.v = Text(kDiscussionA);
  number.v = Int(5);
  notGuid.v = Text("general");
  shortGuid.v = Text("{11111111-2222-3333-4444-55555555555}");
  EXPECT_EQ(Store()->LinkDataItem(textKey.v, discussion.v), E_INVALIDARG);
  for (VARIANT* bad : {&number.v, &notGuid.v, &shortGuid.v}) {
    CVariantHolder key;
    key.v = Int(nKey);
    ComPtr<IUnknown> query;
    EXPECT_EQ(Store()->LinkDataItem(key.v, *bad), E_INVALIDARG);
    EXPECT_EQ(Store()->QueryDataItems(*bad, query.Put()), E_INVALIDARG);
    EXPECT_FALSE(query);
    EXPECT_EQ(Store()->DeleteDataItem(*bad, key.v), E_INVALIDARG);
  }
  ComPtr<ITEWPluginData> item;
  CVariantHolder key;
  key.v = Int(nKey);
  EXPECT_EQ(Store()->GetDataItem(key.v, 2, item.Put()), E_INVALIDARG);
  EXPECT_EQ(Store()->GetDataItem(key.v, 0, nullptr), E_POINTER);
  EXPECT_EQ(Store()->QueryDataItems(discussion.v, nullptr), E_POINTER);
  EXPECT_EQ(KeysOf(Store(), kDiscussionA), std::vector<int32_t>{nKey});
}

TEST_F(DataStoreTest, AnUnknownKeyGivesAFailureAndNoItem) {
  const int32_t nKey = SaveLinked(Store(), NewItem().Get(), kDiscussionA);
  for (int32_t nUnknown : {0, -1, nKey + 1, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(nUnknown);
    CVariantHolder key, discussion;
    key.v = Int(nUnknown);
    discussion.v = Text(kDiscussionA);
    // A stale out-value is emptied, not left for the caller to take as an item.
    ITEWPluginData* pItem = reinterpret_cast<ITEWPluginData*>(0x1);
    EXPECT_TRUE(FAILED(Store()->GetDataItem(key.v, 1, &pItem)));
    EXPECT_EQ(pItem, nullptr);
    EXPECT_TRUE(FAILED(Store()->LinkDataItem(key.v, discussion.v)));
    EXPECT_TRUE(FAILED(Store()->DeleteDataItem(discussion.v, key.v)));
  }
  EXPECT_EQ(KeysOf(Store(), kDiscussionA), std::vector<int32_t>{nKey});
}

TEST_F(DataStoreTest, DeletingRemovesTheItemWithEveryLinkButOnlyThroughItsDiscussion) {
  const int32_t nFirst = SaveLinked(Store(), NewItem().Get(), kDiscussionA);
  const int32_t nShared = SaveLinked(Store(), NewItem().Get(), kDiscussionA);
  const int32_t nNewest = SaveLinked(Store(), NewItem().Get(), kDiscussionB);
  CVariantHolder shared, newest, a, b;
  shared.v = Int(nShared);
  newest.v = Int(nNewest);
  a.v = Text(kDiscussionA);
  b.v = Text(kDiscussionB);
  ASSERT_EQ(Store()->LinkDataItem(shared.v, b.v), S_OK);  // filed under both

  // Discussion A cannot delete what is only B's.
  EXPECT_EQ(Store()->DeleteDataItem(a.v, newest.v), E_INVALIDARG);
  EXPECT_TRUE(Fetch(Store(), nNewest));

  // Deleted through the discussion it was filed under second, it is gone from both.
  ASSERT_EQ(Store()->DeleteDataItem(b.v, shared.v), S_OK);
  ASSERT_EQ(Store()->DeleteDataItem(b.v, newest.v), S_OK);
  ASSERT_EQ(Store()->Commit(), S_OK);
  Reopen();
  EXPECT_FALSE(Fetch(Store(), nShared));
  EXPECT_FALSE(Fetch(Store(), nNewest));
  EXPECT_EQ(KeysOf(Store(), kDiscussionA), std::vector<int32_t>{nFirst});
  EXPECT_TRUE(KeysOf(Store(), kDiscussionB).empty());
  EXPECT_EQ(Store()->DeleteDataItem(a.v, shared.v), E_INVALIDARG);  // gone already
  // The newest key is not given again either, so a key held from before names nothing.
  EXPECT_GT(SaveLinked(Store(), NewItem().Get(), kDiscussionA), nNewest);
}

// The newest filings are found apart from the older ones: an item saved long before it is filed,
// and items of both kinds deleted or filed twice, are still listed where they belong.
TEST_F(DataStoreTest, AnItemFiledOrDeletedLongAfterItWasSavedIsListedWhereItBelongs) {
  CVariantHolder late, a, b;
  a.v = Text(kDiscussionA);
  b.v = Text(kDiscussionB);
  ASSERT_EQ(Store()->SaveDataItem(NewItem().Get(), &late.v), S_OK);
  std::vector<int32_t> keys;
  for (int i = 0; i < 3 * kFilingsBehind; ++i)
    keys.push_back(SaveLinked(Store(), NewItem().Get(), kDiscussionA));
  ASSERT_EQ(Store()->LinkDataItem(late.v, b.v), S_OK);
  CVariantHolder old, newest, twice;
  old.v = Int(keys[3]);
  newest.v = Int(keys.back());
  twice.v = Int(keys[5]);
  ASSERT_EQ(Store()->DeleteDataItem(a.v, old.v), S_OK);
  ASSERT_EQ(Store()->DeleteDataItem(a.v, newest.v), S_OK);
  ASSERT_EQ(Store()->LinkDataItem(twice.v, b.v), S_OK);
  ASSERT_EQ(Store()->Commit(), S_OK);
  const std::vector<int32_t> keysB{keys[5], late.v.lVal};
  keys.pop_back();
  keys.erase(keys.begin() + 3);
  std::reverse(keys.begin(), keys.end());
  for (int nRound = 0; nRound < 2; ++nRound) {
    SCOPED_TRACE(nRound ? "reopened" : "open");
    EXPECT_EQ(KeysOf(Store(), kDiscussionA, 7), keys);
    EXPECT_EQ(KeysOf(Store(), kDiscussionB), keysB);
    EXPECT_FALSE(Fetch(Store(), old.v.lVal));
    Reopen();
  }
}

TEST_F(DataStoreTest, ChangesNotCommittedAreGoneAfterClosing) {
  auto kept = NewItem();
  kept->SetState(4);
  const int32_t nKept = SaveLinked(Store(), kept.Get(), kDiscussionA);
  CVariantHolder key, discussion;
  discussion.v = Text(kDiscussionA);
  ASSERT_EQ(Store()->SaveDataItem(NewItem().Get(), &key.v), S_OK);
  ASSERT_EQ(Store()->LinkDataItem(key.v, discussion.v), S_OK);
  CVariantHolder keptKey;
  keptKey.v = Int(nKept);
  ASSERT_EQ(Store()->DeleteDataItem(discussion.v, keptKey.v), S_OK);
  // Until the store closes, its own changes are what it reads.
  EXPECT_EQ(KeysOf(Store(), kDiscussionA), std::vector<int32_t>{key.v.lVal});
  Reopen();
  EXPECT_FALSE(Fetch(Store(), key.v.lVal));
  EXPECT_EQ(KeysOf(Store(), kDiscussionA), std::vector<int32_t>{nKept});
  EXPECT_TRUE(SameItem(kept.Get(), Fetch(Store(), nKept).Get()));
  EXPECT_EQ(Store()->Commit(), S_OK);  // nothing to commit is no failure
}

TEST_F(DataStoreTest, TextsWithQuotesAndSqlAreStoredAsTheyStand) {
  const char* kSql[] = {
      "Robert'); DROP TABLE items;--",
      "\"; DELETE FROM links WHERE 1; --",
      "' OR '1'='1",
  };
  auto item = NewItem();
  CVariantHolder sender, text, files;
  sender.v = Text(kSql[0]);
  text.v = Text(kSql[1]);
  files.v = TextArray({kSql[2], "/tmp/it's \"quoted\".zip"});
  Set(item.Get(), &ITEWPluginData::SetSender, sender.v);
  Set(item.Get(), &ITEWPluginData::SetText, text.v);
  Set(item.Get(), &ITEWPluginData::SetFiles, files.v);
  const int32_t nBefore = SaveLinked(Store(), NewItem().Get(), kDiscussionA);
  const int32_t nKey = SaveLinked(Store(), item.Get(), kDiscussionA);
  Reopen();
  ComPtr<ITEWPluginData> stored = Fetch(Store(), nKey);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(SameItem(item.Get(), stored.Get()));
  CVariantHolder storedSender;
  stored->GetSender(&storedSender.v);
  ASSERT_EQ(storedSender.v.vt, VT_BSTR);
  EXPECT_EQ(BstrView(storedSender.v.bstrVal).substr(0, 13), u"Robert'); DRO");
  EXPECT_EQ(KeysOf(Store(), kDiscussionA), (std::vector<int32_t>{nKey, nBefore}));
}

TEST_F(DataStoreTest, TwoOwnersInOneFileAreKeptApart) {
  ComPtr<ITEWPluginDataStore> other;
  ASSERT_EQ(m_pManager->GetStore(kOwnerB, other.Put()), S_OK);
  const int32_t nMine = SaveLinked(Store(), NewItem().Get(), kDiscussionA);
  const int32_t nTheirs = SaveLinked(other.Get(), NewItem().Get(), kDiscussionA);
  CVariantHolder mine, discussion;
  mine.v = Int(nMine);
  discussion.v = Text(kDiscussionA);
  // The other owner sees nothing of this one's, and can neither file nor delete it.
  EXPECT_EQ(KeysOf(other.Get(), kDiscussionA), std::vector<int32_t>{nTheirs});
  EXPECT_FALSE(Fetch(other.Get(), nMine));
  EXPECT_TRUE(FAILED(other->LinkDataItem(mine.v, discussion.v)));
  EXPECT_TRUE(FAILED(other->DeleteDataItem(discussion.v, mine.v)));
  other.Reset();
  Reopen();
  ASSERT_EQ(m_pManager->GetStore(kOwnerB, other.Put()), S_OK);
  EXPECT_EQ(KeysOf(Store(), kDiscussionA), std::vector<int32_t>{nMine});
  EXPECT_EQ(KeysOf(other.Get(), kDiscussionA), std::vector<int32_t>{nTheirs});
  // One database for both (beside it only its write-ahead log and index).
  for (const auto& entry : fs::directory_iterator(m_folder))
    EXPECT_EQ(entry.path().filename().string().rfind("datastore.sqlite", 0), 0u) << entry.path();
}

TEST_F(DataStoreTest, TheManagerGivesOneStorePerOwnerThroughItsModuleInterface) {
  auto manager = ComPtr<IHostStoreManager>::Query(m_pManager->GetInterface(GUID_HostStoreManager),
                                                  GUID_HostStoreManager);
  ASSERT_TRUE(manager);
  ComPtr<IUnknown> first, second, otherOwner;
  ASSERT_EQ(manager->GetPluginStore(&kOwnerA, first.Put()), S_OK);
  ASSERT_EQ(manager->GetPluginStore(&kOwnerA, second.Put()), S_OK);
  ASSERT_EQ(manager->GetPluginStore(&kOwnerB, otherOwner.Put()), S_OK);
  auto store = ComPtr<ITEWPluginDataStore>::Query(first.Get(), IID_ITEWPluginDataStore);
  ASSERT_TRUE(store);
  EXPECT_EQ(store.Get(), Store());
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_NE(first.Get(), otherOwner.Get());
  EXPECT_EQ(store->Reserved3(), E_NOTIMPL);
  EXPECT_EQ(store->Reserved6(), E_NOTIMPL);
  ComPtr<IUnknown> none;
  EXPECT_EQ(manager->GetPluginStore(nullptr, none.Put()), E_INVALIDARG);
  EXPECT_EQ(manager->GetPluginStore(&kOwnerA, nullptr), E_POINTER);
  EXPECT_EQ(m_pManager->Path(), (m_folder / "datastore.sqlite").string());
}

}  // namespace
}  // namespace pvtest
