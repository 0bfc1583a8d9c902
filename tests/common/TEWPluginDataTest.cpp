// The data item as host and plug-in use it: its properties through ITEWPluginData, the host's
// control interface, the identifier buffers, and its events reaching connected sinks.
#include "common/ModuleTraceFlag.h"
#include "common/TEWPluginData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Date.h"
#include "platform/com/SafeArray.h"
#include "tests/kestrum/RawSlot.h"
#include "tests/support/VariantText.h"
#include "tewdbug/dbug_testing.h"

#include <unistd.h>

namespace {

using pvtest::CTestVariant;
using pvtest::DescribeVariant;
using pvtest::RawSlot;

// The getters give this text back character for character, braces and upper case included, so
// tests compare against the constant itself.
constexpr const char* kDiscussion = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.0.4";

// Local time, to match the stamp of a new item: in a zone away from UTC, an item stamped in UTC
// would fall outside the before and after bounds.
DATE Now() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  DATE date = 0;
  SystemTimeToVariantTime(&st, &date);
  return date;
}

// A VT_ARRAY | VT_BSTR value of the given texts.
void MakeTextArray(VARIANT* out, std::initializer_list<const char*> texts) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
  LONG i = 0;
  for (const char* text : texts) {
    BSTR b = SysAllocStringUtf8(text);
    // SafeArrayPutElement stores a copy of the string, so b is still this function's to free.
    SafeArrayPutElement(psa, &i, b);
    SysFreeString(b);
    ++i;
  }
  // out must be an initialised VARIANT, because its old content is freed here before the array
  // replaces it. From then on out owns the array.
  VariantClear(out);
  out->vt = VT_ARRAY | VT_BSTR;
  out->parray = psa;
}

// Takes the getter as a member pointer so that table rows and loops can name a property. The value
// handed out is freed with the local variant; only its text is returned.
std::string Describe(HRESULT (ITEWPluginData::*getter)(VARIANT*), ITEWPluginData* item) {
  CTestVariant out;
  EXPECT_EQ((item->*getter)(&out), S_OK);
  return DescribeVariant(out.Get());
}

// Copies the block, so that later comparisons do not depend on the item's memory. A null pointer
// gives an empty vector whatever n says.
std::vector<BYTE> Bytes(const BYTE* p, LONG n) {
  return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>{};
}

// Every test starts with a fresh item and checks at the end that nothing kept a reference.
class TEWPluginDataTest : public testing::Test {
 protected:
  // The fixture's two interface pointers hold no reference of their own, so a count of 1 is the
  // one from new. A higher count means that a test or the item failed to give one back.
  void TearDown() override {
    EXPECT_EQ(m_pData->RefCount(), 1u) << "a reference was left behind";
    m_pData->ExternalRelease();
  }

  // The order of these members matters: they are initialised from top to bottom, and the next two
  // call through m_pData.
  CTEWPluginData* m_pData = new CTEWPluginData;
  ITEWPluginData* m_pItem = m_pData->GetPluginDataInterface();
  ITEWPluginDataControl* m_pControl = m_pData->GetControlInterface();
};

TEST_F(TEWPluginDataTest, ANewItemHasItsTimeAndNothingElse) {
  // Two clock readings around the construction bound the item's stamp, so the test needs no exact
  // time.
  const DATE before = Now();
  CTEWPluginData* pFresh = new CTEWPluginData;
  const DATE after = Now();
  CTestVariant time;
  ASSERT_EQ(pFresh->GetPluginDataInterface()->GetTime(&time), S_OK);
  EXPECT_EQ(time.Get().vt, VT_DATE);
  EXPECT_GE(time.Get().date, before);
  EXPECT_LE(time.Get().date, after);
  pFresh->ExternalRelease();

  for (auto getter :
       {&ITEWPluginData::GetAux, &ITEWPluginData::GetTarget, &ITEWPluginData::GetSender,
        &ITEWPluginData::GetExtraIds, &ITEWPluginData::GetText, &ITEWPluginData::GetBody,
        &ITEWPluginData::GetFiles})
    EXPECT_EQ(Describe(getter, m_pItem), "empty");
  // Starts from values a new item does not give, so a getter that returns S_OK without writing is
  // caught.
  LONG state = -1, code = -1;
  EXPECT_EQ(m_pItem->GetState(&state), S_OK);
  EXPECT_EQ(state, 0);
  CTestVariant value;
  EXPECT_EQ(m_pItem->GetResult(&code, &value), S_OK);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(value.Get().vt, VT_EMPTY);
  // A marker address that is compared but not dereferenced; the getter has to replace it with
  // null.
  const BYTE* pBytes = reinterpret_cast<const BYTE*>(1);
  LONG nLength = -1;
  EXPECT_EQ(m_pControl->GetTargetBuffer(&pBytes, &nLength), S_OK);
  EXPECT_EQ(pBytes, nullptr);
  EXPECT_EQ(nLength, 0);
}

