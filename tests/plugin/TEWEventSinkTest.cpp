// The host event sink against the recording host's event source: connecting, the nine events
// with their arguments, and what a discussion window relies on when it subscribes and goes.
#include "plugin/TEWEventSink.h"

#include "kestrum/HostModules.h"
#include "platform/com/ConnectionPointImpl.h"
#include "tests/support/FakeHost.h"
#include "tests/support/VariantText.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using pvtest::CTestVariant;
using pvtest::DescribeVariant;

// A sink made as a window makes it: one reference, the maker's, let go at the end.
class EventSinkTest : public testing::Test {
 protected:
  ~EventSinkTest() override {
    for (CTEWEventSink* pSink : m_sinks) {
      pSink->Unadvise();
      pSink->ExternalRelease();
    }
  }
  CTEWEventSink* MakeSink() { return m_sinks.emplace_back(new CTEWEventSink); }
  IUnknown* Source() { return Events().Get(); }
  pvtest::FakeHostEvents& Events() { return m_host.Events(); }
  // A sink connected to the host's events, with the listeners Listener subscribes to it.
  template <class Listener>
  CTEWEventSink* ConnectedSink(Listener& listener) {
    CTEWEventSink* pSink = MakeSink();
    listener.Subscribe(*pSink);
    EXPECT_TRUE(pSink->Addvise(Source()));
    return pSink;
  }

  pvtest::FakeHost m_host;  // goes last, and checks that every reference was let go
  Calls m_calls;
  CTestVariant m_id{"88.0.1"};

 private:
  std::vector<CTEWEventSink*> m_sinks;
};

// The two listeners a discussion window subscribes, each writing "name.Method(args)"; the
// identifier is shown with its address so a test can see it is the caller's own value.
class CWindow {
 public:
  CWindow(std::string name, Calls* pCalls) : m_name(std::move(name)), m_pCalls(pCalls) {
    m_guard.emplace();
  }
  void Subscribe(CTEWEventSink& sink) {
    sink.OnStatusChange().Subscribe(this, &CWindow::OnObjectStatusChange, &*m_guard);
    sink.OnProfileChange().Subscribe(this, &CWindow::OnObjectProfileChange, &*m_guard);
  }
  void Unsubscribe(CTEWEventSink& sink) {
    sink.OnStatusChange().Unsubscribe(this, &CWindow::OnObjectStatusChange);
    sink.OnProfileChange().Unsubscribe(this, &CWindow::OnObjectProfileChange);
  }
  // Ends the guard's life; its bytes stay readable, as a window's storage does for a while.
  void ClearGuard() { m_guard.reset(); }

  void OnObjectStatusChange(int32_t nKind, VARIANT* pId, int32_t n) {
    Log("Status", std::to_string(nKind) + "," + DescribeVariant(*pId) + "," + std::to_string(n));
  }
  void OnObjectProfileChange(int32_t nKind, VARIANT* pId) {
    Log("Profile", std::to_string(nKind) + "," + DescribeVariant(*pId));
  }

 private:
  void Log(const char* what, const std::string& args) {
    m_pCalls->push_back(m_name + "." + what + "(" + args + ")");
  }

  std::string m_name;
  Calls* m_pCalls;
  std::optional<CLivenessGuard> m_guard;
};

// Listens to all nine events and writes each as "N(args)"; a VARIANT as its address's owner
// ("id" for the test's value) and its content.
class CAllEvents {
 public:
  CAllEvents(Calls* pCalls, const VARIANT* pTestValue) : m_pCalls(pCalls), m_pValue(pTestValue) {}
  void Subscribe(CTEWEventSink& s) {
    s.OnObjectEvent1().Subscribe(this, &CAllEvents::On1, &m_guard);
    s.OnObjectEvent2().Subscribe(this, &CAllEvents::On2, &m_guard);
    s.OnObjectEvent3().Subscribe(this, &CAllEvents::On3, &m_guard);
    s.OnObjectEvent4().Subscribe(this, &CAllEvents::On4, &m_guard);
    s.OnStatusChange().Subscribe(this, &CAllEvents::On5, &m_guard);
    s.OnObjectEvent6().Subscribe(this, &CAllEvents::On6, &m_guard);
    s.OnObjectEvent7().Subscribe(this, &CAllEvents::On7, &m_guard);
    s.OnObjectEvent8().Subscribe(this, &CAllEvents::On8, &m_guard);
    s.OnProfileChange().Subscribe(this, &CAllEvents::On9, &m_guard);
  }

