// Connection points: how an event source hands its events to subscribed sinks.
#pragma once

#include "platform/com/Unknown.h"

struct IConnectionPoint;
struct IConnectionPointContainer;

struct CONNECTDATA {
  IUnknown* pUnk;
  DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
  virtual HRESULT Next(ULONG cConnections, CONNECTDATA* rgcd, ULONG* pcFetched) = 0;  // 3
  virtual HRESULT Skip(ULONG cConnections) = 0;                                       // 4
  virtual HRESULT Reset() = 0;                                                        // 5
  virtual HRESULT Clone(IEnumConnections** ppEnum) = 0;                               // 6

 protected:
  ~IEnumConnections() = default;
};
inline constexpr IID IID_IEnumConnections = GuidLiteral("{B196B287-BAB4-101A-B69C-00AA00341D07}");

struct IEnumConnectionPoints : IUnknown {
  virtual HRESULT Next(ULONG cConnections, IConnectionPoint** ppCP, ULONG* pcFetched) = 0;  // 3
  virtual HRESULT Skip(ULONG cConnections) = 0;                                             // 4
  virtual HRESULT Reset() = 0;                                                              // 5
  virtual HRESULT Clone(IEnumConnectionPoints** ppEnum) = 0;                                // 6

 protected:
  ~IEnumConnectionPoints() = default;
};
inline constexpr IID IID_IEnumConnectionPoints =
    GuidLiteral("{B196B285-BAB4-101A-B69C-00AA00341D07}");

struct IConnectionPoint : IUnknown {
  virtual HRESULT GetConnectionInterface(IID* pIID) = 0;                            // 3
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** pp) = 0;  // 4
  virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;                 // 5
  virtual HRESULT Unadvise(DWORD dwCookie) = 0;                                     // 6
  virtual HRESULT EnumConnections(IEnumConnections** ppEnum) = 0;                   // 7

 protected:
  ~IConnectionPoint() = default;
};
inline constexpr IID IID_IConnectionPoint = GuidLiteral("{B196B286-BAB4-101A-B69C-00AA00341D07}");

struct IConnectionPointContainer : IUnknown {
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;       // 3
  virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;  // 4

 protected:
  ~IConnectionPointContainer() = default;
};
inline constexpr IID IID_IConnectionPointContainer =
    GuidLiteral("{B196B284-BAB4-101A-B69C-00AA00341D07}");