// The block as read here has the magic number at 0, the record count at 4 and the record at 8,
// which opens with its own size. That size counts its own four bytes: 8 + 26 = 34.
TEST_F(TEWPluginDataTest, TargetOfADiscussionComesBackAsItsTextAndA34ByteBlock) {
  CTestVariant target(kDiscussion);
  ASSERT_EQ(m_pItem->SetTarget(target.Get()), S_OK);
  EXPECT_EQ(Describe(&ITEWPluginData::GetTarget, m_pItem), std::string("\"") + kDiscussion + "\"");

  const BYTE* p = nullptr;
  LONG n = 0;
  ASSERT_EQ(m_pControl->GetTargetBuffer(&p, &n), S_OK);
  ASSERT_EQ(n, 34);
  uint32_t magic = 0, recordSize = 0;
  int32_t count = 0;
  // memcpy reads the fields from a byte pointer without asking for any alignment.
  std::memcpy(&magic, p, 4);
  std::memcpy(&count, p + 4, 4);
  std::memcpy(&recordSize, p + 8, 4);
  EXPECT_EQ(magic, 0xAFFFFFFFu);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(recordSize, 26u);
  // The kind byte follows the record's 4-byte size, at offset 12.
  EXPECT_EQ(p[8 + 4], IdGuid);
}

// A list setter with a value, and what its getter then gives.
struct ListCase {
  const char* szName;
  HRESULT (ITEWPluginData::*set)(VARIANT);
  HRESULT (ITEWPluginData::*get)(VARIANT*);
  std::function<void(VARIANT*)> makeValue;
  const char* szExpected;
};

// A bare number n is read as n.0.1, and the extra ids add a fourth part to the text, so 0 comes
// back as 0.0.1.0. Zero is thus an identifier and not an absent value.
TEST_F(TEWPluginDataTest, ListSettersReadIdentifiersAndGettersGiveTheirTexts) {
  const ListCase cases[] = {
      {"sender from a user number", &ITEWPluginData::SetSender, &ITEWPluginData::GetSender,
       [](VARIANT* v) {
         v->vt = VT_I4;
         v->lVal = 12345;
       },
       "\"12345.0.1\""},
      {"extra ids from 0, in the long form", &ITEWPluginData::SetExtraIds,
       &ITEWPluginData::GetExtraIds,
       [](VARIANT* v) {
         v->vt = VT_I4;
         v->lVal = 0;
       },
       "\"0.0.1.0\""},
      {"target from two texts", &ITEWPluginData::SetTarget, &ITEWPluginData::GetTarget,
       [](VARIANT* v) {
         MakeTextArray(v, {"12345.0.1", kDiscussion});
       },
       "[\"12345.0.1\", \"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.0.4\"]"},
      {"target from a value that names nobody", &ITEWPluginData::SetTarget,
       &ITEWPluginData::GetTarget,
       [](VARIANT* v) {
         // Not an error: the setter succeeds and leaves the list empty, so the 5000.0.1 stored
         // beforehand is gone.
         v->vt = VT_BOOL;
         v->boolVal = VARIANT_TRUE;
       },
       "empty"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.szName);
    // Something there first: a setter replaces the list, it does not add to it.
    CTestVariant before("5000.0.1");
    ASSERT_EQ((m_pItem->*tc.set)(before.Get()), S_OK);
    CTestVariant value;
    tc.makeValue(&value);
    EXPECT_EQ((m_pItem->*tc.set)(value.Get()), S_OK);
    EXPECT_EQ(Describe(tc.get, m_pItem), tc.szExpected);
  }
}

