// The event-source side of connection points: a point that keeps the sinks connected for one
// outgoing interface, the container part of an object with one such point, and delivery of a
// dispatch call to every connected sink; and, for the sink side, finding a source's point.
//
// A point lives inside its container object and has no count of its own: AddRef and Release act
// on the container's count (through its IConnectionPointContainer), so a point handed out keeps
// the whole object alive.
#pragma once

#include "platform/com/CmdTarget.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"

#include <mutex>
#include <vector>

class PV_COM_API CConnectionPoint : public IConnectionPoint {
 public:
  // pContainer: the container that owns this point; it gives the point its reference count and
  // is what GetConnectionPointContainer answers. iid: the interface a sink must answer.
  CConnectionPoint(IConnectionPointContainer* pContainer, REFIID iid);
  // Releases every sink still connected.
  ~CConnectionPoint();
  CConnectionPoint(const CConnectionPoint&) = delete;
  CConnectionPoint& operator=(const CConnectionPoint&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetConnectionInterface(IID* pIID) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** pp) override;
  // Asks the sink for the point's interface and keeps that reference; the cookie is never 0.
  HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
  HRESULT Unadvise(DWORD dwCookie) override;
  // Enumerates the connections as they are now; later changes do not show in the enumerator.
  HRESULT EnumConnections(IEnumConnections** ppEnum) override;

  // Lets go of every sink, as the destructor does; for an owner that must see its sinks gone
  // before it tears down what they might still call.
  void DisconnectAll();

  REFIID ConnectionInterface() const { return m_iid; }
  size_t GetConnectionCount() const;

  struct Connection {
    DWORD dwCookie;
    ComPtr<IUnknown> pSink;  // what the sink answered for the point's interface
  };
  // The connections in the order they were made, each with its own reference: a sink may
  // disconnect (or be released) while the caller walks the copy.
  std::vector<Connection> Snapshot() const;

 private:
  DWORD NextCookie();  // under m_mutex

  IConnectionPointContainer* m_pContainer;
  const IID m_iid;
  mutable std::mutex m_mutex;
  std::vector<Connection> m_connections;
  DWORD m_dwLastCookie = 0;
};

// Calls dispid as a method, with params and no result, on every sink of point in stored order.
// The point's interface must be a dispatch interface: what a sink answered for it is its
// IDispatch. A sink that fails (or throws) does not stop delivery to the next one; what a sink
// puts into the exception record is freed. Returns the number of sinks that succeeded.
PV_COM_API UINT InvokeOnConnections(const CConnectionPoint& point, DISPID dispid,
                                    DISPPARAMS* params);

// The container operations of an object that has exactly one connection point.
PV_COM_API HRESULT FindSingleConnectionPoint(CConnectionPoint& point, REFIID riid,
                                             IConnectionPoint** ppCP);
PV_COM_API HRESULT EnumSingleConnectionPoint(CConnectionPoint& point,
                                             IEnumConnectionPoints** ppEnum);

// The point source offers for riid through its IConnectionPointContainer, or null when it has no
// container, no such point, or fails the call.
PV_COM_API ComPtr<IConnectionPoint> FindConnectionPointOf(IUnknown* pSource, REFIID riid);

// The IConnectionPointContainer interface part of a command target with one connection point:
//
//   class CSource : public CCmdTarget {
//     CSingleConnectionPointContainer<CSource> m_xEvents{this, IID_IMyEvents};
//     ...
//   INTERFACE_PART(IID_IConnectionPointContainer, m_xEvents)
template <class Owner>
class CSingleConnectionPointContainer : public CInterfacePart<Owner, IConnectionPointContainer> {
 public:
  CSingleConnectionPointContainer(Owner* owner, REFIID iid)
      : CInterfacePart<Owner, IConnectionPointContainer>(owner), m_point(this, iid) {}

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override {
    return EnumSingleConnectionPoint(m_point, ppEnum);
  }
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override {
    return FindSingleConnectionPoint(m_point, riid, ppCP);
  }

  CConnectionPoint& Point() { return m_point; }
  const CConnectionPoint& Point() const { return m_point; }

 private:
  CConnectionPoint m_point;
};
