#include "common/TEWPluginDataEvent.h"

#include <gtest/gtest.h>

#include "common/TEWPluginData.h"
#include "platform/com/Bstr.h"
#include "tests/support/VariantText.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using pvtest::CTestVariant;
using pvtest::DescribeVariant;

// A data item held by the test for its whole life.
class CItem {
 public:
  CItem() = default;
  ~CItem() { m_pItem->ExternalRelease(); }
  CItem(const CItem&) = delete;
  CItem& operator=(const CItem&) = delete;

  ITEWPluginData* Data() { return m_pItem->GetPluginDataInterface(); }
  ITEWPluginDataControl* Control() { return m_pItem->GetControlInterface(); }
  std::size_t Connections() { return m_pItem->EventPoint().GetConnectionCount(); }
  // References besides the test's own.
  ULONG Extra() const { return m_pItem->RefCount() - 1; }

  void FireDone(int32_t nCode, const char* szValue) {
    CTestVariant value(szValue);
    Control()->FireDone(nCode, value.Get());
  }

 private:
  CTEWPluginData* m_pItem = new CTEWPluginData;
};

// Listens to a sink's two lists and writes what arrives as "name.Notify(a,b)", "name.Done(c,v)".
class CListenerTarget {
 public:
  CListenerTarget(std::string name, Calls* pCalls) : m_name(std::move(name)), m_pCalls(pCalls) {}
  // Both subscriptions share the target's one guard. When the target dies before the sink, as it
  // does in tests that declare it later, the cleared guard makes the lists skip it rather than
  // call a dead object.
  void Listen(CTEWPluginDataEvent& sink) {
    sink.NotifyListeners().Subscribe(this, &CListenerTarget::OnNotify, &m_guard);
    sink.DoneListeners().Subscribe(this, &CListenerTarget::OnDone, &m_guard);
  }
  void OnNotify(int32_t a, int32_t b) {
    m_pCalls->push_back(m_name + ".Notify(" + std::to_string(a) + "," + std::to_string(b) + ")");
  }
  void OnDone(int32_t nCode, VARIANT* pValue) {
    m_pCalls->push_back(m_name + ".Done(" + std::to_string(nCode) + "," +
                        (pValue ? DescribeVariant(*pValue) : "null") + ")");
  }

 private:
  std::string m_name;
  Calls* m_pCalls;
  CLivenessGuard m_guard;
};

// A completion sink of the kind the plug-in derives: it overrides OnDone only.
class CCompletionSink : public CTEWPluginDataEvent {
 public:
  explicit CCompletionSink(Calls* pCalls) : m_pCalls(pCalls) {}
  // Does not call the base method, so the sink's done list stays silent while this override is in
  // place. pValue has to be non-null, since the log line dereferences it.
  void OnDone(int32_t nCode, VARIANT* pValue) override {
    if (bThrow) throw std::runtime_error("sink failed");
    m_pCalls->push_back("override.Done(" + std::to_string(nCode) + "," + DescribeVariant(*pValue) +
                        ")");
  }
  bool bThrow = false;

 private:
  Calls* m_pCalls;
};

TEST(TEWPluginDataEventTest, AnItemsEventsReachTheListenersThroughTheSink) {
  Calls calls;
  CItem item;
  auto sink = std::make_unique<CTEWPluginDataEvent>();
  CListenerTarget target("t", &calls);
  target.Listen(*sink);

  ASSERT_TRUE(sink->Advise(item.Data()));
  EXPECT_EQ(sink->GetSource(), item.Data());
  EXPECT_EQ(item.Extra(), 1u);  // the sink's reference
  EXPECT_EQ(item.Connections(), 1u);

  item.Control()->FireNotify(3, -4);
  item.FireDone(E_FAIL, "why");
  // E_FAIL is 0x80004005, which read as a signed 32-bit number is -2147467259.
  EXPECT_EQ(calls, (Calls{"t.Notify(3,-4)", "t.Done(-2147467259,\"why\")"}));
}

// The target listens to both lists, yet its log has no t.Done line: the base OnDone is what fires
// the done list, and the override replaced it.
TEST(TEWPluginDataEventTest, AnOverrideOfOnDoneGetsTheEventAndOnNotifyStillFiresItsList) {
  Calls calls;
  CItem item;
  CCompletionSink sink(&calls);
  CListenerTarget target("t", &calls);
  target.Listen(sink);
  ASSERT_TRUE(sink.Advise(item.Data()));

  item.FireDone(0, "v");
  item.Control()->FireNotify(1, 2);
  EXPECT_EQ(calls, (Calls{"override.Done(0,\"v\")", "t.Notify(1,2)"}));
}