TEST_F(TEWPluginDataTest, ABufferCopiedBetweenItemsGivesTheSameIdentifiers) {
  using SetBuffer = HRESULT (ITEWPluginDataControl::*)(const BYTE*, LONG);
  using GetBuffer = HRESULT (ITEWPluginDataControl::*)(const BYTE**, LONG*);
  // Rows pair a list's VARIANT accessors with its buffer accessors, so a buffer method wired to
  // the wrong list fails its own row.
  struct {
    const char* szName;
    HRESULT (ITEWPluginData::*set)(VARIANT);
    HRESULT (ITEWPluginData::*get)(VARIANT*);
    SetBuffer setBuffer;
    GetBuffer getBuffer;
  } const lists[] = {
      {"target", &ITEWPluginData::SetTarget, &ITEWPluginData::GetTarget,
       &ITEWPluginDataControl::SetTargetBuffer, &ITEWPluginDataControl::GetTargetBuffer},
      {"sender", &ITEWPluginData::SetSender, &ITEWPluginData::GetSender,
       &ITEWPluginDataControl::SetSenderBuffer, &ITEWPluginDataControl::GetSenderBuffer},
      {"extra ids", &ITEWPluginData::SetExtraIds, &ITEWPluginData::GetExtraIds,
       &ITEWPluginDataControl::SetExtraIdsBuffer, &ITEWPluginDataControl::GetExtraIdsBuffer},
  };
  CTestVariant ids;
  // Mixes numeric, GUID and text identifiers of three and four parts, so that one block has to
  // carry several forms.
  MakeTextArray(&ids, {"12345.0.1", kDiscussion, "abcdefghijk.3.10.7", "123.7.1.300"});
  for (const auto& list : lists) {
    SCOPED_TRACE(list.szName);
    ASSERT_EQ((m_pItem->*list.set)(ids.Get()), S_OK);
    const BYTE* p = nullptr;
    LONG n = 0;
    ASSERT_EQ((m_pControl->*list.getBuffer)(&p, &n), S_OK);
    const std::vector<BYTE> block = Bytes(p, n);

    CTEWPluginData* pOther = new CTEWPluginData;
    ITEWPluginDataControl* pOtherControl = pOther->GetControlInterface();
    ASSERT_EQ((pOtherControl->*list.setBuffer)(block.data(), static_cast<LONG>(block.size())),
              S_OK);
    // Compared with the first item rather than with fixed texts, because the extra ids are written
    // in a longer form than the other two lists.
    EXPECT_EQ(Describe(list.get, pOther->GetPluginDataInterface()), Describe(list.get, m_pItem));
    const BYTE* q = nullptr;
    LONG m = 0;
    ASSERT_EQ((pOtherControl->*list.getBuffer)(&q, &m), S_OK);
    // Loading a block and reading it back gives the same bytes, so a block can be passed on from
    // item to item unchanged.
    EXPECT_EQ(Bytes(q, m), block);

    // A block the list refuses leaves it empty, and the call still succeeds.
    const BYTE junk[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // These bytes do not begin with the magic number seen in a real block. The good block was
    // loaded first, which shows that a refused one clears the list and does not leave the old
    // identifiers.
    EXPECT_EQ((pOtherControl->*list.setBuffer)(junk, sizeof junk), S_OK);
    EXPECT_EQ(Describe(list.get, pOther->GetPluginDataInterface()), "empty");
    // The pointer has to be checked apart from the length: trusting the 100 would read from null.
    EXPECT_EQ((pOtherControl->*list.setBuffer)(nullptr, 100), S_OK);
    pOther->ExternalRelease();
  }
}

TEST_F(TEWPluginDataTest, ValuesAreKeptAsCopiesAndGivenOutAsCopies) {
  // The four properties store whatever VARIANT they get; even the time takes a text and gives it
  // back unconverted.
  struct {
    const char* szName;
    HRESULT (ITEWPluginData::*set)(VARIANT);
    HRESULT (ITEWPluginData::*get)(VARIANT*);
  } const values[] = {
      {"time", &ITEWPluginData::SetTime, &ITEWPluginData::GetTime},
      {"aux", &ITEWPluginData::SetAux, &ITEWPluginData::GetAux},
      {"text", &ITEWPluginData::SetText, &ITEWPluginData::GetText},
      {"body", &ITEWPluginData::SetBody, &ITEWPluginData::GetBody},
  };
  for (const auto& tc : values) {
    SCOPED_TRACE(tc.szName);
    {
      CTestVariant value("first");
      ASSERT_EQ((m_pItem->*tc.set)(value.Get()), S_OK);
    }  // the caller's value is gone; the item's copy is not
    CTestVariant out("whatever the caller held");  // replaced, not leaked
    ASSERT_EQ((m_pItem->*tc.get)(&out), S_OK);
    EXPECT_EQ(DescribeVariant(out.Get()), "\"first\"");
    ASSERT_EQ(out.Get().vt, VT_BSTR);
    // Writes into the returned string. If the getter shared its storage with the item, the next
    // read would give "First".
    out.Get().bstrVal[0] = u'F';  // the copy is the caller's own
    EXPECT_EQ(Describe(tc.get, m_pItem), "\"first\"");

    // A value by reference is followed: the item must not point into the caller's memory.
    {
      CTestVariant referenced("second");
      VARIANT byRef;
      byRef.vt = VT_VARIANT | VT_BYREF;
      byRef.pvarVal = &referenced.Get();
      ASSERT_EQ((m_pItem->*tc.set)(byRef), S_OK);
    }
    EXPECT_EQ(Describe(tc.get, m_pItem), "\"second\"");
  }

  // A value the runtime cannot copy is refused and the stored one stays.
  VARIANT bad{};
  bad.vt = 0x0FFF;
  // The loop left "second" in the text, so a setter that cleared the old value before trying the
  // copy would fail here.
  EXPECT_EQ(m_pItem->SetText(bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(Describe(&ITEWPluginData::GetText, m_pItem), "\"second\"");
}

TEST_F(TEWPluginDataTest, ResultAndStateAreStoredAsGiven) {
  EXPECT_EQ(m_pItem->SetState(TEWPLUGINDATA_STATE_COMPLETE), S_OK);
  LONG state = 0;
  EXPECT_EQ(m_pItem->GetState(&state), S_OK);
  EXPECT_EQ(state, 4);
  // The state is a plain number with no range check: -77 is stored as readily as the COMPLETE
  // constant, which is 4.
  EXPECT_EQ(m_pItem->SetState(-77), S_OK);
  EXPECT_EQ(m_pItem->GetState(&state), S_OK);
  EXPECT_EQ(state, -77);

  {
    // The reason is destroyed before GetResult runs, so the result has to hold a copy. It is set
    // through the control interface and read through the item's.
    CTestVariant reason("disk full");
    EXPECT_EQ(m_pControl->SetResult(-5, reason.Get()), S_OK);
  }
  LONG code = 0;
  CTestVariant value;
  EXPECT_EQ(m_pItem->GetResult(&code, &value), S_OK);
  EXPECT_EQ(code, -5);
  EXPECT_EQ(DescribeVariant(value.Get()), "\"disk full\"");
}

TEST_F(TEWPluginDataTest, FilesTakeNothingButEmptyATextOrTexts) {
  // A valid path goes in first, so that each refused value can be seen to leave it in place.
  CTestVariant path("/home/u/88/Files/{1}.zip");
  ASSERT_EQ(m_pItem->SetFiles(path.Get()), S_OK);
  const std::string kPath = "\"/home/u/88/Files/{1}.zip\"";

  struct {
    const char* szName;
    std::function<void(VARIANT*)> makeValue;
  } const refused[] = {
      {"an integer",
       [](VARIANT* v) {
         v->vt = VT_I4;
         v->lVal = 3;
       }},
      {"a text by reference",
       [](VARIANT* v) {
         // Static, because the VARIANT keeps the address of this variable after the lambda has
         // returned.
         static BSTR text = SysAllocStringUtf8("/x");
         v->vt = VT_BSTR | VT_BYREF;
         v->pbstrVal = &text;
       }},
      {"a text array without an array", [](VARIANT* v) { v->vt = VT_ARRAY | VT_BSTR; }},
      {"a text array of integers",
       [](VARIANT* v) {
         v->vt = VT_ARRAY | VT_BSTR;
         // The tag says texts while the array itself holds integers, so the setter has to check
         // the array's element type and not vt alone.
         v->parray = SafeArrayCreateVector(VT_I4, 0, 2);
       }},
  };
  for (const auto& tc : refused) {
    SCOPED_TRACE(tc.szName);
    VARIANT value;
    VariantInit(&value);
    tc.makeValue(&value);
    EXPECT_EQ(m_pItem->SetFiles(value), E_INVALIDARG);
    EXPECT_EQ(Describe(&ITEWPluginData::GetFiles, m_pItem), kPath);
    // A refused value was not taken over, so its array is still the test's to destroy.
    if (value.vt & VT_ARRAY) SafeArrayDestroy(value.parray);
  }

  CTestVariant two;
  MakeTextArray(&two, {"/a.zip", "/b.rtf"});
  EXPECT_EQ(m_pItem->SetFiles(two.Get()), S_OK);
  EXPECT_EQ(Describe(&ITEWPluginData::GetFiles, m_pItem), "[\"/a.zip\", \"/b.rtf\"]");
  // A zeroed VARIANT is VT_EMPTY, which clears the files.
  EXPECT_EQ(m_pItem->SetFiles(VARIANT{}), S_OK);
  EXPECT_EQ(Describe(&ITEWPluginData::GetFiles, m_pItem), "empty");
}

TEST_F(TEWPluginDataTest, SetBodyBytesMakesAByteArrayFromZero) {
  // The closing 0 belongs to the body: a copy that took the block for text would lose it and keep
  // 7 bytes instead of 8.
  const BYTE block[] = {1, '{', '\\', 'r', 't', 'f', '}', 0};
  ASSERT_TRUE(m_pData->SetBodyBytes(block, sizeof block));
  CTestVariant body;
  ASSERT_EQ(m_pItem->GetBody(&body), S_OK);
  ASSERT_EQ(body.Get().vt, VT_ARRAY | VT_UI1);
  SAFEARRAY* psa = body.Get().parray;
  LONG lower = -1, upper = -1;
  SafeArrayGetLBound(psa, 1, &lower);
  SafeArrayGetUBound(psa, 1, &upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, static_cast<LONG>(sizeof block) - 1);
  void* pData = nullptr;
  ASSERT_EQ(SafeArrayAccessData(psa, &pData), S_OK);
  EXPECT_EQ(std::memcmp(pData, block, sizeof block), 0);
  // Access locks the array, and a locked array cannot be destroyed, so the lock has to go before
  // body frees its copy.
  SafeArrayUnaccessData(psa);

  // Lengths that cannot be right leave the body as it was.
  EXPECT_FALSE(m_pData->SetBodyBytes(block, -1));
  // A null block is refused with a length of 4 but accepted with 0, as the last line of the test
  // shows.
  EXPECT_FALSE(m_pData->SetBodyBytes(nullptr, 4));
  CTestVariant still;
  ASSERT_EQ(m_pItem->GetBody(&still), S_OK);
  ASSERT_EQ(still.Get().vt, VT_ARRAY | VT_UI1);
  EXPECT_EQ(still.Get().parray->rgsabound[0].cElements, sizeof block);
  EXPECT_TRUE(m_pData->SetBodyBytes(nullptr, 0));
}

TEST_F(TEWPluginDataTest, MissingOutParametersAreRefused) {
  for (auto getter :
       {&ITEWPluginData::GetTime, &ITEWPluginData::GetAux, &ITEWPluginData::GetTarget,
        &ITEWPluginData::GetSender, &ITEWPluginData::GetExtraIds, &ITEWPluginData::GetText,
        &ITEWPluginData::GetBody, &ITEWPluginData::GetFiles})
    EXPECT_EQ((m_pItem->*getter)(nullptr), E_INVALIDARG);
  // Valid partners for the null argument, so that each refusal in the two-parameter calls is due
  // to the one missing pointer.
  LONG n = 0;
  VARIANT v{};
  EXPECT_EQ(m_pItem->GetState(nullptr), E_INVALIDARG);
  EXPECT_EQ(m_pItem->GetResult(nullptr, &v), E_INVALIDARG);
  EXPECT_EQ(m_pItem->GetResult(&n, nullptr), E_INVALIDARG);
  const BYTE* p = nullptr;
  for (auto getter :
       {&ITEWPluginDataControl::GetTargetBuffer, &ITEWPluginDataControl::GetSenderBuffer,
        &ITEWPluginDataControl::GetExtraIdsBuffer}) {
    EXPECT_EQ((m_pControl->*getter)(nullptr, &n), E_INVALIDARG);
    EXPECT_EQ((m_pControl->*getter)(&p, nullptr), E_INVALIDARG);
  }
  EXPECT_EQ(m_pItem->Reserved(), E_NOTIMPL);
}

TEST_F(TEWPluginDataTest, InterfacesShareOneCountAndOneIdentity) {
  const IID* iids[] = {&IID_ITEWPluginData, &IID_ITEWPluginDataControl, &IID_IDispatch,
                       &IID_IConnectionPointContainer, &IID_ISupportErrorInfo};
  std::vector<ComPtr<IUnknown>> held;
  for (const IID* iid : iids) {
    // The queries start from the control interface, which shows that its QueryInterface reaches
    // the interfaces of the whole object.
    auto p = ComPtr<IUnknown>::Query(m_pControl, *iid);
    EXPECT_TRUE(p) << GuidToString(*iid);
    auto identity = ComPtr<IUnknown>::Query(p.Get(), IID_IUnknown);
    // Whichever interface is asked, COM requires IUnknown to be the same pointer; here it is that
    // of ITEWPluginData.
    EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(m_pItem));
    held.push_back(std::move(p));
  }
  // Five held interfaces on top of the fixture's own reference make 6. The identity pointers went
  // out of scope with their loop pass and no longer count.
  EXPECT_EQ(m_pData->RefCount(), 1u + std::size(iids));
  // Gives the five references back, or TearDown would report them.
  held.clear();
  EXPECT_FALSE(ComPtr<IUnknown>::Query(m_pItem, IID_IEnumVARIANT));

  auto errorInfo = ComPtr<ISupportErrorInfo>::Query(m_pItem, IID_ISupportErrorInfo);
  ASSERT_TRUE(errorInfo);
  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_ITEWPluginData), S_OK);
  // Error information is offered for the item's interface but not for the control interface;
  // S_FALSE is how this method says no.
  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_ITEWPluginDataControl), S_FALSE);
}

