#include "host/HostServices.h"

#include "host/HostLog.h"
#include "host/modules/EventsModule.h"
#include "host/store/UserFiles.h"
#include "host/store/UserFolder.h"
#include "platform/ui/resources/ResourceSource.h"

#include <cstdio>

namespace {

// The signed-in user's data stores, in the user's folder. A store that cannot be used is said
// in the log; the host goes on, the plug-in's store calls fail, and the run ends in failure.
CHostStoreManager* OpenUserStores(LONG nUser) {
  std::string error;
  const std::string folder = HostUserFolder(nUser, &error);
  if (folder.empty()) HostLog(error);
  // The plug-in writes the files of the messages the user sends there.
  if (!folder.empty() && !MakeUserFilesFolder(folder, &error)) HostLog(error);
  auto* pStores = new CHostStoreManager(folder);
  std::printf("tewhost: data store %s %s\n",
              pStores->Path().empty() ? "(no file)" : pStores->Path().c_str(),
              pStores->IsOpen() ? "opened" : "unusable, see the log");
  return pStores;
}

}  // namespace

CHostServices::CHostServices(const CLSID& plugin, CHostDirectory* pDirectory, LONG nUser,
                             bool bQuiet)
    : pStores(OpenUserStores(nUser)) {
  session.pDirectory = pDirectory;
  session.nSelfUin = nUser;
  session.hResources = resources.Handle();
  session.pPicker = &picker;
  pModules = std::make_unique<CModuleSet>(&session, pStores);
  pNetwork = std::make_unique<CEmbeddedNetwork>(pDirectory, nUser, kHostNetworkSeed, bQuiet);
  pSend = std::make_unique<CSendPath>(&session, pNetwork.get());
  std::string error;
  pArrivals = std::make_unique<CArrivalPath>(&session, &queues, HostUserFolder(nUser, &error));
  // The host's own windows load from its module as well.
  AfxSetResourceHandle(resources.Handle());
  pStores->GetStore(plugin, pPluginStore.Put());
  pSite = new CHostSite(pModules->Lookup(), pPluginStore.Get(), &queues, pSend.get());
}

CHostServices::~CHostServices() {
  StopNetwork();
  AfxSetResourceHandle(nullptr);
  pSite->ExternalRelease();
  pPluginStore.Reset();
  pNetwork.reset();  // its pending calls go before the paths they would reach
  pSend.reset();
  pArrivals.reset();
  pModules.reset();
  pStores->ExternalRelease();
}

void CHostServices::StartNetwork() {
  pNetwork->Start(pArrivals.get());
  bNetworkUp = true;
  if (session.pEvents)
    session.pEvents->FireNetwork(true, LONG(session.pDirectory->Users().size() - 1));
  std::printf("tewhost: embedded network up%s\n", pNetwork->IsQuiet() ? ", quiet" : "");
}

void CHostServices::StopNetwork() {
  if (!bNetworkUp) return;
  pNetwork->Stop();
  bNetworkUp = false;
  if (session.pEvents) session.pEvents->FireNetwork(false, 0);
}

std::string CHostServices::StoreProblem() const {
  if (pStores->IsOpen())
    return pStores->Damage().empty() ? std::string()
                                     : "the plug-in's data store " + pStores->Path() +
                                           " is damaged (the reason is above)";
  return "the plug-in ran without its data store: " +
         (pStores->Path().empty() ? std::string("there is no user folder")
                                  : pStores->Path() + " could not be used") +
         " (the reason is above)";
}
