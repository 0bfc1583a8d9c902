#include "platform/com/ConnectionPointImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/com/Bstr.h"
#include "tests/platform/com/CountingUnknown.h"

namespace {

using pvtest::CCountingUnknown;

constexpr IID IID_ITestEvents = GuidLiteral("{A0000002-0000-4000-8000-000000000001}");
constexpr IID IID_IOther = GuidLiteral("{A0000002-0000-4000-8000-000000000002}");

// An event source on the stack: its final release is counted instead of deleting it.
class CSource : public CCmdTarget {
 public:
  void OnFinalRelease() override { ++m_nFinalReleases; }
  CConnectionPoint& Point() { return m_xEvents.Point(); }
  IConnectionPointContainer* Container() { return &m_xEvents; }

  CSingleConnectionPointContainer<CSource> m_xEvents{this, IID_ITestEvents};
  int m_nFinalReleases = 0;

  DECLARE_INTERFACE_MAP()
};

BEGIN_INTERFACE_MAP(CSource, CCmdTarget)
INTERFACE_PART(IID_IConnectionPointContainer, m_xEvents)
END_INTERFACE_MAP()

// A sink for the test events: answers them with its dispatch, counts its references, records the
// calls it gets into a log shared by all sinks, and does what its reaction says on each call.
class CSink : public IDispatch {
 public:
  CSink(int nId, std::vector<int>* pLog) : m_nId(nId), m_pLog(pLog) {}
  ~CSink() { EXPECT_EQ(m_nRefs, 1u) << "sink " << m_nId << " still referenced"; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch ||
        (m_bAnswersEvents && riid == IID_ITestEvents)) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_nRefs; }
  ULONG Release() override { return --m_nRefs; }

  HRESULT GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD wFlags, DISPPARAMS* params, VARIANT*,
                 EXCEPINFO* excep, UINT*) override {
    m_pLog->push_back(m_nId);
    m_lastId = id;
    m_wLastFlags = wFlags;
    m_lastArgs.clear();
    for (UINT i = 0; i < params->cArgs; ++i) m_lastArgs.push_back(params->rgvarg[i].lVal);
    if (m_onInvoke) m_onInvoke();
    if (m_bThrow) throw std::runtime_error("sink fault");
    if (m_bFillException) {
      excep->bstrSource = SysAllocStringUtf8("sink");
      excep->bstrDescription = SysAllocStringUtf8("it went wrong");
      return DISP_E_EXCEPTION;
    }
    return m_hrResult;
  }

  ULONG Extra() const { return m_nRefs - 1; }

  bool m_bAnswersEvents = true;
  HRESULT m_hrResult = S_OK;
  bool m_bThrow = false;
  bool m_bFillException = false;
  std::function<void()> m_onInvoke;
  DISPID m_lastId = 0;
  WORD m_wLastFlags = 0;
  std::vector<int32_t> m_lastArgs;

 private:
  int m_nId;
  std::vector<int>* m_pLog;
  ULONG m_nRefs = 1;
};

DWORD Connect(CConnectionPoint& point, IUnknown* sink) {
  DWORD dwCookie = 0;
  EXPECT_EQ(point.Advise(sink, &dwCookie), S_OK);
  return dwCookie;
}