TEST_F(TEWPluginDataTest, TheDispatchHasNoMembers) {
  auto d = ComPtr<IDispatch>::Query(m_pItem, IID_IDispatch);
  ASSERT_TRUE(d);
  UINT count = 9;
  EXPECT_EQ(d->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(d->GetTypeInfoCount(nullptr), E_INVALIDARG);
  OLECHAR name[] = u"Text";
  LPOLESTR names[] = {name};
  DISPID id = 0;
  EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  // -1 is DISPID_UNKNOWN, which is written for the name even though the call fails.
  EXPECT_EQ(id, -1);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(d->Invoke(1, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
}

// A sink for the item's events: answers the event interface with its dispatch, records every
// call as text and can be told to fail. Lives on the test's stack; checks its count at the end.
class CEventsSink : public IDispatch {
 public:
  explicit CEventsSink(std::vector<std::string>* pLog, const char* szName)
      : m_pLog(pLog), m_szName(szName) {}
  // Runs when the sink goes out of scope, so the item must have let go by then, either through
  // Unadvise or by its own end.
  ~CEventsSink() { EXPECT_EQ(m_nRefs, 1u) << m_szName << " still referenced"; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITEWPluginDataEvents) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_nRefs; }
  // Never deletes, since the sink lives on the stack. The test's own reference is the 1 that
  // remains, so reaching it means that the last outside one has gone.
  ULONG Release() override {
    if (--m_nRefs == 1 && m_onLastForeignRelease) m_onLastForeignRelease();
    return m_nRefs;
  }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD wFlags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                 UINT*) override {
    // Builds lines such as "sink:1 10 -20": name, member number, arguments. A "?" after the number
    // marks a call made with flags other than DISPATCH_METHOD.
    std::string call = m_szName + ":" + std::to_string(id) + (wFlags == DISPATCH_METHOD ? "" : "?");
    // The array holds the arguments last first; walking it from the end writes them in the
    // member's order.
    for (UINT i = params->cArgs; i-- > 0;) {
      const VARIANT& arg = params->rgvarg[i];
      call += " ";
      // The & records that the value came by reference, so a change to passing it directly would
      // show in the log.
      call += arg.vt == (VT_VARIANT | VT_BYREF) ? "&" + DescribeVariant(*arg.pvarVal)
                                                : DescribeVariant(arg);
    }
    m_pLog->push_back(call);
    // The call is logged before the result is returned, so a sink told to fail still shows that it
    // was reached.
    return m_hrResult;
  }

  HRESULT m_hrResult = S_OK;
  // Runs when the last reference but the test's own goes.
  std::function<void()> m_onLastForeignRelease;

 private:
  std::vector<std::string>* m_pLog;
  std::string m_szName;
  ULONG m_nRefs = 1;
};

// Connects as a COM client does, through the container and its connection point. Both pointers are
// released on return; the connection stays until the cookie is handed back or the item goes.
DWORD Subscribe(CTEWPluginData* pData, IUnknown* pSink) {
  auto container = ComPtr<IConnectionPointContainer>::Query(pData->GetPluginDataInterface(),
                                                            IID_IConnectionPointContainer);
  ComPtr<IConnectionPoint> point;
  EXPECT_EQ(container->FindConnectionPoint(IID_ITEWPluginDataEvents, point.Put()), S_OK);
  DWORD dwCookie = 0;
  EXPECT_EQ(point->Advise(pSink, &dwCookie), S_OK);
  return dwCookie;
}

void Unsubscribe(CTEWPluginData* pData, DWORD dwCookie) {
  EXPECT_EQ(pData->EventPoint().Unadvise(dwCookie), S_OK);
}

// --- slot order ---

TEST_F(TEWPluginDataTest, PropertyMethodsSitAtTheirPositions) {
  // RawSlot calls by position in the method table, so this test ties the order of the declarations
  // down apart from their names.
  void* item = m_pItem;
  // Seven positions come before this one, as many as the three methods of IUnknown and the four of
  // IDispatch take.
  EXPECT_EQ((RawSlot<HRESULT()>::Call(item, 7)), E_NOTIMPL);

  // Each setter slot stores, each getter slot reads back the same property: a pair at the
  // wrong position fails its own row.
  struct {
    std::size_t nSetSlot;
    std::size_t nGetSlot;
    const char* szValue;
    const char* szExpected;
  } const pairs[] = {
      {9, 8, "time", "\"time\""},           {11, 10, "aux", "\"aux\""},
      {13, 12, "5000", "\"5000.0.1\""},     {15, 14, "88.0.1", "\"88.0.1\""},
      {17, 16, "777.0.1", "\"777.0.1.0\""}, {19, 18, "text", "\"text\""},
      {21, 20, "body", "\"body\""},         {23, 22, "/files.zip", "\"/files.zip\""},
  };
  for (const auto& row : pairs) {
    SCOPED_TRACE(row.szValue);
    CTestVariant value(row.szValue);
    // The signature has to be written out to match the method at that position, since a void
    // pointer leaves the compiler nothing to check it against.
    EXPECT_EQ((RawSlot<HRESULT(VARIANT)>::Call(item, row.nSetSlot, value.Get())), S_OK);
    CTestVariant out;
    EXPECT_EQ((RawSlot<HRESULT(VARIANT*)>::Call(item, row.nGetSlot, &out)), S_OK);
    EXPECT_EQ(DescribeVariant(out.Get()), row.szExpected);
  }
  EXPECT_EQ((RawSlot<HRESULT(LONG)>::Call(item, 25, 4)), S_OK);
  LONG state = 0;
  EXPECT_EQ((RawSlot<HRESULT(LONG*)>::Call(item, 24, &state)), S_OK);
  EXPECT_EQ(state, 4);
  CTestVariant reason("why");
  // The result is set through the control interface, here by name, so that position 26 alone is
  // under test.
  m_pControl->SetResult(9, reason.Get());
  LONG code = 0;
  CTestVariant value;
  EXPECT_EQ((RawSlot<HRESULT(LONG*, VARIANT*)>::Call(item, 26, &code, &value)), S_OK);
  EXPECT_EQ(code, 9);
  EXPECT_EQ(DescribeVariant(value.Get()), "\"why\"");
}

TEST_F(TEWPluginDataTest, ControlMethodsSitAtTheirPositions) {
  // The three methods of IUnknown take positions 0 to 2, so the interface's own begin at 3.
  void* control = m_pControl;
  // The two event slots reach a connected sink as events 1 and 2, with their arguments.
  std::vector<std::string> log;
  CEventsSink sink(&log, "sink");
  const DWORD dwCookie = Subscribe(m_pData, &sink);
  EXPECT_EQ((RawSlot<HRESULT(LONG, LONG)>::Call(control, 3, 10, -20)), S_OK);
  CTestVariant done("done.zip");
  EXPECT_EQ((RawSlot<HRESULT(LONG, VARIANT)>::Call(control, 4, -7, done.Get())), S_OK);
  // The text was passed by value to slot 4 yet reaches the sink as a reference, hence the & in the
  // second line.
  EXPECT_EQ(log, (std::vector<std::string>{"sink:1 10 -20", "sink:2 -7 &\"done.zip\""}));
  // The item outlives this local sink, so the connection has to go before the test ends.
  Unsubscribe(m_pData, dwCookie);

  CTestVariant value("result");
  EXPECT_EQ((RawSlot<HRESULT(LONG, VARIANT)>::Call(control, 5, 3, value.Get())), S_OK);
  LONG code = 0;
  CTestVariant out;
  m_pItem->GetResult(&code, &out);
  EXPECT_EQ(code, 3);

  // Buffers: each set slot loads the list that its get slot (and the named getter) gives.
  CTEWPluginData* pSource = new CTEWPluginData;
  CTestVariant id("5000.0.1");
  // One block made from a target serves the three lists below, which share the same format.
  pSource->GetPluginDataInterface()->SetTarget(id.Get());
  const BYTE* pBlock = nullptr;
  LONG nBlock = 0;
  pSource->GetControlInterface()->GetTargetBuffer(&pBlock, &nBlock);
  struct {
    std::size_t nSetSlot;
    std::size_t nGetSlot;
    HRESULT (ITEWPluginData::*get)(VARIANT*);
    const char* szExpected;
  } const buffers[] = {
      {6, 7, &ITEWPluginData::GetTarget, "\"5000.0.1\""},
      {8, 9, &ITEWPluginData::GetSender, "\"5000.0.1\""},
      {10, 11, &ITEWPluginData::GetExtraIds, "\"5000.0.1.0\""},
  };
  for (const auto& row : buffers) {
    SCOPED_TRACE(row.nSetSlot);
    // Checked before loading, which also shows that filling one list left the next one alone.
    EXPECT_EQ(Describe(row.get, m_pItem), "empty");
    EXPECT_EQ((RawSlot<HRESULT(const BYTE*, LONG)>::Call(control, row.nSetSlot, pBlock, nBlock)),
              S_OK);
    EXPECT_EQ(Describe(row.get, m_pItem), row.szExpected);
    const BYTE* p = nullptr;
    LONG n = 0;
    EXPECT_EQ((RawSlot<HRESULT(const BYTE**, LONG*)>::Call(control, row.nGetSlot, &p, &n)), S_OK);
    // The three lists give back identical bytes; the fourth part of the extra ids appears in their
    // text and not as a difference in the block.
    EXPECT_EQ(Bytes(p, n), Bytes(pBlock, nBlock));
  }
  // pBlock came from pSource, so the source is kept until the last row has read it.
  pSource->ExternalRelease();
}

// --- events ---

TEST_F(TEWPluginDataTest, FireDoneWithoutConnectionsSucceeds) {
  CTestVariant value("done");
  EXPECT_EQ(m_pControl->FireDone(0, value.Get()), S_OK);
  EXPECT_EQ(m_pControl->FireNotify(1, 2), S_OK);
}

TEST(TEWPluginDataEvents, EveryConnectedSinkGetsTheEventsInOrderEvenAfterAFailure) {
  std::vector<std::string> log;
  CEventsSink first(&log, "first"), second(&log, "second");
  // The first sink fails both events, so the second sink's lines prove that delivery goes on.
  first.m_hrResult = E_FAIL;
  CTEWPluginData* pData = new CTEWPluginData;
  // Sinks are called in the order they connect. The cookies are not kept, because the item's own
  // end disconnects both.
  Subscribe(pData, &first);
  Subscribe(pData, &second);

  ITEWPluginDataControl* pControl = pData->GetControlInterface();
  EXPECT_EQ(pControl->FireNotify(10, -20), S_OK);
  CTestVariant value("/tmp/x.zip");
  EXPECT_EQ(pControl->FireDone(-7, value.Get()), S_OK);
  EXPECT_EQ(
      log, (std::vector<std::string>{"first:1 10 -20", "second:1 10 -20",
                                     "first:2 -7 &\"/tmp/x.zip\"", "second:2 -7 &\"/tmp/x.zip\""}));

  // The item lets go of its sinks when it goes (each sink checks its count).
  pData->ExternalRelease();
}

// Traced only while both the tracing library's switch and the module's flag are on.
TEST(TEWPluginDataEvents, FireEventVIsTracedUnderTheModulesFlag) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side from writing to the same file.
  const fs::path path =
      fs::temp_directory_path() / ("parlavox-item-trace-" + std::to_string(::getpid()));
  // A file left by an earlier process with the same id could hold entry lines that would upset the
  // search for a second one.
  fs::remove(path);
  ::setenv("TEWDBUG", path.c_str(), 1);
  _db_init_from_env_();
  ASSERT_NE(_db_on_, 0);
  CTEWPluginData* pData = new CTEWPluginData;
  pData->GetControlInterface()->FireNotify(1, 2);  // module flag off: no trace
  g_bDiscussTraceFlag = true;
  pData->GetControlInterface()->FireNotify(1, 2);
  // The flag is global to the process, so it is put back for the tests that follow.
  g_bDiscussTraceFlag = false;
  pData->ExternalRelease();
  ::unsetenv("TEWDBUG");
  _db_init_from_env_();

  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove(path);
  const auto first = text.str().find("Discuss >CTEWPluginData::FireEventV (");
  EXPECT_NE(first, std::string::npos) << text.str();
  // One entry line is expected, from the second FireNotify, and searching from first + 1 would
  // find another. Had the first search failed, npos + 1 wraps to 0 and this one starts again at
  // the beginning.
  EXPECT_EQ(text.str().find("Discuss >CTEWPluginData::FireEventV (", first + 1), std::string::npos)
      << "traced with the module's flag off:\n"
      << text.str();
  EXPECT_NE(text.str().find("Discuss <CTEWPluginData::FireEventV ("), std::string::npos)
      << text.str();
}

// The item has to release its sinks while its properties are still intact. Its end brings the
// sink's count back to 1, which runs the callback, and that reads the target from the item being
// destroyed.
TEST(TEWPluginDataEvents, ASinkLetGoByADyingItemStillFindsItsProperties) {
  std::vector<std::string> log;
  CEventsSink sink(&log, "sink");
  CTEWPluginData* pData = new CTEWPluginData;
  ITEWPluginData* pItem = pData->GetPluginDataInterface();
  CTestVariant target(kDiscussion);
  pItem->SetTarget(target.Get());
  Subscribe(pData, &sink);  // a sink that holds no reference to the item
  std::string seen;
  // pItem is a plain pointer with no reference, valid here only because the call comes from within
  // the item's destruction. If the callback did not run, seen would stay empty and the comparison
  // would fail.
  sink.m_onLastForeignRelease = [&] { seen = Describe(&ITEWPluginData::GetTarget, pItem); };
  pData->ExternalRelease();
  EXPECT_EQ(seen, std::string("\"") + kDiscussion + "\"");
}

}  // namespace