  void On1() { Log(1, {}); }
  void On2(int32_t a, int32_t b) { Log(2, {N(a), N(b)}); }
  void On3(int32_t a) { Log(3, {N(a)}); }
  void On4(int32_t a, int32_t b) { Log(4, {N(a), N(b)}); }
  void On5(int32_t a, VARIANT* v, int32_t c) { Log(5, {N(a), Value(v), N(c)}); }
  void On6(int32_t a, int32_t b, int32_t c) { Log(6, {N(a), N(b), N(c)}); }
  void On7(int32_t a, VARIANT* v, int32_t c) { Log(7, {N(a), Value(v), N(c)}); }
  void On8(int32_t a) { Log(8, {N(a)}); }
  void On9(int32_t a, VARIANT* v) { Log(9, {N(a), Value(v)}); }

 private:
  static std::string N(int32_t n) { return std::to_string(n); }
  std::string Value(const VARIANT* v) const {
    return (v == m_pValue ? "id=" : "copy=") + DescribeVariant(*v);
  }
  void Log(int nEvent, const std::vector<std::string>& args) {
    std::string call = std::to_string(nEvent) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + args[i];
    m_pCalls->push_back(call + ")");
  }

  Calls* m_pCalls;
  const VARIANT* m_pValue;
  CLivenessGuard m_guard;
};

TEST_F(EventSinkTest, AllNineHostEventsArriveWithTheirArguments) {
  CAllEvents all(&m_calls, &m_id.Get());
  ConnectedSink(all);

  VARIANT* pId = &m_id.Get();
  EXPECT_EQ(Events().FireObjectEvent1(), 1u);
  EXPECT_EQ(Events().FireObjectEvent2(21, -22), 1u);
  EXPECT_EQ(Events().FireObjectEvent3(31), 1u);
  EXPECT_EQ(Events().FireObjectEvent4(41, 42), 1u);
  EXPECT_EQ(Events().FireStatusChange(1, pId, 53), 1u);
  EXPECT_EQ(Events().FireObjectEvent6(61, 62, 63), 1u);
  EXPECT_EQ(Events().FireObjectEvent7(71, pId, 73), 1u);
  EXPECT_EQ(Events().FireObjectEvent8(81), 1u);
  EXPECT_EQ(Events().FireProfileChange(4, pId), 1u);
  EXPECT_EQ(m_calls,
            (Calls{"1()", "2(21,-22)", "3(31)", "4(41,42)", "5(1,id=\"88.0.1\",53)", "6(61,62,63)",
                   "7(71,id=\"88.0.1\",73)", "8(81)", "9(4,id=\"88.0.1\")"}));
}

TEST_F(EventSinkTest, AWindowHearsStatusAndProfileChangesAndNothingElse) {
  CTestVariant id("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.0.4");
  CWindow window("w", &m_calls);
  ConnectedSink(window);

  // Event 7 has event 5's parameter list, but nobody listens to it.
  EXPECT_EQ(Events().FireObjectEvent7(2, &id.Get(), 0), 1u);
  Events().FireObjectEvent1();
  Events().FireObjectEvent2(1, 2);
  Events().FireObjectEvent3(1);
  Events().FireObjectEvent4(1, 2);
  Events().FireObjectEvent6(1, 2, 3);
  Events().FireObjectEvent8(1);
  EXPECT_TRUE(m_calls.empty());

  Events().FireStatusChange(2, &id.Get(), 9);
  Events().FireProfileChange(2, &id.Get());
  EXPECT_EQ(m_calls, (Calls{"w.Status(2,\"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.0.4\",9)",
                            "w.Profile(2,\"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.0.4\")"}));
}

TEST_F(EventSinkTest, AfterAWindowsTearDownItsEventsReachNobody) {
  CWindow window("w", &m_calls);
  CTEWEventSink* pSink = ConnectedSink(window);

  // Unsubscribed while the sink is still connected (another holder may keep it).
  window.Unsubscribe(*pSink);
  EXPECT_TRUE(pSink->OnStatusChange().IsEmpty());
  EXPECT_TRUE(pSink->OnProfileChange().IsEmpty());
  EXPECT_EQ(Events().FireStatusChange(1, &m_id.Get(), 0), 1u);
  EXPECT_TRUE(m_calls.empty());

  // Disconnected: the host no longer calls the sink at all, and holds nothing of it.
  pSink->Unadvise();
  EXPECT_EQ(pSink->GetSource(), nullptr);
  EXPECT_EQ(Events().ConnectionCount(), 0u);
  EXPECT_EQ(Events().FireStatusChange(1, &m_id.Get(), 0), 0u);
  EXPECT_EQ(Events().CountOf("Unadvise"), 1u);
}

