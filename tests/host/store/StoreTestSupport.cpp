#include "tests/host/store/StoreTestSupport.h"

#include "common/TEWPluginData.h"
#include "host/HostLog.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pvtest {

fs::path MakeTestFolder() {
  // The process id keeps parallel test processes apart and the counter keeps calls within one
  // process apart, so two folders made by the same test still differ.
  static std::atomic<int> nNext{0};
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("parlavox-store-") + std::to_string(::getpid()) + "-" +
                     std::to_string(nNext++) + "-" + (info ? info->name() : "x");
  // Parameterized tests have a slash in their names; left in, it would split the name into nested
  // directories. "Case/0" becomes "Case_0".
  for (char& c : name)
    if (c == '/') c = '_';
  const fs::path folder = fs::temp_directory_path() / name;
  // Process ids come round again, so a folder left behind by a run that crashed could carry this
  // name. Removing it keeps an old database from being opened as a new one.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

VARIANT Text(const char* utf8) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringUtf8(utf8);
  return v;
}

VARIANT TextArray(const std::vector<std::string>& utf8) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_BSTR;
  v.parray = SafeArrayCreateVector(VT_BSTR, 0, ULONG(utf8.size()));
  for (LONG i = 0; i < LONG(utf8.size()); ++i) {
    BSTR text = SysAllocStringUtf8(utf8[i]);
    // The array stores its own copy of the text, which is why the local one is freed on each pass.
    SafeArrayPutElement(v.parray, &i, text);
    SysFreeString(text);
  }
  return v;
}

VARIANT Bytes(const std::string& bytes) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = SafeArrayCreateVector(VT_UI1, 0, ULONG(bytes.size()));
  // memcpy needs valid pointers even for zero bytes, and an empty array need not have a data
  // block.
  if (!bytes.empty()) std::memcpy(v.parray->pvData, bytes.data(), bytes.size());
  return v;
}

VARIANT Int(int32_t n) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}

namespace {

// Bytes of the scalar types these tests store.
std::size_t ScalarBytes(VARTYPE vt) {
  if (vt == VT_I2 || vt == VT_UI1) return vt == VT_I2 ? 2 : 1;
  if (vt == VT_I4) return 4;
  if (vt == VT_I8 || vt == VT_R8 || vt == VT_DATE) return 8;
  return 0;
}

// Compares by byte length, not up to a terminator, so embedded zero characters and odd byte counts
// are part of the text. Two nulls are equal, while a null and an empty text are not.
testing::AssertionResult SameText(BSTR a, BSTR b) {
  if (!a || !b) {
    if (a == b) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "one text is null, the other is not";
  }
  if (SysStringByteLen(a) != SysStringByteLen(b) || std::memcmp(a, b, SysStringByteLen(a)) != 0)
    return testing::AssertionFailure() << "texts differ";
  return testing::AssertionSuccess();
}

}  // namespace

