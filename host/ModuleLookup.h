// The host's module lookup (IModuleLookup): the modules the host has, by GUID. A module the host
// lacks is answered as absent (E_NOINTERFACE), never with a stand-in.
#pragma once

#include "kestrum/PluginHost.h"
#include "platform/com/CmdTarget.h"
#include "platform/com/ComPtr.h"

#include <utility>
#include <vector>

class CModuleLookup : public CCmdTarget {
 public:
  // Files the module under its GUID: the object must answer that GUID as an interface. The
  // lookup keeps a reference for its own life, so the pointers it lends stay valid.
  bool AddModule(const GUID& module, IUnknown* pObject);

  // Every GUID asked for, in the order first asked, with whether the host had it and how often
  // it was asked (one entry per GUID: a plug-in asks on every timer tick).
  struct CRequest {
    GUID module;
    bool bGiven;
    std::size_t nCount;
  };
  const std::vector<CRequest>& Requests() const { return m_requests; }

 protected:
  class XModuleLookup : public CInterfacePart<CModuleLookup, IModuleLookup> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetModule(const GUID* module, IUnknown** out) override;
  } m_xModuleLookup{this};

  DECLARE_INTERFACE_MAP()

 private:
  std::vector<std::pair<GUID, ComPtr<IUnknown>>> m_modules;
  void CountRequest(const GUID& module, bool bGiven);

  std::vector<CRequest> m_requests;
};