TEST_F(EventSinkTest, AListenerWhoseWindowsGuardIsClearedIsDroppedUncalled) {
  CWindow gone("gone", &m_calls), alive("alive", &m_calls);
  CTEWEventSink* pSink = ConnectedSink(alive);
  gone.Subscribe(*pSink);  // newest: at the head of both lists

  gone.ClearGuard();
  Events().FireStatusChange(1, &m_id.Get(), 0);
  EXPECT_EQ(m_calls, (Calls{"alive.Status(1,\"88.0.1\",0)"}));
  EXPECT_EQ(pSink->OnStatusChange().Count(), 1u);
  EXPECT_EQ(pSink->OnProfileChange().Count(), 2u);  // not fired yet: still there
}

TEST_F(EventSinkTest, TwoWindowsSinksStayApart) {
  CWindow a("a", &m_calls), b("b", &m_calls);
  CTEWEventSink* pFirst = ConnectedSink(a);
  ConnectedSink(b);

  EXPECT_EQ(Events().FireStatusChange(1, &m_id.Get(), 0), 2u);
  EXPECT_EQ(m_calls, (Calls{"a.Status(1,\"88.0.1\",0)", "b.Status(1,\"88.0.1\",0)"}));

  m_calls.clear();
  pFirst->Unadvise();
  Events().FireProfileChange(1, &m_id.Get());
  EXPECT_EQ(m_calls, (Calls{"b.Profile(1,\"88.0.1\")"}));
}

TEST_F(EventSinkTest, ASourceIsKeptEvenWhenItRefusesTheConnection) {
  const ULONG nBefore = Events().RefCount();
  CTEWEventSink* pSink = MakeSink();
  Events().SetResult("Advise", CONNECT_E_CANNOTCONNECT);

  EXPECT_FALSE(pSink->Addvise(Source()));
  EXPECT_EQ(pSink->GetSource(), Source());
  EXPECT_EQ(Events().RefCount(), nBefore + 1);
  EXPECT_EQ(Events().ConnectionCount(), 0u);

  // Nothing to disconnect; the source is let go all the same.
  pSink->Unadvise();
  EXPECT_EQ(pSink->GetSource(), nullptr);
  EXPECT_EQ(Events().RefCount(), nBefore);
  EXPECT_EQ(Events().CountOf("Unadvise"), 0u);
}

TEST_F(EventSinkTest, SourcesWithoutTheEventPointConnectNothing) {
  CTEWEventSink* pSink = MakeSink();
  EXPECT_FALSE(pSink->Addvise(nullptr));
  EXPECT_EQ(pSink->GetSource(), nullptr);
  // A module with no connection points at all; kept, and let go by the fixture.
  EXPECT_FALSE(pSink->Addvise(m_host.Status().Get()));
  EXPECT_EQ(pSink->GetSource(), m_host.Status().Get());
}

TEST_F(EventSinkTest, AddviseAgainMovesTheSinkInsteadOfConnectingTwice) {
  CWindow window("w", &m_calls);
  CTEWEventSink* pSink = ConnectedSink(window);
  ASSERT_TRUE(pSink->Addvise(Source()));

  EXPECT_EQ(Events().ConnectionCount(), 1u);
  EXPECT_EQ(Events().CountOf("Unadvise"), 1u);
  Events().FireProfileChange(1, &m_id.Get());
  EXPECT_EQ(m_calls.size(), 1u);
}

// An event source of the host's kind that is freed at its last release and says so.
class CDisposableHostEvents : public CCmdTarget {
 public:
  explicit CDisposableHostEvents(bool* pFreed) : m_pFreed(pFreed) {}
  ~CDisposableHostEvents() override { *m_pFreed = true; }

  IUnknown* Unknown() { return GetInterface(IID_IUnknown); }
  std::size_t Connections() const { return m_xEvents.Point().GetConnectionCount(); }
  UINT FireStatusChange(int32_t nKind, VARIANT* pId, int32_t n) {
    VARIANT args[3] = {};
    args[0].vt = VT_I4;
    args[0].lVal = n;
    args[1].vt = VT_BYREF | VT_VARIANT;
    args[1].pvarVal = pId;
    args[2].vt = VT_I4;
    args[2].lVal = nKind;
    DISPPARAMS params{args, nullptr, 3, 0};
    return InvokeOnConnections(m_xEvents.Point(), DISPID_HOSTEVENT_STATUSCHANGE, &params);
  }

  DECLARE_INTERFACE_MAP()

 private:
  bool* m_pFreed;
  CSingleConnectionPointContainer<CDisposableHostEvents> m_xEvents{this, IID_HostEventInterface};
};

BEGIN_INTERFACE_MAP(CDisposableHostEvents, CCmdTarget)
INTERFACE_PART(IID_IConnectionPointContainer, m_xEvents)
END_INTERFACE_MAP()