// Arrays are compared shape first, then element by element, calling itself for arrays of VARIANT.
// Each level prefixes its index to the message, so a nested difference reads like "element 1:
// element 0: texts differ".
testing::AssertionResult SameVariant(const VARIANT& expected, const VARIANT& actual) {
  if (expected.vt != actual.vt)
    return testing::AssertionFailure() << "type " << actual.vt << ", expected " << expected.vt;
  const VARTYPE vt = expected.vt;
  if (vt & VT_ARRAY) {
    const SAFEARRAY* a = expected.parray;
    const SAFEARRAY* b = actual.parray;
    if (!a || !b) {
      if (a == b) return testing::AssertionSuccess();
      return testing::AssertionFailure() << "one array is null";
    }
    if (a->cDims != b->cDims) return testing::AssertionFailure() << "dimensions differ";
    // The element count is the product of the dimensions: 2 by 3 gives 6, and one dimension of
    // zero gives 0, so no element is read.
    std::size_t n = 1;
    for (USHORT d = 0; d < a->cDims; ++d) {
      if (a->rgsabound[d].cElements != b->rgsabound[d].cElements ||
          a->rgsabound[d].lLbound != b->rgsabound[d].lLbound)
        return testing::AssertionFailure() << "bounds of dimension " << d << " differ";
      n *= a->rgsabound[d].cElements;
    }
    const VARTYPE element = vt & VT_TYPEMASK;
    for (std::size_t i = 0; i < n; ++i) {
      testing::AssertionResult same = testing::AssertionSuccess();
      // Texts and VARIANTs hold pointers, so comparing their raw bytes would report equal contents
      // at different addresses as different. Other element types are compared as raw bytes, after
      // their sizes are found equal.
      if (element == VT_BSTR)
        same = SameText(static_cast<BSTR*>(a->pvData)[i], static_cast<BSTR*>(b->pvData)[i]);
      else if (element == VT_VARIANT)
        same =
            SameVariant(static_cast<VARIANT*>(a->pvData)[i], static_cast<VARIANT*>(b->pvData)[i]);
      else if (a->cbElements != b->cbElements ||
               std::memcmp(static_cast<char*>(a->pvData) + i * a->cbElements,
                           static_cast<char*>(b->pvData) + i * a->cbElements, a->cbElements) != 0)
        same = testing::AssertionFailure() << "bytes differ";
      if (!same) return testing::AssertionFailure() << "element " << i << ": " << same.message();
    }
    return testing::AssertionSuccess();
  }
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
      return testing::AssertionSuccess();
    case VT_BSTR:
      return SameText(expected.bstrVal, actual.bstrVal);
    default:
      // A type without a known size fails even if both sides hold the same value, so a new type
      // must be added to ScalarBytes before tests can rely on it.
      if (ScalarBytes(vt) == 0)
        return testing::AssertionFailure() << "type " << vt << " not compared";
      // The scalars share one union, so its address serves for each of them and the size limits
      // the comparison to bytes in use. Doubles are compared by bit pattern: 0.0 and -0.0 differ.
      if (std::memcmp(&expected.llVal, &actual.llVal, ScalarBytes(vt)) != 0)
        return testing::AssertionFailure() << "values of type " << vt << " differ";
      return testing::AssertionSuccess();
  }
}

