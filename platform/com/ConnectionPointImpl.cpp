// Connection points: the list of connected sinks, its enumerators and delivery by dispatch id.
#include "platform/com/ConnectionPointImpl.h"

#include "platform/com/Bstr.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>

namespace {

// An enumerator over a fixed list of items, shared by IEnumConnections and IEnumConnectionPoints.
// Traits give the item type, how an item is handed out (with a new reference) and the interface
// id. The enumerator counts its own references; made with one, the caller's.
template <class Traits>
class CEnumSnapshot final : public Traits::Interface {
 public:
  using Item = typename Traits::Item;
  using Out = typename Traits::Out;

  explicit CEnumSnapshot(std::vector<Item> items, size_t nPos = 0)
      : m_items(std::move(items)), m_nPos(nPos) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == Traits::kIid) {
      *ppv = static_cast<typename Traits::Interface*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_nRefs; }
  ULONG Release() override {
    const ULONG remaining = --m_nRefs;
    if (remaining == 0) delete this;
    return remaining;
  }

  HRESULT Next(ULONG cItems, Out* rgOut, ULONG* pcFetched) override {
    if (pcFetched) *pcFetched = 0;
    if (!rgOut || (cItems != 1 && !pcFetched)) return E_POINTER;
    ULONG nFetched = 0;
    while (nFetched < cItems && m_nPos < m_items.size())
      Traits::HandOut(m_items[m_nPos++], &rgOut[nFetched++]);
    if (pcFetched) *pcFetched = nFetched;
    return nFetched == cItems ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG cItems) override {
    const size_t nLeft = m_items.size() - m_nPos;
    if (cItems > nLeft) {
      m_nPos = m_items.size();
      return S_FALSE;
    }
    m_nPos += cItems;
    return S_OK;
  }
  HRESULT Reset() override {
    m_nPos = 0;
    return S_OK;
  }
  HRESULT Clone(typename Traits::Interface** ppEnum) override {
    if (!ppEnum) return E_POINTER;
    *ppEnum = nullptr;
    try {
      *ppEnum = new CEnumSnapshot(m_items, m_nPos);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

 private:
  ~CEnumSnapshot() = default;

  std::atomic<ULONG> m_nRefs{1};
  std::vector<Item> m_items;
  size_t m_nPos;
};

struct ConnectionTraits {
  using Interface = IEnumConnections;
  using Item = CConnectionPoint::Connection;
  using Out = CONNECTDATA;
  static constexpr const IID& kIid = IID_IEnumConnections;
  static void HandOut(const Item& item, CONNECTDATA* out) {
    out->pUnk = item.pSink.Get();
    out->pUnk->AddRef();
    out->dwCookie = item.dwCookie;
  }
};

struct PointTraits {
  using Interface = IEnumConnectionPoints;
  using Item = ComPtr<IConnectionPoint>;
  using Out = IConnectionPoint*;
  static constexpr const IID& kIid = IID_IEnumConnectionPoints;
  static void HandOut(const Item& item, IConnectionPoint** out) {
    *out = item.Get();
    (*out)->AddRef();
  }
};

}  // namespace

CConnectionPoint::CConnectionPoint(IConnectionPointContainer* pContainer, REFIID iid)
    : m_pContainer(pContainer), m_iid(iid) {}

CConnectionPoint::~CConnectionPoint() {
  DisconnectAll();
}

void CConnectionPoint::DisconnectAll() {
  // Taken out first: a sink that goes away now and disconnects itself finds nothing to undo.
  std::vector<Connection> connections;
  {
    std::lock_guard lock(m_mutex);
    connections.swap(m_connections);
  }
}

HRESULT CConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG CConnectionPoint::AddRef() {
  return m_pContainer->AddRef();
}

ULONG CConnectionPoint::Release() {
  return m_pContainer->Release();
}

HRESULT CConnectionPoint::GetConnectionInterface(IID* pIID) {
  if (!pIID) return E_POINTER;
  *pIID = m_iid;
  return S_OK;
}

HRESULT CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** pp) {
  if (!pp) return E_POINTER;
  *pp = m_pContainer;
  m_pContainer->AddRef();
  return S_OK;
}

