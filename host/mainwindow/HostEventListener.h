// A sink of the host's own event source (IHostEvents): the main window hears of the directory,
// the network and the queues through the same nine events a plug-in hears, instead of polling.
// Connected while the object lives; each event reaches the callback with its dispatch id and its
// integer arguments in the order the event's list gives them (an identifier counts as 0).
#pragma once

#include "platform/com/CmdTarget.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"

#include <functional>
#include <vector>

class CEventsModule;

class CHostEventListener : public CCmdTarget {
 public:
  using Callback = std::function<void(DISPID dispid, const std::vector<LONG>& args)>;

  // Made with one reference, which Disconnect lets go of.
  static CHostEventListener* Connect(CEventsModule* pEvents, Callback callback);
  // Stops the events and releases the object.
  void Disconnect();
  bool IsConnected() const { return m_dwCookie != 0; }

  DECLARE_INTERFACE_MAP()

 private:
  explicit CHostEventListener(Callback callback) : m_callback(std::move(callback)) {}

  class XDispatch : public CInterfacePart<CHostEventListener, IDispatch> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetTypeInfoCount(UINT* pCount) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* pParams, VARIANT*, EXCEPINFO*,
                   UINT*) override;
  } m_xDispatch{this};

  Callback m_callback;
  ComPtr<IConnectionPoint> m_pPoint;
  DWORD m_dwCookie = 0;
};
