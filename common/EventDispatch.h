// The receiving side of dispatch events: an event sink is called through IDispatch::Invoke with a
// dispatch id and its arguments as variants (the last argument first). This checks one call
// against a member's parameter list and hands the arguments to the handler as it takes them: a
// long by value, a VARIANT as a pointer to the caller's own value (never a copy).
//
// Whatever the caller sends is checked: a wrong argument count gives DISP_E_BADPARAMCOUNT, an
// argument of the wrong type DISP_E_TYPEMISMATCH (with its position in *puArgErr), and nothing is
// called. An exception from the handler does not cross the interface: it becomes
// DISP_E_EXCEPTION with its text in the exception record.
#pragma once

#include "common/ListenerList.h"
#include "platform/com/CmdTarget.h"
#include "platform/com/Dispatch.h"

#include <cstdint>
#include <exception>
#include <tuple>
#include <utility>

inline constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007u);

// One call of IDispatch::Invoke, as the sink received it.
class CEventCall {
 public:
  CEventCall(REFIID riid, WORD wFlags, DISPPARAMS* pParams, EXCEPINFO* pExcepInfo, UINT* puArgErr)
      : m_riid(riid),
        m_wFlags(wFlags),
        m_pParams(pParams),
        m_pExcepInfo(pExcepInfo),
        m_puArgErr(puArgErr) {}

  // Reads the arguments as Args and calls handler with them; S_OK when it ran.
  template <class... Args, class Handler>
  HRESULT Deliver(Handler&& handler) {
    HRESULT hr = CheckShape(sizeof...(Args));
    if (FAILED(hr)) return hr;
    std::tuple<std::remove_cvref_t<Args>...> values;
    hr = ReadAll(values, std::index_sequence_for<Args...>{});
    if (FAILED(hr)) return hr;
    try {
      std::apply(std::forward<Handler>(handler), values);
    } catch (const std::exception& e) {
      return Raised(e.what());
    } catch (...) {
      return Raised(nullptr);
    }
    return S_OK;
  }

  // Fires list with the call's arguments, read as the list's own argument types.
  template <class... Args>
  HRESULT FireList(CListenerList<Args...>& list) {
    return Deliver<Args...>([&list](Args... args) { list.Fire(args...); });
  }

 private:
  // What every member call must be: no interface id, a method call, no named arguments, and
  // exactly nArgs arguments.
  HRESULT CheckShape(UINT nArgs) const;
  // nIndex counts in the member's parameter order (0 = first); the variants are stored the other
  // way round.
  HRESULT Read(UINT nIndex, int32_t* pValue);
  HRESULT Read(UINT nIndex, VARIANT** ppValue);
  HRESULT Raised(const char* szWhat);

  template <class Tuple, std::size_t... I>
  HRESULT ReadAll(Tuple& values, std::index_sequence<I...>) {
    HRESULT hr = S_OK;
    ((hr = SUCCEEDED(hr) ? Read(static_cast<UINT>(I), &std::get<I>(values)) : hr), ...);
    return hr;
  }

  REFIID m_riid;
  WORD m_wFlags;
  DISPPARAMS* m_pParams;
  EXCEPINFO* m_pExcepInfo;
  UINT* m_puArgErr;
};

// The type-information members of a dispatch interface whose members have no names and no type
// information: no type information to give, and every name unknown.
HRESULT NoTypeInfoCount(UINT* pctinfo);
HRESULT NoTypeInfo(ITypeInfo** ppTInfo);
HRESULT NoIDsOfNames(UINT cNames, DISPID* rgDispId);

// The IDispatch part of an event sink. The members have no names and no type information; a call
// goes to Owner::InvokeEvent(dispid, call), with a reference held on the owner for its duration so
// that a handler that lets go of the sink does not destroy it under its own feet.
template <class Owner>
class CEventDispatchPart : public CInterfacePart<Owner, IDispatch> {
 public:
  using CInterfacePart<Owner, IDispatch>::CInterfacePart;

  HRESULT GetTypeInfoCount(UINT* pctinfo) override { return NoTypeInfoCount(pctinfo); }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override { return NoTypeInfo(ppTInfo); }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT cNames, LCID, DISPID* rgDispId) override {
    return NoIDsOfNames(cNames, rgDispId);
  }
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* /*pVarResult: the members return nothing*/, EXCEPINFO* pExcepInfo,
                 UINT* puArgErr) override {
    CCmdTarget* pOwner = this->m_pOwner;
    pOwner->ExternalAddRef();
    CEventCall call(riid, wFlags, pDispParams, pExcepInfo, puArgErr);
    const HRESULT hr = this->m_pOwner->InvokeEvent(dispIdMember, call);
    pOwner->ExternalRelease();
    return hr;
  }
};
