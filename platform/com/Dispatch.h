// IDispatch: calls by dispatch id with a list of variant arguments, used by event interfaces.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

// Declares calling by dispatch id, with the argument and error records such a call carries, an
// enumerator of variants and a query for error support. A caller puts its arguments in DISPPARAMS
// and passes a dispatch id and a DISPATCH_ flag to Invoke, which has out-parameters for a result,
// exception details and the index of a bad argument. The interfaces add pure virtual methods after
// the three IUnknown slots, so their declaration order is a binary contract and must not change.
struct DISPPARAMS {
  VARIANTARG* rgvarg;  // arguments in reverse order: the last argument first
  DISPID* rgdispidNamedArgs;
  // With cArgs 3, the first argument is rgvarg[2] and the last is rgvarg[0].
  UINT cArgs;
  // Named arguments lead rgvarg, so rgdispidNamedArgs[i] names rgvarg[i].
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  void* pfnDeferredFillIn;
  HRESULT scode;
};

// Each flag is its own bit, so a call may combine them.
inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;

struct ITypeInfo;  // type information is not offered on this platform

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;                           // 3
  virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;  // 4
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT cNames, LCID lcid,
                                DISPID* rgDispId) = 0;  // 5
  virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                         DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                         UINT* puArgErr) = 0;  // 6

 protected:
  ~IDispatch() = default;
};
inline constexpr IID IID_IDispatch = GuidLiteral("{00020400-0000-0000-C000-000000000046}");

struct ISupportErrorInfo : IUnknown {
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;  // 3

 protected:
  ~ISupportErrorInfo() = default;
};
inline constexpr IID IID_ISupportErrorInfo = GuidLiteral("{DF0B3D60-548F-101B-8E65-08002B2BD119}");

struct IEnumVARIANT : IUnknown {
  // By the COM contract, S_FALSE reports that fewer than celt items were delivered.
  virtual HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) = 0;  // 3
  virtual HRESULT Skip(ULONG celt) = 0;                                       // 4
  virtual HRESULT Reset() = 0;                                                // 5
  virtual HRESULT Clone(IEnumVARIANT** ppEnum) = 0;                           // 6

 protected:
  ~IEnumVARIANT() = default;
};
inline constexpr IID IID_IEnumVARIANT = GuidLiteral("{00020404-0000-0000-C000-000000000046}");