TEST(TEWPluginDataEventTest, AdviseTwiceMovesTheSinkAndLetsGoOfTheFirstItem) {
  Calls calls;
  CItem first, second;
  CTEWPluginDataEvent sink;
  CListenerTarget target("t", &calls);
  target.Listen(sink);

  ASSERT_TRUE(sink.Advise(first.Data()));
  ASSERT_TRUE(sink.Advise(second.Data()));
  EXPECT_EQ(sink.GetSource(), second.Data());
  EXPECT_EQ(first.Extra(), 0u);
  EXPECT_EQ(first.Connections(), 0u);
  EXPECT_EQ(second.Extra(), 1u);

  // With the old connection gone this reaches nobody; a leftover one would put t.Done(1,"first")
  // ahead of the expected line.
  first.FireDone(1, "first");
  second.FireDone(2, "second");
  EXPECT_EQ(calls, (Calls{"t.Done(2,\"second\")"}));

  // A failed Advise leaves the sink following nothing, not the item it had.
  EXPECT_FALSE(sink.Advise(nullptr));
  EXPECT_EQ(sink.GetSource(), nullptr);
  EXPECT_EQ(second.Extra(), 0u);
  EXPECT_EQ(second.Connections(), 0u);
}

// An item that says when it is freed.
class CWatchedItem : public CTEWPluginData {
 public:
  explicit CWatchedItem(bool* pFreed) : m_pFreed(pFreed) {}
  ~CWatchedItem() override { *m_pFreed = true; }

 private:
  bool* m_pFreed;
};

// The count is 1 after new, 2 after Advise and 1 after ExternalRelease. If the second Advise
// released the old source before taking its new reference, the count would reach 0 and free the
// item it was just given.
TEST(TEWPluginDataEventTest, AdviseAgainToTheItemOnlyTheSinkHoldsKeepsItAlive) {
  Calls calls;
  CTEWPluginDataEvent sink;
  CListenerTarget target("t", &calls);
  target.Listen(sink);
  bool bFreed = false;
  auto* pData = new CWatchedItem(&bFreed);
  ASSERT_TRUE(sink.Advise(pData->GetPluginDataInterface()));
  pData->ExternalRelease();  // from here on the sink's reference is the only one

  // Letting go of the old source first must not free the very item being advised.
  EXPECT_TRUE(sink.Advise(sink.GetSource()));
  ASSERT_FALSE(bFreed);
  EXPECT_EQ(sink.GetSource(), pData->GetPluginDataInterface());
  EXPECT_EQ(pData->RefCount(), 1u);
  // One, not two: the repeated Advise replaced the connection, so the event below is logged once.
  EXPECT_EQ(pData->EventPoint().GetConnectionCount(), 1u);
  pData->GetControlInterface()->FireNotify(3, 4);
  EXPECT_EQ(calls, (Calls{"t.Notify(3,4)"}));

  sink.Unadvise();
  EXPECT_TRUE(bFreed);
}

TEST(TEWPluginDataEventTest, UnadviseDisconnectsOnceAndThenDoesNothing) {
  Calls calls;
  CItem item;
  CTEWPluginDataEvent sink;
  CListenerTarget target("t", &calls);
  target.Listen(sink);
  ASSERT_TRUE(sink.Advise(item.Data()));

  sink.Unadvise();
  EXPECT_EQ(sink.GetSource(), nullptr);
  EXPECT_EQ(item.Extra(), 0u);
  EXPECT_EQ(item.Connections(), 0u);
  // A second call finds no source and must not release again, or it would take the test's own
  // reference and free the item early.
  sink.Unadvise();
  item.FireDone(0, "late");
  EXPECT_TRUE(calls.empty());
}

