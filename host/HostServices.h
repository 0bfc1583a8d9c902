// The host's side of one plug-in: the signed-in user's session, the host's modules, the data
// stores, the network and the item paths, and the site the plug-in is given. Built before the
// plug-in and gone after it, so every pointer the plug-in holds stays valid while it lives. The
// command line (main.cpp), the main window and in-process tests share it.
#pragma once

#include "host/HostResources.h"
#include "host/HostSession.h"
#include "host/HostSite.h"
#include "host/modules/MemberPicker.h"
#include "host/modules/ModuleSet.h"
#include "host/network/ArrivalPath.h"
#include "host/network/EmbeddedNetwork.h"
#include "host/network/ItemQueues.h"
#include "host/network/SendPath.h"
#include "host/store/HostStoreManager.h"
#include "kestrum/PluginDataStore.h"
#include "kestrum/PluginHost.h"
#include "platform/com/ComPtr.h"

#include <memory>
#include <string>

// The embedded network's seed for a person's run; any value would do.
inline constexpr uint32_t kHostNetworkSeed = 20240101;

struct CHostServices {
  CHostResources resources{FindResourceFolder()};
  CQtMemberPicker picker;
  CHostSession session;
  CItemQueues queues;
  CHostStoreManager* pStores;
  std::unique_ptr<CModuleSet> pModules;
  std::unique_ptr<CEmbeddedNetwork> pNetwork;
  std::unique_ptr<CSendPath> pSend;
  std::unique_ptr<CArrivalPath> pArrivals;
  ComPtr<ITEWPluginDataStore> pPluginStore;
  CHostSite* pSite = nullptr;
  bool bNetworkUp = false;

  // plugin: the class id of the plug-in the site is for; its data store is that owner's. The
  // directory must outlive the services. bQuiet: the network's members act only when told.
  CHostServices(const CLSID& plugin, CHostDirectory* pDirectory, LONG nUser, bool bQuiet);
  ~CHostServices();
  CHostServices(const CHostServices&) = delete;
  CHostServices& operator=(const CHostServices&) = delete;

  // The network up (event 6 fired, the line printed) or down again.
  void StartNetwork();
  void StopNetwork();

  IKestrumHost* Site() { return static_cast<IKestrumHost*>(pSite->GetInterface(IID_IKestrumHost)); }

  // Empty when the plug-in had its store and the store met no damage; otherwise what the run's
  // last line says.
  std::string StoreProblem() const;
};
