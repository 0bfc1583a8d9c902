// The host's site for one plug-in (IKestrumHost): what the plug-in reaches the host through.
//
// The site gives the module lookup and the plug-in's data store (the store of the plug-in's class
// id); it has no discussion counters, no network that could take an item and no queued items yet.
// It records the properties the plug-in sets.
#pragma once

#include "host/ModuleLookup.h"
#include "kestrum/PluginHost.h"
#include "platform/com/CmdTarget.h"

#include <map>

class CHostSite : public CCmdTarget {
 public:
  // pStore may be null: the site then has no data store to give.
  CHostSite(CModuleLookup* pLookup, ITEWPluginDataStore* pStore);
  ~CHostSite() override;

  // The properties the plug-in set, by id; each value is the site's own copy.
  const std::map<LONG, VARIANT>& Properties() const { return m_properties; }

 protected:
  class XKestrumHost : public CInterfacePart<CHostSite, IKestrumHost> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetModuleLookup(IModuleLookup** out) override;
    HRESULT GetDataStore(ITEWPluginDataStore** out) override;
    HRESULT GetDiscussState(IDiscussState** out) override;
    HRESULT SetProperty(LONG id, VARIANT* value) override;
    HRESULT SendData(ITEWPluginData* item, LONG flags) override;
    HRESULT GetPluginData(const VARIANT* id, BOOL remove, ITEWPluginData** out) override;
  } m_xKestrumHost{this};

  DECLARE_INTERFACE_MAP()

 private:
  ComPtr<IModuleLookup> m_pLookup;
  ComPtr<ITEWPluginDataStore> m_pStore;
  std::map<LONG, VARIANT> m_properties;
};