// The failing sink connects first and so is called first. Its exception has to become a result
// inside its own Invoke, or it would unwind through the item's FireDone and the working sink would
// get nothing.
TEST(TEWPluginDataEventTest, ASinkThatFailsDoesNotStopTheNext) {
  Calls calls;
  CItem item;
  CCompletionSink failing(&calls), working(&calls);
  failing.bThrow = true;
  ASSERT_TRUE(failing.Advise(item.Data()));
  ASSERT_TRUE(working.Advise(item.Data()));

  // The item reports success although one sink failed: a sink's failure is not passed back to
  // whoever fires the event.
  EXPECT_EQ(item.Control()->FireDone(5, CTestVariant("x").Get()), S_OK);
  EXPECT_EQ(calls, (Calls{"override.Done(5,\"x\")"}));
}

// Counts how many of its kind the lists have freed.
class CCountedListener : public CListener<int32_t, int32_t>, public CListener<int32_t, VARIANT*> {
 public:
  explicit CCountedListener(int* pFreed) : m_pFreed(pFreed) {}
  ~CCountedListener() override { ++*m_pFreed; }
  bool Invoke(int32_t, int32_t) override { return true; }
  bool Invoke(int32_t, VARIANT*) override { return true; }
  // One body overrides Matches in both bases. Since it answers false and both Invoke overloads
  // return true, the listener stays until its list is destroyed.
  bool Matches(const void*, const CMethodKey&) const override { return false; }

 private:
  int* m_pFreed;
};

TEST(TEWPluginDataEventTest, DestroyingASubscribedSinkDisconnectsItAndFreesItsListeners) {
  CItem item;
  int nFreed = 0;
  {
    CTEWPluginDataEvent sink;  // as a window keeps its sinks: a plain member
    // Each list owns and deletes what it is given, so the two lists need an object each; together
    // they account for the count of 2.
    sink.NotifyListeners().Subscribe(std::make_unique<CCountedListener>(&nFreed));
    sink.DoneListeners().Subscribe(std::make_unique<CCountedListener>(&nFreed));
    ASSERT_TRUE(sink.Advise(item.Data()));
  }
  EXPECT_EQ(nFreed, 2);
  EXPECT_EQ(item.Connections(), 0u);
  EXPECT_EQ(item.Extra(), 0u);
  item.FireDone(0, "after");  // nobody there any more
}

// Lets go of its maker's reference from inside its own handler, as a completion sink whose
// owner drops it on completion does.
class CSelfReleasingSink : public CTEWPluginDataEvent {
 public:
  explicit CSelfReleasingSink(bool* pDestroyed) : m_pDestroyed(pDestroyed) {}
  ~CSelfReleasingSink() override { *m_pDestroyed = true; }
  // The order matters: the base call delivers to the listeners first, then the sink gives up its
  // maker's reference. It can survive to the check below only through a reference that Invoke
  // holds for the length of the call.
  void OnDone(int32_t nCode, VARIANT* pValue) override {
    CTEWPluginDataEvent::OnDone(nCode, pValue);
    ExternalRelease();
    EXPECT_FALSE(*m_pDestroyed) << "destroyed while its handler ran";
  }

 private:
  bool* m_pDestroyed;
};