DWORD CConnectionPoint::NextCookie() {
  // Cookies count up from 1; after a wrap, 0 and cookies still in use are passed over.
  for (;;) {
    if (++m_dwLastCookie == 0) continue;
    const bool bInUse =
        std::any_of(m_connections.begin(), m_connections.end(),
                    [&](const Connection& c) { return c.dwCookie == m_dwLastCookie; });
    if (!bInUse) return m_dwLastCookie;
  }
}

HRESULT CConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
  if (!pdwCookie) return E_POINTER;
  *pdwCookie = 0;
  if (!pUnkSink) return E_POINTER;
  auto pSink = ComPtr<IUnknown>::Query(pUnkSink, m_iid);
  if (!pSink) return CONNECT_E_CANNOTCONNECT;
  try {
    std::lock_guard lock(m_mutex);
    const DWORD dwCookie = NextCookie();
    m_connections.push_back({dwCookie, std::move(pSink)});
    *pdwCookie = dwCookie;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;  // pSink lets go of the sink on the way out
  }
  return S_OK;
}

HRESULT CConnectionPoint::Unadvise(DWORD dwCookie) {
  ComPtr<IUnknown> pGone;  // released after the lock: the sink's teardown may call back
  {
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_connections.begin(), m_connections.end(),
                           [&](const Connection& c) { return c.dwCookie == dwCookie; });
    if (dwCookie == 0 || it == m_connections.end()) return CONNECT_E_NOCONNECTION;
    pGone = std::move(it->pSink);
    m_connections.erase(it);
  }
  return S_OK;
}

HRESULT CConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  try {
    *ppEnum = new CEnumSnapshot<ConnectionTraits>(Snapshot());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

size_t CConnectionPoint::GetConnectionCount() const {
  std::lock_guard lock(m_mutex);
  return m_connections.size();
}

std::vector<CConnectionPoint::Connection> CConnectionPoint::Snapshot() const {
  std::lock_guard lock(m_mutex);
  return m_connections;
}

UINT InvokeOnConnections(const CConnectionPoint& point, DISPID dispid, DISPPARAMS* params) {
  UINT nDelivered = 0;
  std::vector<CConnectionPoint::Connection> connections;
  try {
    connections = point.Snapshot();
  } catch (const std::bad_alloc&) {
    return 0;
  }
  DISPPARAMS noArgs{nullptr, nullptr, 0, 0};
  for (const auto& connection : connections) {
    auto* pDispatch = static_cast<IDispatch*>(connection.pSink.Get());
    EXCEPINFO excep{};
    UINT uArgErr = 0;
    try {
      const HRESULT hr = pDispatch->Invoke(dispid, GUID_NULL, 0, DISPATCH_METHOD,
                                           params ? params : &noArgs, nullptr, &excep, &uArgErr);
      if (SUCCEEDED(hr)) ++nDelivered;
    } catch (...) {
      // One sink's failure is its own; the others still get the event.
    }
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
  }
  return nDelivered;
}

HRESULT FindSingleConnectionPoint(CConnectionPoint& point, REFIID riid, IConnectionPoint** ppCP) {
  if (!ppCP) return E_POINTER;
  *ppCP = nullptr;
  if (riid != point.ConnectionInterface()) return CONNECT_E_NOCONNECTION;
  *ppCP = &point;
  point.AddRef();
  return S_OK;
}

HRESULT EnumSingleConnectionPoint(CConnectionPoint& point, IEnumConnectionPoints** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  try {
    *ppEnum = new CEnumSnapshot<PointTraits>({ComPtr<IConnectionPoint>(&point)});
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

ComPtr<IConnectionPoint> FindConnectionPointOf(IUnknown* pSource, REFIID riid) {
  auto pContainer =
      ComPtr<IConnectionPointContainer>::Query(pSource, IID_IConnectionPointContainer);
  ComPtr<IConnectionPoint> pPoint;
  if (!pContainer || FAILED(pContainer->FindConnectionPoint(riid, pPoint.Put()))) return {};
  return pPoint;
}
