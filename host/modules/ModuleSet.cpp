#include "host/modules/ModuleSet.h"

#include "host/modules/CommandsModule.h"
#include "host/modules/DiscussEditorModule.h"
#include "host/modules/EventsModule.h"
#include "host/modules/FrameModule.h"
#include "host/modules/ImagesModule.h"
#include "host/modules/NotifyModule.h"
#include "host/modules/StatusModule.h"
#include "host/modules/UserInfoModule.h"
#include "host/modules/UserMenuModule.h"
#include "host/store/HostStoreManager.h"

CModuleSet::CModuleSet(CHostSession* pSession, CHostStoreManager* pStores)
    : m_pSession(pSession),
      m_pLookup(new CModuleLookup),
      m_pStatus(new CStatusModule(pSession)),
      m_pUserInfo(new CUserInfoModule(pSession)),
      m_pEditor(new CDiscussEditorModule(pSession)),
      m_pFrame(new CFrameModule(pSession)),
      m_pCommands(new CCommandsModule(pSession)),
      m_pImages(new CImagesModule(pSession)),
      m_pEvents(new CEventsModule),
      m_pUserMenu(new CUserMenuModule(pSession)),
      m_pNotify(new CNotifyModule(pSession)) {
  pSession->pEvents = m_pEvents;
  if (pSession->pDirectory) m_pEvents->Watch(pSession->pDirectory, pSession->nSelfUin);
  const auto file = [this](const GUID& module, CCmdTarget* pObject) {
    m_pLookup->AddModule(module, static_cast<IUnknown*>(pObject->GetInterface(module)));
  };
  file(GUID_HostStatus, m_pStatus);
  file(GUID_HostUserInfo, m_pUserInfo);
  file(GUID_HostUserInfo2, m_pUserInfo);
  file(GUID_HostDiscussEditor, m_pEditor);
  file(GUID_HostFrame, m_pFrame);
  file(GUID_HostCommands, m_pCommands);
  file(GUID_HostImages, m_pImages);
  file(GUID_HostEvents, m_pEvents);
  if (pStores) file(GUID_HostStoreManager, pStores);
  file(GUID_HostUserMenu, m_pUserMenu);
  file(GUID_HostNotify, m_pNotify);
}

CModuleSet::~CModuleSet() {
  // Sinks still connected go first: their teardown may call into the modules.
  m_pEvents->DisconnectAll();
  if (m_pSession->pEvents == m_pEvents) m_pSession->pEvents = nullptr;
  m_pLookup->ExternalRelease();
  for (CCmdTarget* pModule :
       std::initializer_list<CCmdTarget*>{m_pStatus, m_pUserInfo, m_pEditor, m_pFrame, m_pCommands,
                                          m_pImages, m_pEvents, m_pUserMenu, m_pNotify})
    pModule->ExternalRelease();
}
