// The host's site for one plug-in (IKestrumHost, and IDiscussState on the same object): what the
// plug-in reaches the host through.
//
// The site gives the module lookup, the plug-in's data store (the store of the plug-in's class
// id) and itself as the discussion counter: GetDiscussCount is the number of the discussion's
// items the host still holds queued. GetPluginData looks at or takes the first of them; SendData
// hands an item to the send path (host/network/SendPath.h). It records the properties the
// plug-in sets.
#pragma once

#include "host/ModuleLookup.h"
#include "host/modules/ReservedSlot.h"
#include "kestrum/PluginHost.h"
#include "platform/com/CmdTarget.h"

#include <map>

class CItemQueues;
class CSendPath;

class CHostSite : public CCmdTarget {
 public:
  // pStore may be null: the site then has no data store to give. pQueues and pSend may be null:
  // nothing is queued then, and every item sent is refused.
  CHostSite(CModuleLookup* pLookup, ITEWPluginDataStore* pStore, CItemQueues* pQueues = nullptr,
            CSendPath* pSend = nullptr);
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

  class XDiscussState : public CInterfacePart<CHostSite, IDiscussState> {
   public:
    using CInterfacePart::CInterfacePart;
    HOST_RESERVED_SLOT(3)
    HOST_RESERVED_SLOT(4)
    HOST_RESERVED_SLOT(5)
    HOST_RESERVED_SLOT(6)
    HOST_RESERVED_SLOT(7)
    HOST_RESERVED_SLOT(8)
    HRESULT GetDiscussCount(VARIANT discussId, LONG* count) override;
  } m_xDiscussState{this};

  DECLARE_INTERFACE_MAP()

 private:
  ComPtr<IModuleLookup> m_pLookup;
  ComPtr<ITEWPluginDataStore> m_pStore;
  CItemQueues* m_pQueues;
  CSendPath* m_pSend;
  std::map<LONG, VARIANT> m_properties;
};