testing::AssertionResult SameItem(ITEWPluginData* expected, ITEWPluginData* actual) {
  if (!expected || !actual) return testing::AssertionFailure() << "no item";
  using Getter = HRESULT (ITEWPluginData::*)(VARIANT*);
  // The name beside each getter goes into the failure message, so a mismatch tells which property
  // differs.
  const struct {
    const char* szName;
    Getter get;
  } kValues[] = {
      {"Time", &ITEWPluginData::GetTime},         {"Aux", &ITEWPluginData::GetAux},
      {"Target", &ITEWPluginData::GetTarget},     {"Sender", &ITEWPluginData::GetSender},
      {"ExtraIds", &ITEWPluginData::GetExtraIds}, {"Text", &ITEWPluginData::GetText},
      {"Body", &ITEWPluginData::GetBody},         {"Files", &ITEWPluginData::GetFiles},
  };
  for (const auto& value : kValues) {
    CVariantHolder a, b;
    (expected->*value.get)(&a.v);
    (actual->*value.get)(&b.v);
    auto same = SameVariant(a.v, b.v);
    if (!same) return testing::AssertionFailure() << value.szName << ": " << same.message();
  }
  LONG nStateA = 0, nStateB = 0;
  expected->GetState(&nStateA);
  actual->GetState(&nStateB);
  if (nStateA != nStateB) return testing::AssertionFailure() << "State " << nStateB;
  CVariantHolder resultA, resultB;
  LONG nCodeA = 0, nCodeB = 0;
  expected->GetResult(&nCodeA, &resultA.v);
  actual->GetResult(&nCodeB, &resultB.v);
  if (nCodeA != nCodeB) return testing::AssertionFailure() << "ResultCode " << nCodeB;
  if (auto same = SameVariant(resultA.v, resultB.v); !same)
    return testing::AssertionFailure() << "ResultValue: " << same.message();

  auto controlA = ComPtr<ITEWPluginDataControl>::Query(expected, IID_ITEWPluginDataControl);
  auto controlB = ComPtr<ITEWPluginDataControl>::Query(actual, IID_ITEWPluginDataControl);
  if (!controlA || !controlB) return testing::AssertionFailure() << "no control interface";
  using BufferGetter = HRESULT (ITEWPluginDataControl::*)(const BYTE**, LONG*);
  // The buffers are compared as well as the properties, since equal values do not prove equal
  // bytes underneath. Sizes 0 and 8 pass as two empty lists; 8 and 20 go on to the size check and
  // fail.
  for (BufferGetter get :
       {&ITEWPluginDataControl::GetTargetBuffer, &ITEWPluginDataControl::GetSenderBuffer,
        &ITEWPluginDataControl::GetExtraIdsBuffer}) {
    const BYTE *pA = nullptr, *pB = nullptr;
    LONG nA = 0, nB = 0;
    (controlA.Get()->*get)(&pA, &nA);
    (controlB.Get()->*get)(&pB, &nB);
    // A list that holds nothing may be no block or a bare header: both are empty.
    if (nA <= 8 && nB <= 8) continue;
    // The size is checked first so that memcmp stays within both buffers.
    if (nA != nB || std::memcmp(pA, pB, std::size_t(nA)) != 0)
      return testing::AssertionFailure() << "identifier buffers differ";
  }
  return testing::AssertionSuccess();
}

ComPtr<ITEWPluginData> NewItem() {
  return ComPtr<ITEWPluginData>::Adopt((new CTEWPluginData)->GetPluginDataInterface());
}

// A failed ASSERT leaves just this helper; the calling test carries on with the property unset.
void Set(ITEWPluginData* item, HRESULT (ITEWPluginData::*setter)(VARIANT), VARIANT value) {
  ASSERT_EQ((item->*setter)(value), S_OK);
}

// The order matters: linking needs the key that saving hands out, and the commit comes last to
// take in both steps. EXPECT is used because ASSERT cannot return from a function with a result.
int32_t SaveLinked(ITEWPluginDataStore* store, ITEWPluginData* item, const char* discussion) {
  CVariantHolder key, id;
  id.v = Text(discussion);
  HRESULT hr = store->SaveDataItem(item, &key.v);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(key.v.vt, VT_I4);
  if (hr != S_OK || key.v.vt != VT_I4) return 0;
  // The macro evaluates its argument once, so the assignment inside it is made once and hr can be
  // tested afterwards.
  EXPECT_EQ(hr = store->LinkDataItem(key.v, id.v), S_OK);
  if (hr != S_OK) return 0;
  EXPECT_EQ(hr = store->Commit(), S_OK);
  return hr == S_OK ? key.v.lVal : 0;
}

// With five keys and n = 2 the batches hold 2, 2 and 1, and the short one ends the loop with
// S_FALSE. With four keys a third, empty batch ends it. n must be at least 1, or no batch could
// make progress.
std::vector<int32_t> KeysOf(ITEWPluginDataStore* store, const char* discussion, ULONG n) {
  std::vector<int32_t> keys;
  CVariantHolder id;
  id.v = Text(discussion);
  ComPtr<IUnknown> result, enumObject;
  EXPECT_EQ(store->QueryDataItems(id.v, result.Put()), S_OK);
  auto query = ComPtr<ITEWPluginDataQuery>::Query(result.Get(), IID_ITEWPluginDataQuery);
  if (!query) {
    ADD_FAILURE() << "no query object";
    return keys;
  }
  EXPECT_EQ(query->GetEnumerator(enumObject.Put()), S_OK);
  auto keyEnum = ComPtr<IEnumVARIANT>::Query(enumObject.Get(), IID_IEnumVARIANT);
  if (!keyEnum) {
    ADD_FAILURE() << "no enumerator";
    return keys;
  }
  std::vector<VARIANT> batch(n);
  for (;;) {
    ULONG nFetched = 0;
    const HRESULT hr = keyEnum->Next(n, batch.data(), &nFetched);
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << hr;
    // Keys are taken before hr is tested, because the last batch can carry elements along with
    // S_FALSE.
    for (ULONG i = 0; i < nFetched; ++i) {
      EXPECT_EQ(batch[i].vt, VT_I4);
      keys.push_back(batch[i].lVal);
      VariantClear(&batch[i]);
    }
    if (hr != S_OK) break;
  }
  return keys;
}

