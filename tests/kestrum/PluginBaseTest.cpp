// The plug-in base: its interface table, its own answers, and its calls on the host's site.
#include "kestrum/PluginBase.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "tests/kestrum/RecordingPlugin.h"
#include "tests/support/FakeDataItem.h"
#include "tests/support/FakeHost.h"
#include "tests/support/VariantText.h"

#include <gtest/gtest.h>

using pvtest::CTestVariant;
using pvtest::FakeDataItem;
using pvtest::FakeHost;

namespace {

using pvtest::CRecordingPlugin;

// Tests the plug-in base from both sides: through the interfaces a host calls, and through the
// members a plug-in uses to call its host. Owned keeps a plug-in alive by its initial reference,
// while small subclasses add the automation object, keep the defaults or record calls. Tests that
// attach a plug-in compare reference counts or the fake host's log before and after. In them the
// host is declared ahead of the plug-in, so the plug-in is destroyed first and can still release
// its host pointers.
constexpr CLSID kPluginClass = GuidLiteral("{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}");
constexpr GUID kDiscussion = GuidLiteral("{6B29FC40-CA47-1067-B31D-00DD010662DA}");

// A plug-in that offers the automation object, as a real plug-in class does.
class CDispatchPlugin : public CRecordingPlugin {
  DECLARE_INTERFACE_MAP()
};
// The map names its base class, so an identifier it does not list is looked up there; that is how
// IKestrumPlugin is still found on this class.
BEGIN_INTERFACE_MAP(CDispatchPlugin, CRecordingPlugin)
INTERFACE_PART(IID_ITEWPluginDispatch, m_xPluginDispatch)
END_INTERFACE_MAP()

// A plug-in that keeps every base behaviour.
class CPlainPlugin : public CPluginBase {};

// Owns one heap-made plug-in through its initial reference.
template <class T>
struct Owned {
  T* p = new T;
  // Gives back the reference the object was created with. Interface pointers taken during a test
  // must be released by then, or the plug-in outlives its owner.
  ~Owned() { p->ExternalRelease(); }
  T* operator->() const { return p; }
  // GetInterface adds no reference, so the pointer is borrowed: callers must not release it, and
  // it is valid only while the plug-in lives.
  IKestrumPlugin* Plugin() const {
    return static_cast<IKestrumPlugin*>(p->GetInterface(IID_IKestrumPlugin));
  }
};

// --- Interface table -----------------------------------------------------------------------------

TEST(PluginInterfaceTable, DerivedClassReachesBothInterfacesWithOneCount) {
  Owned<CDispatchPlugin> plugin;
  ComPtr<IKestrumPlugin> kp;
  ASSERT_EQ(plugin->ExternalQueryInterface(IID_IKestrumPlugin, kp.PutVoid()), S_OK);
  ComPtr<IDispatch> disp;
  ASSERT_EQ(kp->QueryInterface(IID_ITEWPluginDispatch, disp.PutVoid()), S_OK);
  // One reference from Owned, one from kp and one from disp: both interfaces count on the same
  // object.
  EXPECT_EQ(plugin->RefCount(), 3u);

  // Each interface leads back to the other and to one identity.
  ComPtr<IKestrumPlugin> back;
  EXPECT_EQ(disp->QueryInterface(IID_IKestrumPlugin, back.PutVoid()), S_OK);
  EXPECT_EQ(back.Get(), kp.Get());
  // COM requires that asking any interface of an object for IUnknown gives the same pointer, since
  // clients compare it to tell objects apart.
  ComPtr<IUnknown> id1, id2;
  kp->QueryInterface(IID_IUnknown, id1.PutVoid());
  disp->QueryInterface(IID_IUnknown, id2.PutVoid());
  EXPECT_EQ(id1.Get(), id2.Get());

  back.Reset();
  id1.Reset();
  id2.Reset();
  disp.Reset();
  kp.Reset();
  EXPECT_EQ(plugin->RefCount(), 1u);
}

TEST(PluginInterfaceTable, DispatchOnlyWhereTheClassListsIt) {
  Owned<CPlainPlugin> plain;
  ComPtr<IUnknown> out;
  EXPECT_EQ(plain->ExternalQueryInterface(IID_ITEWPluginDispatch, out.PutVoid()), E_NOINTERFACE);
  EXPECT_EQ(out.Get(), nullptr);
  EXPECT_EQ(plain->ExternalQueryInterface(IID_IKestrumPlugin, out.PutVoid()), S_OK);
  // The automation object answers only its own id, not the general dispatch id.
  Owned<CDispatchPlugin> disp;
  EXPECT_EQ(disp->ExternalQueryInterface(IID_IDispatch, out.PutVoid()), E_NOINTERFACE);
}

TEST(PluginDispatch, InvokePassesTheFirstArgumentAndTheResult) {
  Owned<CDispatchPlugin> plugin;
  plugin->nInvokeAnswer = 42;
  auto* disp = static_cast<IDispatch*>(plugin->GetInterface(IID_ITEWPluginDispatch));
  ASSERT_NE(disp, nullptr);

  // Arguments travel last first: rgvarg[1] is the first argument.
  VARIANT args[2];
  VariantInit(&args[0]);
  args[0].vt = VT_I4;
  args[0].lVal = 2;
  CTestVariant first("first");
  // A plain structure copy: the string still belongs to first, so args[1] must not be cleared.
  args[1] = first.Get();
  DISPPARAMS params{args, nullptr, 2, 0};
  CTestVariant result("stale");  // an out-value is emptied before it is filled
  EXPECT_EQ(disp->Invoke(7, IID_IUnknown, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(plugin->nInvokedDispid, 7);
  EXPECT_EQ(pvtest::DescribeVariant(plugin->lastInvokeArg), "\"first\"");
  EXPECT_EQ(pvtest::DescribeVariant(result.Get()), "42");

  // No arguments and no result wanted: the operation sees an empty argument.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(disp->Invoke(8, IID_IUnknown, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            S_OK);
  // The previous call left "first" here, so an empty value shows that the plug-in was given a new,
  // empty argument.
  EXPECT_EQ(plugin->lastInvokeArg.vt, VT_EMPTY);
  // A count of arguments without the arguments is refused.
  DISPPARAMS broken{nullptr, nullptr, 1, 0};
  EXPECT_EQ(disp->Invoke(9, IID_IUnknown, 0, DISPATCH_METHOD, &broken, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  // Still 8, not 9: the call was refused before it reached OnInvoke.
  EXPECT_EQ(plugin->nInvokedDispid, 8);
}

TEST(PluginDispatch, BaseInvokeLeavesTheResultEmptyAndOffersNoTypes) {
  // A class with the base's OnInvoke, listing the automation object.
  class CWithDispatch : public CPluginBase {
   public:
    // This class declares no interface map of its own, so the test takes the embedded object
    // directly and not through GetInterface.
    IDispatch* Dispatch() { return &m_xPluginDispatch; }
  };
  Owned<CWithDispatch> plugin;
  IDispatch* disp = plugin->Dispatch();
  CTestVariant result(5);
  // Null parameters count as no arguments. The result held 5 before the call, so finding it empty
  // afterwards shows that Invoke cleared it.
  EXPECT_EQ(disp->Invoke(1, IID_IUnknown, 0, DISPATCH_METHOD, nullptr, &result, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(result.Get().vt, VT_EMPTY);

  // The odd starting values, 99 here and address 1 below, make it visible that the calls overwrite
  // their out-parameters.
  UINT count = 99;
  EXPECT_EQ(disp->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(disp->GetTypeInfoCount(nullptr), E_POINTER);
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
  EXPECT_EQ(disp->GetTypeInfo(0, 0, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(disp->GetIDsOfNames(IID_IUnknown, nullptr, 0, 0, nullptr), E_NOTIMPL);
}

// --- Base behaviour -----------------------------------------------------------------------------

TEST(PluginBaseBehaviour, BaseOperationsAnswerAsTheFrameworkDoes) {
  Owned<CPlainPlugin> plugin;
  // Never opened: the base's load and save operations succeed without touching the file.
  CFile file;
  VARIANT v{};
  EXPECT_EQ(plugin->OnInitNew("doc", &file), TRUE);
  EXPECT_EQ(plugin->OnInitNew(), TRUE);
  // The overloads differ in their result: the one with a path answers a BOOL, where TRUE is 1, and
  // the one with only a file answers an HRESULT, where success is 0.
  EXPECT_EQ(plugin->OnSave("doc", &file), TRUE);
  EXPECT_EQ(plugin->OnSave(&file), S_OK);
  EXPECT_EQ(plugin->OnLoad("doc", &file), TRUE);
  EXPECT_EQ(plugin->OnLoad(&file), S_OK);
  EXPECT_EQ(plugin->Initialize(), TRUE);
  EXPECT_EQ(plugin->OnPluginInitialize(), TRUE);
  EXPECT_EQ(plugin->OnViewData(&v), E_NOTIMPL);
  EXPECT_EQ(plugin->OnSendData(&v, 0), E_NOTIMPL);
  EXPECT_EQ(plugin->OnSendDataNow(&v, &v), E_NOTIMPL);
  EXPECT_EQ(plugin->OnCommand(1), E_NOTIMPL);

  // Starts as another GUID, so that reading GUID_NULL back proves the value was written.
  GUID id = kDiscussion;
  EXPECT_EQ(plugin->GetClassID(&id), S_OK);
  EXPECT_EQ(id, GUID_NULL);
  plugin->SetClassID(kPluginClass);
  EXPECT_EQ(plugin.Plugin()->GetClassID(&id), S_OK);
  EXPECT_EQ(id, kPluginClass);
  EXPECT_EQ(std::string(plugin->GetModuleName()), "");
  // A null name is kept as an empty one, so callers can build a string from the result without a
  // null check.
  plugin->SetModuleName(nullptr);
  EXPECT_EQ(std::string(plugin->GetModuleName()), "");
}

TEST(PluginBaseBehaviour, InterfaceTurnsFlagsIntoResults) {
  Owned<CRecordingPlugin> plugin;
  IKestrumPlugin* kp = plugin.Plugin();
  EXPECT_EQ(kp->Initialize(), S_OK);
  plugin->bInitializeResult = FALSE;
  // FALSE becomes S_FALSE, which is still a success code: a caller using only SUCCEEDED would not
  // notice the refusal.
  EXPECT_EQ(kp->Initialize(), S_FALSE);
  EXPECT_EQ(kp->OnPluginInitialize(), S_OK);
}

TEST(PluginBaseBehaviour, InterfaceRefusesNullPointersWithoutCallingThePlugin) {
  Owned<CRecordingPlugin> plugin;
  IKestrumPlugin* kp = plugin.Plugin();
  VARIANT v{};
  EXPECT_EQ(kp->Attach(nullptr), E_INVALIDARG);
  EXPECT_EQ(kp->OnDataCome(nullptr), E_INVALIDARG);
  EXPECT_EQ(kp->OnViewData(nullptr), E_INVALIDARG);
  EXPECT_EQ(kp->OnSendData(nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(kp->OnSendDataNow(&v, nullptr), E_INVALIDARG);
  EXPECT_EQ(kp->OnSendDataNow(nullptr, &v), E_INVALIDARG);
  // GetClassID and GetModuleName fill in a value for the caller and answer E_POINTER; the
  // operations above answer E_INVALIDARG.
  EXPECT_EQ(kp->GetClassID(nullptr), E_POINTER);
  EXPECT_EQ(kp->GetModuleName(nullptr), E_POINTER);
  // The recorder notes a call before doing anything else, so an empty list shows that the null
  // checks come before the plug-in's own code.
  EXPECT_TRUE(plugin->calls.empty());
}

TEST(PluginBaseBehaviour, AnExceptionInsideAnOperationBecomesFail) {
  Owned<CRecordingPlugin> plugin;
  plugin->bThrowOnCommand = true;
  // The recording plug-in throws a C++ exception here. The interface method has to catch it,
  // because a COM caller expects a result code and not an exception.
  EXPECT_EQ(plugin.Plugin()->OnCommand(1), E_FAIL);
}

// --- Host pointers and calls on the site ---------------------------------------------------------

TEST(PluginHostSite, AttachTakesCountedHostPointersAndDetachDropsThem) {
  FakeHost host;
  Owned<CRecordingPlugin> plugin;
  EXPECT_EQ(plugin->GetPluginDataStore(), nullptr);  // not attached

  ASSERT_EQ(plugin.Plugin()->Attach(host.Site()), S_OK);
  EXPECT_EQ(plugin->ModuleLookup(), host.Lookup());
  EXPECT_EQ(plugin->DataStore(), host.Store().Get());
  EXPECT_EQ(plugin->GetPluginDataStore(), host.Store().Get());
  EXPECT_EQ(plugin->DiscussStatePtr(), host.DiscussState());
  EXPECT_EQ(host.RefCount(), 1u + 3u);  // site, lookup and counter share the host's count
  // The store keeps a count of its own: one for the host and one for the attached plug-in.
  EXPECT_EQ(host.Store().RefCount(), 2u);

  ASSERT_EQ(plugin.Plugin()->Detach(), S_OK);
  EXPECT_EQ(plugin->ModuleLookup(), nullptr);
  EXPECT_EQ(plugin->DataStore(), nullptr);
  EXPECT_EQ(plugin->DiscussStatePtr(), nullptr);
  EXPECT_EQ(plugin->GetSite(), nullptr);
  EXPECT_EQ(host.RefCount(), 1u);
  EXPECT_EQ(host.Store().RefCount(), 1u);
  EXPECT_EQ(plugin.Plugin()->Detach(), S_OK);  // detaching twice is harmless
}

TEST(PluginHostSite, MissingHostPointersStayNull) {
  FakeHost host;
  // Both are removed before attaching, because attaching is when the plug-in collects its host
  // pointers.
  host.RemoveDataStore();
  host.RemoveDiscussState();
  Owned<CRecordingPlugin> plugin;
  // A missing store or counter does not make attaching fail; the lookup is still taken.
  ASSERT_EQ(plugin->AttachSite(host.Site()), S_OK);
  EXPECT_EQ(plugin->GetPluginDataStore(), nullptr);
  EXPECT_EQ(plugin->DiscussStatePtr(), nullptr);
  EXPECT_EQ(plugin->ModuleLookup(), host.Lookup());
  plugin->DetachSite();
}

TEST(PluginHostSite, AttachingAgainReleasesTheFirstSite) {
  FakeHost first, second;
  Owned<CRecordingPlugin> plugin;
  ASSERT_EQ(plugin->AttachSite(first.Site()), S_OK);
  ASSERT_EQ(plugin->AttachSite(first.Site()), S_OK);  // the same site again
  // Attaching to the same site twice must leave the count at 4, not 7: the earlier three
  // references are dropped.
  EXPECT_EQ(first.RefCount(), 1u + 3u);
  ASSERT_EQ(plugin->AttachSite(second.Site()), S_OK);
  EXPECT_EQ(first.RefCount(), 1u);
  EXPECT_EQ(first.Store().RefCount(), 1u);
  EXPECT_EQ(plugin->GetPluginDataStore(), second.Store().Get());
  plugin->DetachSite();
}

TEST(PluginHostSite, DestroyingAnAttachedPluginReleasesTheHost) {
  FakeHost host;
  {
    // The inner scope destroys the plug-in without a detach, while the host lives on so that its
    // counts can be read afterwards.
    Owned<CRecordingPlugin> plugin;
    plugin->AttachSite(host.Site());
  }
  EXPECT_EQ(host.RefCount(), 1u);
  EXPECT_EQ(host.Store().RefCount(), 1u);
}

TEST(PluginHostSite, SendDataReportsWhetherTheHostTookTheItem) {
  FakeHost host;
  Owned<CRecordingPlugin> plugin;
  IUnknown* item = FakeDataItem::Create();
  host.NameItem(item, "a");
  auto* data = reinterpret_cast<ITEWPluginData*>(item);

  EXPECT_FALSE(plugin->SendData(data, 0));  // not attached: no host to take it
  plugin->AttachSite(host.Site());
  // Drops whatever attaching logged, so that the comparison below sees only the SendData calls.
  host.ClearLog();
  EXPECT_TRUE(plugin->SendData(data, 0));
  ASSERT_EQ(host.SentItems().size(), 1u);
  EXPECT_EQ(host.SentItems()[0], item);
  // S_FALSE counts as success for SUCCEEDED, yet here it means the host did not take the item, so
  // SendData must report true for S_OK and false for this.
  host.SetResult("SendData", S_FALSE);
  EXPECT_FALSE(plugin->SendData(data, 0));
  EXPECT_FALSE(plugin->SendData(nullptr, 0));
  // Three calls were made since the log was cleared but two are listed: the null item was refused
  // before it reached the host.
  EXPECT_EQ(host.Calls(), (std::vector<std::string>{"SendData(a, 0)", "SendData(a, 0)"}));
  // The refused item was logged but not kept, so the list of sent items did not grow.
  EXPECT_EQ(host.SentItems().size(), 1u);

  plugin->DetachSite();
  item->Release();
}

TEST(PluginHostSite, GetPluginDataPeeksOrTakesInQueueOrder) {
  FakeHost host;
  IUnknown* a = FakeDataItem::Create();
  IUnknown* b = FakeDataItem::Create();
  ASSERT_TRUE(host.QueueItem(kDiscussion, a));
  ASSERT_TRUE(host.QueueItem(kDiscussion, b));
  // The queue holds its own references, so the test can give up the ones it got from Create.
  a->Release();
  b->Release();
  {
    Owned<CRecordingPlugin> plugin;
    plugin->AttachSite(host.Site());
    // A suffix after the GUID names the same discussion.
    CTestVariant id("{6B29FC40-CA47-1067-B31D-00DD010662DA}.0.4");

    // FALSE leaves the item queued, so asking twice gives the same item; TRUE removes it, so the
    // next call moves on to the second one.
    ITEWPluginData* peeked = plugin->GetPluginData(id.Get(), FALSE);
    ITEWPluginData* again = plugin->GetPluginData(id.Get(), FALSE);
    EXPECT_EQ(peeked, again);
    EXPECT_EQ(host.QueuedCount(kDiscussion), 2u);
    ITEWPluginData* first = plugin->GetPluginData(id.Get(), TRUE);
    ITEWPluginData* second = plugin->GetPluginData(id.Get(), TRUE);
    EXPECT_EQ(first, peeked);
    EXPECT_NE(second, first);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(plugin->GetPluginData(id.Get(), TRUE), nullptr);
    EXPECT_EQ(host.QueuedCount(kDiscussion), 0u);

    // Not a discussion identifier, or another discussion: nothing.
    CTestVariant number(5);
    EXPECT_EQ(plugin->GetPluginData(number.Get(), TRUE), nullptr);
    CTestVariant other("{00000000-0000-0000-0000-000000000001}");
    EXPECT_EQ(plugin->GetPluginData(other.Get(), FALSE), nullptr);

    // Each successful call returned its own reference, even when the item was the same. Item a is
    // therefore released three times, for peeked, again and first, and item b once.
    for (ITEWPluginData* p : {peeked, again, first, second})
      reinterpret_cast<IUnknown*>(p)->Release();
    plugin->DetachSite();
  }
  // The host is still alive here, so the queue too must have let go of the items that were taken.
  EXPECT_EQ(FakeDataItem::Live(), 0);
}

TEST(PluginHostSite, SetPropertyHandsTheValueOverAndTheCallerKeepsIt) {
  FakeHost host;
  Owned<CRecordingPlugin> plugin;
  CTestVariant one(1);
  EXPECT_FALSE(plugin->SetProperty(1, one.Get()));  // not attached
  plugin->AttachSite(host.Site());
  EXPECT_TRUE(plugin->SetProperty(1, one.Get()));
  CTestVariant text("two");
  EXPECT_TRUE(plugin->SetProperty(2, text.Get()));
  // Properties are compared in their described form, which puts quotes around a string but not
  // around a number.
  EXPECT_EQ(host.Property(1), "1");
  EXPECT_EQ(host.Property(2), "\"two\"");
  EXPECT_EQ(pvtest::DescribeVariant(text.Get()), "\"two\"");  // still the caller's
  host.SetResult("SetProperty", E_FAIL);
  EXPECT_FALSE(plugin->SetProperty(3, one.Get()));
  plugin->DetachSite();
}

TEST(PluginHostSite, ModuleLookupAnswersAbsentForARemovedModule) {
  FakeHost host;
  host.RemoveModule(GUID_HostNotify);
  Owned<CRecordingPlugin> plugin;
  plugin->AttachSite(host.Site());
  // Starts as a non-null address to show that a failed lookup sets it to null.
  IUnknown* module = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(plugin->ModuleLookup()->GetModule(&GUID_HostNotify, &module), E_NOINTERFACE);
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(plugin->ModuleLookup()->GetModule(&GUID_HostStatus, &module), S_OK);
  EXPECT_EQ(module, host.Status().Get());
  EXPECT_EQ(host.Status().RefCount(), 1u);  // borrowed: no reference taken
  plugin->DetachSite();
}

}  // namespace