TEST(ConnectionPoint, AdviseHoldsTheSinkAndUnadviseLetsItGo) {
  CSource source;
  std::vector<int> log;
  CSink a(1, &log), b(2, &log);
  const DWORD dwA = Connect(source.Point(), &a);
  const DWORD dwB = Connect(source.Point(), &b);
  EXPECT_NE(dwA, 0u);
  EXPECT_NE(dwB, 0u);
  EXPECT_NE(dwA, dwB);
  EXPECT_EQ(a.Extra(), 1u);
  EXPECT_EQ(source.Point().GetConnectionCount(), 2u);

  EXPECT_EQ(source.Point().Unadvise(dwA), S_OK);
  EXPECT_EQ(a.Extra(), 0u);
  EXPECT_EQ(b.Extra(), 1u);
  // A cookie is good for one Unadvise; 0 and unknown cookies name no connection.
  EXPECT_EQ(source.Point().Unadvise(dwA), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(source.Point().Unadvise(0), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(source.Point().Unadvise(dwB + 100), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(source.Point().Unadvise(dwB), S_OK);
  EXPECT_EQ(source.Point().GetConnectionCount(), 0u);
  EXPECT_EQ(source.RefCount(), 1u);
}

TEST(ConnectionPoint, AdviseRefusals) {
  CSource source;
  std::vector<int> log;
  CSink deaf(1, &log);
  deaf.m_bAnswersEvents = false;
  DWORD dwCookie = 7;
  EXPECT_EQ(source.Point().Advise(nullptr, &dwCookie), E_POINTER);
  EXPECT_EQ(dwCookie, 0u);
  EXPECT_EQ(source.Point().Advise(&deaf, nullptr), E_POINTER);
  dwCookie = 7;
  EXPECT_EQ(source.Point().Advise(&deaf, &dwCookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(dwCookie, 0u);
  EXPECT_EQ(deaf.Extra(), 0u);
  EXPECT_EQ(source.Point().GetConnectionCount(), 0u);
}

TEST(ConnectionPoint, SharesTheContainersCountAndFindsItsWayBack) {
  CSource source;
  IConnectionPoint* point = nullptr;
  ASSERT_EQ(source.Container()->FindConnectionPoint(IID_ITestEvents, &point), S_OK);
  EXPECT_EQ(point, &source.Point());
  EXPECT_EQ(source.RefCount(), 2u);

  IID iid{};
  EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, IID_ITestEvents);
  IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(point->GetConnectionPointContainer(&container), S_OK);
  EXPECT_EQ(container, source.Container());
  EXPECT_EQ(source.RefCount(), 3u);
  container->Release();
  void* again = nullptr;
  ASSERT_EQ(point->QueryInterface(IID_IConnectionPoint, &again), S_OK);
  EXPECT_EQ(again, point);
  point->Release();
  point->Release();
  EXPECT_EQ(source.RefCount(), 1u);
  EXPECT_EQ(source.m_nFinalReleases, 0);

  IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(0x1);
  EXPECT_EQ(source.Container()->FindConnectionPoint(IID_IOther, &none), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(source.Container()->FindConnectionPoint(IID_ITestEvents, nullptr), E_POINTER);
  EXPECT_EQ(point->GetConnectionInterface(nullptr), E_POINTER);
  EXPECT_EQ(point->GetConnectionPointContainer(nullptr), E_POINTER);
  EXPECT_EQ(point->EnumConnections(nullptr), E_POINTER);
  EXPECT_EQ(source.RefCount(), 1u);
}

TEST(ConnectionPoint, FindConnectionPointOfGivesThePointOrNothing) {
  CSource source;
  CCountingUnknown noContainer;
  {
    ComPtr<IConnectionPoint> pPoint = FindConnectionPointOf(source.Container(), IID_ITestEvents);
    EXPECT_EQ(pPoint.Get(), &source.Point());
    EXPECT_EQ(source.RefCount(), 2u);
    EXPECT_FALSE(FindConnectionPointOf(source.Container(), IID_IOther));
    EXPECT_FALSE(FindConnectionPointOf(&noContainer, IID_ITestEvents));
    EXPECT_FALSE(FindConnectionPointOf(nullptr, IID_ITestEvents));
  }
  EXPECT_EQ(source.RefCount(), 1u);
  EXPECT_EQ(noContainer.Extra(), 0u);
}

TEST(ConnectionPoint, EnumConnectionPointsGivesTheOnePoint) {
  CSource source;
  IEnumConnectionPoints* points = nullptr;
  ASSERT_EQ(source.Container()->EnumConnectionPoints(&points), S_OK);
  IConnectionPoint* got[2] = {};
  ULONG nFetched = 9;
  EXPECT_EQ(points->Next(2, got, &nFetched), S_FALSE);
  EXPECT_EQ(nFetched, 1u);
  EXPECT_EQ(got[0], &source.Point());
  got[0]->Release();
  EXPECT_EQ(points->Next(1, got, nullptr), S_FALSE);
  points->Release();
  EXPECT_EQ(source.RefCount(), 1u);
  EXPECT_EQ(source.Container()->EnumConnectionPoints(nullptr), E_POINTER);
}

TEST(ConnectionPoint, EnumConnectionsIsASnapshot) {
  std::vector<int> log;
  CSink a(1, &log), b(2, &log), c(3, &log);
  CSource source;  // goes first, while c is still connected
  const DWORD dwA = Connect(source.Point(), &a);
  const DWORD dwB = Connect(source.Point(), &b);
  Connect(source.Point(), &c);

  IEnumConnections* e = nullptr;
  ASSERT_EQ(source.Point().EnumConnections(&e), S_OK);
  // Gone from the point, still in the enumerator, which keeps it alive meanwhile.
  source.Point().Unadvise(dwA);
  EXPECT_EQ(a.Extra(), 1u);

  CONNECTDATA cd[3] = {};
  EXPECT_EQ(e->Next(3, cd, nullptr), E_POINTER);  // several at once need a count
  ULONG n = 0;
  ASSERT_EQ(e->Next(1, cd, &n), S_OK);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(cd[0].pUnk, static_cast<IUnknown*>(&a));
  EXPECT_EQ(cd[0].dwCookie, dwA);
  cd[0].pUnk->Release();

  IEnumConnections* clone = nullptr;
  ASSERT_EQ(e->Clone(&clone), S_OK);
  EXPECT_EQ(e->Next(3, cd, &n), S_FALSE);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(cd[0].dwCookie, dwB);
  EXPECT_EQ(cd[1].pUnk, static_cast<IUnknown*>(&c));
  cd[0].pUnk->Release();
  cd[1].pUnk->Release();

  // The clone goes on from where the original was when it was made.
  EXPECT_EQ(clone->Skip(1), S_OK);
  ASSERT_EQ(clone->Next(1, cd, nullptr), S_OK);
  EXPECT_EQ(cd[0].pUnk, static_cast<IUnknown*>(&c));
  cd[0].pUnk->Release();
  EXPECT_EQ(clone->Skip(1), S_FALSE);
  EXPECT_EQ(clone->Reset(), S_OK);
  EXPECT_EQ(clone->Skip(3), S_OK);
  clone->Release();
  e->Release();

  EXPECT_EQ(a.Extra(), 0u);
  EXPECT_EQ(b.Extra(), 1u);
  source.Point().Unadvise(dwB);
  EXPECT_EQ(source.RefCount(), 1u);
  // c is still connected: the point lets go of it when the source goes (c's destructor checks).
}

TEST(ConnectionPoint, ASourceThatGoesReleasesItsSinks) {
  std::vector<int> log;
  CSink sink(1, &log);
  {
    CSource source;
    Connect(source.Point(), &sink);
    EXPECT_EQ(sink.Extra(), 1u);
  }
  EXPECT_EQ(sink.Extra(), 0u);
}

TEST(ConnectionPoint, CookiesStayUniqueAfterReconnecting) {
  CSource source;
  std::vector<int> log;
  CSink a(1, &log), b(2, &log);
  const DWORD dwFirst = Connect(source.Point(), &a);
  source.Point().Unadvise(dwFirst);
  const DWORD dwSecond = Connect(source.Point(), &a);
  const DWORD dwThird = Connect(source.Point(), &b);
  EXPECT_NE(dwSecond, dwThird);
  // A stale cookie names no newer connection, so it cannot disconnect one.
  EXPECT_NE(dwFirst, dwSecond);
  EXPECT_NE(dwFirst, dwThird);
  EXPECT_EQ(source.Point().Unadvise(dwFirst), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(source.Point().GetConnectionCount(), 2u);
  source.Point().Unadvise(dwSecond);
  source.Point().Unadvise(dwThird);
}

// Delivery: the reaction of the first of three sinks, and whether the other two still get it.
struct DeliveryCase {
  const char* szName;
  std::function<void(CSink&)> setUp;
  UINT nSucceeded;
};

TEST(ConnectionPoint, InvokeReachesEverySinkInOrderWhateverTheFirstDoes) {
  const DeliveryCase cases[] = {
      {"succeeds", [](CSink&) {}, 3},
      {"fails", [](CSink& s) { s.m_hrResult = E_FAIL; }, 2},
      {"throws", [](CSink& s) { s.m_bThrow = true; }, 2},
      {"fills an exception record", [](CSink& s) { s.m_bFillException = true; }, 2},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.szName);
    CSource source;
    std::vector<int> log;
    CSink a(1, &log), b(2, &log), c(3, &log);
    tc.setUp(a);
    const DWORD dwA = Connect(source.Point(), &a);
    const DWORD dwB = Connect(source.Point(), &b);
    const DWORD dwC = Connect(source.Point(), &c);

    VARIANT args[2];
    args[0].vt = VT_I4;  // the last argument comes first
    args[0].lVal = 20;
    args[1].vt = VT_I4;
    args[1].lVal = 10;
    DISPPARAMS params{args, nullptr, 2, 0};
    EXPECT_EQ(InvokeOnConnections(source.Point(), 5, &params), tc.nSucceeded);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(c.m_lastId, 5);
    EXPECT_EQ(c.m_wLastFlags, DISPATCH_METHOD);
    EXPECT_EQ(c.m_lastArgs, (std::vector<int32_t>{20, 10}));
    for (DWORD dw : {dwA, dwB, dwC}) source.Point().Unadvise(dw);
  }
}

TEST(ConnectionPoint, ASinkMayDisconnectWhileItIsCalled) {
  CSource source;
  std::vector<int> log;
  CSink a(1, &log), b(2, &log);
  DWORD dwA = 0;
  a.m_onInvoke = [&] { source.Point().Unadvise(dwA); };
  dwA = Connect(source.Point(), &a);
  const DWORD dwB = Connect(source.Point(), &b);

  EXPECT_EQ(InvokeOnConnections(source.Point(), 1, nullptr), 2u);
  EXPECT_EQ(InvokeOnConnections(source.Point(), 1, nullptr), 1u);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(a.Extra(), 0u);
  source.Point().Unadvise(dwB);
}

TEST(ConnectionPoint, InvokeWithoutConnectionsDoesNothing) {
  CSource source;
  EXPECT_EQ(InvokeOnConnections(source.Point(), 1, nullptr), 0u);
  EXPECT_EQ(source.RefCount(), 1u);
}

}  // namespace