TEST(TEWPluginDataEventTest, ASinkReleasedByItsOwnHandlerGoesOnlyAfterTheCall) {
  bool bDestroyed = false;
  auto* pSink = new CSelfReleasingSink(&bDestroyed);
  Calls calls;
  CListenerTarget target("t", &calls);
  target.Listen(*pSink);
  // GetInterface adds no reference: pDispatch is never released here, and still the sink is
  // destroyed once Invoke returns.
  auto* pDispatch = static_cast<IDispatch*>(pSink->GetInterface(IID_IDispatch));

  VARIANT args[2];
  // IDispatch arguments are stored last first, so OnDone's second parameter sits at index 0 and
  // its first at index 1.
  VariantInit(&args[0]);  // the value
  args[1].vt = VT_I4;     // the code
  args[1].lVal = 9;
  DISPPARAMS params{args, nullptr, 2, 0};
  EXPECT_EQ(pDispatch->Invoke(2, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_TRUE(bDestroyed);
  EXPECT_EQ(calls, (Calls{"t.Done(9,empty)"}));
}

// COM tells objects apart by their IUnknown pointer. The event interface, IDispatch and IUnknown
// are one and the same pointer here, while the interface of the item, which the sink merely
// listens to, is refused.
TEST(TEWPluginDataEventTest, AnswersTheEventInterfaceAndIDispatchWithOneDispatch) {
  CTEWPluginDataEvent sink;
  IUnknown* pEvents = sink.GetInterface(IID_ITEWPluginDataEvents);
  ASSERT_NE(pEvents, nullptr);
  EXPECT_EQ(pEvents, sink.GetInterface(IID_IDispatch));
  EXPECT_EQ(pEvents, sink.GetInterface(IID_IUnknown));
  EXPECT_EQ(sink.GetInterface(IID_ITEWPluginData), nullptr);
}

// Calls as a host might send them, good and bad, straight to the sink's dispatch.
struct CallCase {
  const char* name;
  DISPID dispid;
  WORD wFlags;
  std::vector<VARIANT> args;  // in the member's order; reversed into the call
  UINT cNamedArgs;
  HRESULT hrExpected;
  UINT uArgErrExpected;  // for DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW: the stored position
  const char* szCall;    // what the listener saw, "" for nothing
};
void PrintTo(const CallCase& tc, std::ostream* os) {
  *os << tc.name;
}

int32_t g_nByRef = 41;
// A null BSTR counts as empty text in COM, so the rows can hold plain copies of this value with
// nothing to allocate or free. It is a global because a row also stores its address.
VARIANT g_text = [] {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = nullptr;  // the empty text
  return v;
}();

VARIANT V(VARTYPE vt, int64_t n = 0) {
  VARIANT v{};
  v.vt = vt;
  v.llVal = n;
  return v;
}
VARIANT ByRefLong() {
  VARIANT v{};
  v.vt = VT_I4 | VT_BYREF;
  v.plVal = &g_nByRef;
  return v;
}

class DispatchCallTest : public testing::TestWithParam<CallCase> {};

TEST_P(DispatchCallTest, ChecksTheCallBeforeAnythingIsCalled) {
  const CallCase& tc = GetParam();
  Calls calls;
  CTEWPluginDataEvent sink;
  CListenerTarget target("t", &calls);
  target.Listen(sink);
  auto* pDispatch = static_cast<IDispatch*>(sink.GetInterface(IID_IDispatch));

  // Reverses into storage order: the row {1, 2} becomes stored[0] = 2 and stored[1] = 1, so the
  // first argument of a two-argument call has position 1.
  std::vector<VARIANT> stored(tc.args.rbegin(), tc.args.rend());
  DISPID named = 0;
  DISPPARAMS params{stored.data(), tc.cNamedArgs ? &named : nullptr,
                    static_cast<UINT>(stored.size()), tc.cNamedArgs};
  // No row expects 99, so a position that Invoke failed to write shows up.
  UINT uArgErr = 99;
  EXPECT_EQ(
      pDispatch->Invoke(tc.dispid, GUID_NULL, 0, tc.wFlags, &params, nullptr, nullptr, &uArgErr),
      tc.hrExpected);
  if (tc.hrExpected == DISP_E_TYPEMISMATCH || tc.hrExpected == DISP_E_OVERFLOW) {
    EXPECT_EQ(uArgErr, tc.uArgErrExpected);
  }
  // An empty szCall stands for no call at all; a Calls built from it would be a log with one empty
  // line.
  EXPECT_EQ(calls, std::string(tc.szCall).empty() ? Calls{} : Calls{tc.szCall});
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DispatchCallTest,
    testing::Values(
        CallCase{
            "notify", 1, DISPATCH_METHOD, {V(VT_I4, 1), V(VT_I4, 2)}, 0, S_OK, 0, "t.Notify(1,2)"},
        CallCase{"notify_smaller_integers",
                 1,
                 DISPATCH_METHOD,
                 {V(VT_I2, -7), V(VT_UI1, 200)},
                 0,
                 S_OK,
                 0,
                 "t.Notify(-7,200)"},
        CallCase{"notify_by_reference",
                 1,
                 DISPATCH_METHOD,
                 {ByRefLong(), V(VT_UI4, 0x7FFFFFFF)},
                 0,
                 S_OK,
                 0,
                 "t.Notify(41,2147483647)"},
        CallCase{"done_with_a_direct_value",
                 2,
                 DISPATCH_METHOD,
                 {V(VT_I4, 3), g_text},
                 0,
                 S_OK,
                 0,
                 "t.Done(3,\"\")"},
        CallCase{"done_with_a_value_by_reference",
                 2,
                 DISPATCH_METHOD,
                 {V(VT_I4, 3), VariantByRef(&g_text)},
                 0,
                 S_OK,
                 0,
                 "t.Done(3,\"\")"},
        CallCase{"too_few", 1, DISPATCH_METHOD, {V(VT_I4, 1)}, 0, DISP_E_BADPARAMCOUNT, 0, ""},
        CallCase{"too_many",
                 2,
                 DISPATCH_METHOD,
                 {V(VT_I4), V(VT_EMPTY), V(VT_I4)},
                 0,
                 DISP_E_BADPARAMCOUNT,
                 0,
                 ""},
        CallCase{"text_for_a_long",
                 1,
                 DISPATCH_METHOD,
                 {V(VT_I4, 1), g_text},
                 0,
                 DISP_E_TYPEMISMATCH,
                 0,
                 ""},
        CallCase{"first_argument_wrong",
                 2,
                 DISPATCH_METHOD,
                 {V(VT_R8), V(VT_EMPTY)},
                 0,
                 DISP_E_TYPEMISMATCH,
                 1,
                 ""},
        CallCase{"null_reference_for_the_value",
                 2,
                 DISPATCH_METHOD,
                 {V(VT_I4), VariantByRef(nullptr)},
                 0,
                 DISP_E_TYPEMISMATCH,
                 0,
                 ""},
        CallCase{"unsigned_beyond_a_long",
                 1,
                 DISPATCH_METHOD,
                 {V(VT_UI4, 0x80000000u), V(VT_I4)},
                 0,
                 DISP_E_OVERFLOW,
                 1,
                 ""},
        CallCase{"unknown_member", 3, DISPATCH_METHOD, {}, 0, DISP_E_MEMBERNOTFOUND, 0, ""},
        CallCase{"property_get",
                 1,
                 DISPATCH_PROPERTYGET,
                 {V(VT_I4), V(VT_I4)},
                 0,
                 DISP_E_MEMBERNOTFOUND,
                 0,
                 ""},
        CallCase{"named_arguments",
                 1,
                 DISPATCH_METHOD,
                 {V(VT_I4), V(VT_I4)},
                 1,
                 DISP_E_NONAMEDARGS,
                 0,
                 ""}),
    [](const testing::TestParamInfo<CallCase>& info) { return info.param.name; });

TEST(TEWPluginDataEventTest, MalformedCallFramesAreRefused) {
  Calls calls;
  CTEWPluginDataEvent sink;
  CListenerTarget target("t", &calls);
  target.Listen(sink);
  auto* pDispatch = static_cast<IDispatch*>(sink.GetInterface(IID_IDispatch));
  VARIANT args[2] = {V(VT_I4), V(VT_I4)};
  DISPPARAMS params{args, nullptr, 2, 0};
  // Claims two arguments but has no array; reading them would dereference null.
  DISPPARAMS noArray{nullptr, nullptr, 2, 0};

  EXPECT_EQ(pDispatch->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(
      pDispatch->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &noArray, nullptr, nullptr, nullptr),
      E_INVALIDARG);
  // The riid parameter of IDispatch::Invoke is reserved and has to be the null identifier.
  EXPECT_EQ(
      pDispatch->Invoke(1, IID_IDispatch, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
      DISP_E_UNKNOWNINTERFACE);
  EXPECT_TRUE(calls.empty());
}

// An exception must not leave a COM method. Invoke turns the throw into DISP_E_EXCEPTION and gives
// the exception's what() text as the description.
TEST(TEWPluginDataEventTest, AnExceptionInAHandlerComesBackAsAnExceptionResult) {
  Calls calls;
  CCompletionSink sink(&calls);
  sink.bThrow = true;
  auto* pDispatch = static_cast<IDispatch*>(sink.GetInterface(IID_IDispatch));
  VARIANT args[2] = {V(VT_EMPTY), V(VT_I4)};
  DISPPARAMS params{args, nullptr, 2, 0};
  EXCEPINFO excep{};

  EXPECT_EQ(pDispatch->Invoke(2, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &excep, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(excep.scode, E_FAIL);
  EXPECT_EQ(BstrView(excep.bstrDescription), u"sink failed");
  // The description belongs to the caller once Invoke has filled the record.
  SysFreeString(excep.bstrDescription);

  // Without a record to fill it is still only a result.
  EXPECT_EQ(pDispatch->Invoke(2, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            DISP_E_EXCEPTION);
}

}  // namespace