TEST_F(EventSinkTest, AddviseAgainToTheSourceOnlyTheSinkHoldsKeepsItAlive) {
  bool bFreed = false;
  auto* pEvents = new CDisposableHostEvents(&bFreed);
  CWindow window("w", &m_calls);
  CTEWEventSink* pSink = MakeSink();
  window.Subscribe(*pSink);
  ASSERT_TRUE(pSink->Addvise(pEvents->Unknown()));
  pEvents->ExternalRelease();  // from here on the sink's reference is the only one

  // Letting go of the old source first must not free the very source being advised.
  EXPECT_TRUE(pSink->Addvise(pSink->GetSource()));
  ASSERT_FALSE(bFreed);
  EXPECT_EQ(pSink->GetSource(), pEvents->Unknown());
  EXPECT_EQ(pEvents->RefCount(), 1u);
  EXPECT_EQ(pEvents->Connections(), 1u);
  EXPECT_EQ(pEvents->FireStatusChange(1, &m_id.Get(), 0), 1u);
  EXPECT_EQ(m_calls, (Calls{"w.Status(1,\"88.0.1\",0)"}));

  pSink->Unadvise();
  EXPECT_TRUE(bFreed);
}

TEST_F(EventSinkTest, ASinkLetGoWithoutUnadviseReleasesItsSource) {
  const ULONG nBefore = Events().RefCount();
  auto* pSink = new CTEWEventSink;
  Events().SetResult("Advise", CONNECT_E_CANNOTCONNECT);
  pSink->Addvise(Source());
  pSink->ExternalRelease();  // the last reference: no connection holds one
  EXPECT_EQ(Events().RefCount(), nBefore);
}

TEST_F(EventSinkTest, AnswersIDispatchAndTheEventInterfaceWithOneDispatch) {
  CTEWEventSink* pSink = MakeSink();
  IUnknown* pDispatch = pSink->GetInterface(IID_IDispatch);
  ASSERT_NE(pDispatch, nullptr);
  EXPECT_EQ(pSink->GetInterface(IID_HostEventInterface), pDispatch);
  EXPECT_EQ(pSink->GetInterface(GUID_HostEvents), nullptr);
}

// The recording host's event source must catch a window that forgets to disconnect.
TEST(FakeHostEventsTest, ASinkStillConnectedAtTheEndFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        pvtest::FakeHost host;
        auto* pSink = new CTEWEventSink;
        pSink->Addvise(host.Events().Get());
        pSink->ExternalRelease();  // only the connection holds it now
      },
      "HostEvents: 1 sink(s) still connected");
}

// Calls that do not fit a member's parameter list reach no listener and say why.
struct BadCall {
  const char* name;
  DISPID dispid;
  std::vector<VARIANT> args;  // in the member's order
  HRESULT hrExpected;
};
void PrintTo(const BadCall& tc, std::ostream* os) {
  *os << tc.name;
}

VARIANT Long(int32_t n) {
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}
VARIANT Double() {
  VARIANT v{};
  v.vt = VT_R8;
  v.dblVal = 1.5;
  return v;
}

class EventSinkBadCallTest : public EventSinkTest, public testing::WithParamInterface<BadCall> {};

TEST_P(EventSinkBadCallTest, IsRefusedWithoutCallingAnyone) {
  const BadCall& tc = GetParam();
  CAllEvents all(&m_calls, &m_id.Get());
  CTEWEventSink* pSink = ConnectedSink(all);

  std::vector<VARIANT> stored(tc.args.rbegin(), tc.args.rend());
  DISPPARAMS params{stored.data(), nullptr, static_cast<UINT>(stored.size()), 0};
  auto* pDispatch = static_cast<IDispatch*>(pSink->GetInterface(IID_IDispatch));
  EXPECT_EQ(pDispatch->Invoke(tc.dispid, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                              nullptr),
            tc.hrExpected);
  EXPECT_TRUE(m_calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, EventSinkBadCallTest,
    testing::Values(
        BadCall{"event1_with_an_argument", 1, {Long(1)}, DISP_E_BADPARAMCOUNT},
        BadCall{"status_change_short_of_one", 5, {Long(1), Long(2)}, DISP_E_BADPARAMCOUNT},
        BadCall{"profile_change_with_three", 9, {Long(1), Long(2), Long(3)}, DISP_E_BADPARAMCOUNT},
        BadCall{"event6_with_a_double", 6, {Long(1), Double(), Long(3)}, DISP_E_TYPEMISMATCH},
        BadCall{"status_change_with_a_double_kind",
                5,
                {Double(), Long(0), Long(0)},
                DISP_E_TYPEMISMATCH},
        BadCall{"id_0", 0, {}, DISP_E_MEMBERNOTFOUND},
        BadCall{"id_10", 10, {}, DISP_E_MEMBERNOTFOUND}),
    [](const testing::TestParamInfo<BadCall>& info) { return info.param.name; });

}  // namespace
