// Every host module of a session, made together and filed in one module lookup by its GUID
// (IHostStatus, IHostUserInfo, IHostUserInfo2, IHostDiscussEditor, IHostFrame, IHostCommands,
// IHostImages, IHostEvents, IHostStoreManager when the host has stores, IHostUserMenu,
// IHostNotify). The set holds one reference to each and lets go of them when it goes; the
// lookup keeps its own, so pointers it lent stay valid while it lives.
#pragma once

#include "host/HostSession.h"
#include "host/ModuleLookup.h"

class CCommandsModule;
class CDiscussEditorModule;
class CEventsModule;
class CFrameModule;
class CHostStoreManager;
class CImagesModule;
class CNotifyModule;
class CStatusModule;
class CUserInfoModule;
class CUserMenuModule;

class CModuleSet {
 public:
  // pStores may be null: the lookup then answers the store manager as absent. The session's
  // event source becomes this set's, watching the session's directory.
  CModuleSet(CHostSession* pSession, CHostStoreManager* pStores);
  ~CModuleSet();
  CModuleSet(const CModuleSet&) = delete;
  CModuleSet& operator=(const CModuleSet&) = delete;

  CModuleLookup* Lookup() const { return m_pLookup; }
  CStatusModule* Status() const { return m_pStatus; }
  CEventsModule* Events() const { return m_pEvents; }
  CUserMenuModule* UserMenu() const { return m_pUserMenu; }
  CImagesModule* Images() const { return m_pImages; }

 private:
  CHostSession* m_pSession;
  CModuleLookup* m_pLookup;
  CStatusModule* m_pStatus;
  CUserInfoModule* m_pUserInfo;
  CDiscussEditorModule* m_pEditor;
  CFrameModule* m_pFrame;
  CCommandsModule* m_pCommands;
  CImagesModule* m_pImages;
  CEventsModule* m_pEvents;
  CUserMenuModule* m_pUserMenu;
  CNotifyModule* m_pNotify;
};