ComPtr<ITEWPluginData> Fetch(ITEWPluginDataStore* store, int32_t key) {
  CVariantHolder k;
  k.v = Int(key);
  ComPtr<ITEWPluginData> item;
  store->GetDataItem(k.v, 1, item.Put());
  return item;
}

// The hook keeps a pointer to this object, so a capture must stay where it was built while the
// hook is set.
CLogCapture::CLogCapture() {
  SetHostLogHook([this](const std::string& line) { m_lines.push_back(line); });
}

// The hook goes before m_lines is destroyed; a line logged later would otherwise be appended to a
// dead vector.
CLogCapture::~CLogCapture() {
  SetHostLogHook(nullptr);
}

std::string ReadWholeFile(const fs::path& path) {
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
  // string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The calling thread's capabilities: the system call works on one thread, so the test's other
// threads (none) and the process keep theirs.
struct CFileModesBind::CCapabilities {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  bool bRead = false;
};

CFileModesBind::CFileModesBind() : m_pSaved(std::make_unique<CCapabilities>()) {
  m_pSaved->bRead = ::syscall(SYS_capget, &m_pSaved->header, m_pSaved->data) == 0;
  if (!m_pSaved->bRead) return;
  CCapabilities lowered = *m_pSaved;
  for (int nCapability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
    lowered.data[CAP_TO_INDEX(nCapability)].effective &= ~CAP_TO_MASK(nCapability);
  EXPECT_EQ(::syscall(SYS_capset, &lowered.header, lowered.data), 0) << std::strerror(errno);
}

CFileModesBind::~CFileModesBind() {
  if (m_pSaved->bRead) ::syscall(SYS_capset, &m_pSaved->header, m_pSaved->data);
}

// If an ASSERT in Open fails, the test body is skipped but TearDown still runs, so Close has to
// cope with a store that was never obtained.
void StoreFixture::SetUp() {
  m_folder = MakeTestFolder();
  Open();
}

void StoreFixture::TearDown() {
  Close();
  fs::remove_all(m_folder);
}

// The manager is kept in the member before the checks, so Close can release it even when opening
// failed.
void StoreFixture::Open() {
  m_pManager = new CHostStoreManager(m_folder.string());
  ASSERT_TRUE(m_pManager->IsOpen());
  ASSERT_EQ(m_pManager->GetStore(kOwnerA, m_pStore.Put()), S_OK);
}

// The store pointer goes first, while its manager is still held. Clearing m_pManager lets a test
// call Close itself and TearDown call it again without a second release.
void StoreFixture::Close() {
  m_pStore.Reset();
  if (m_pManager) m_pManager->ExternalRelease();
  m_pManager = nullptr;
}

// The folder stays, so the new manager works on what the old one left on disk. The captured log is
// not cleared either.
void StoreFixture::Reopen() {
  Close();
  Open();
}

// Searches the lines since the fixture was constructed, including those from before a Reopen, and
// matches case exactly.
bool StoreFixture::Logged(const std::string& text) const {
  return std::any_of(m_log.Lines().begin(), m_log.Lines().end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace pvtest
