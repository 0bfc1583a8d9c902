// The module: its state, its functions, its application object and its library entry.
//
// Loading on this platform: the objects below are built in the order they are defined when the
// library is loaded (dlopen runs this file's initialisers): the module state, the class factory,
// the application object, and last the library entry, whose constructor runs InitInstance. A
// library cannot refuse to load from an initialiser, so a failed InitInstance shows as a library
// whose entry points all fail: DllGetClassObject answers CLASS_E_CLASSNOTAVAILABLE,
// DllRegisterServer E_UNEXPECTED and DllCanUnloadNow S_OK (nothing lives in it). The entry's
// destructor, run by dlclose, runs ExitInstance.
#include "plugin/Parlavox.h"

#include "kestrum/HostModules.h"
#include "kestrum/PluginHost.h"
#include "platform/com/ComPtr.h"
#include "platform/profile/Profile.h"
#include "platform/richedit/RichEditCtrl.h"
#include "platform/ui/resources/ResourceSource.h"
#include "plugin/DiscussTrace_p.h"
#include "plugin/TEWPluginFactory_p.h"

// ---------------------------------------------------------------------------------------------
// Module-wide state: one instance per loaded library, used on the host's user-interface thread.

namespace {

struct CModuleState {
  ComPtr<IModuleLookup> pModuleLookup;  // from the plug-in object's Initialize
  int32_t nSelfUin = 0;
  HRESMODULE hResourceModule = nullptr;
  CModuleCount moduleCount;
};
constinit CModuleState g_module;

}  // namespace

CModuleCount& GetModuleCount() {
  return g_module.moduleCount;
}

void SetModuleLookup(IModuleLookup* lookup) {
  g_module.pModuleLookup = ComPtr<IModuleLookup>(lookup);
}
IModuleLookup* GetModuleLookup() {
  return g_module.pModuleLookup.Get();
}

void SetSelfUin(int32_t nUin) {
  g_module.nSelfUin = nUin;
}
int32_t GetSelfUin() {
  return g_module.nSelfUin;
}

void SetResourceModule(HRESMODULE hModule) {
  // The window layer loads the plug-in's dialogs, menus, strings and pictures from the host's
  // module; letting go clears it there only while it is still the one the plug-in gave.
  if (hModule || AfxGetResourceHandle() == g_module.hResourceModule) AfxSetResourceHandle(hModule);
  g_module.hResourceModule = hModule;
}
HRESMODULE GetResourceModule() {
  return g_module.hResourceModule;
}

// ---------------------------------------------------------------------------------------------
// The diagnostics switch.

BOOL InitDebugSwitchFromFile(const std::string& path, const char* section) {
  const int32_t nEnable =
      GetPrivateProfileIntFromFile(path, section ? section : "", "EnableDebug", 1);
  g_bDiscussTraceFlag = nEnable != 0;
  return g_bDiscussTraceFlag ? TRUE : FALSE;
}

BOOL InitDebugSwitch(const char* section) {
  return InitDebugSwitchFromFile(GetExeFolder() + "Debug.ini", section);
}

// ---------------------------------------------------------------------------------------------
// Host services.

IUnknown* GetModule(const GUID* module) {
  DISCUSS_TRACE("GetModule");
  IModuleLookup* pLookup = g_module.pModuleLookup.Get();
  if (!pLookup || !module) DISCUSS_RETURN(nullptr);
  IUnknown* pModule = nullptr;
  // The host lends its modules: nothing to release here or at the callers.
  if (FAILED(pLookup->GetModule(module, &pModule))) DISCUSS_RETURN(nullptr);
  DISCUSS_RETURN(pModule);
}

BOOL FetchSelfStatus(SelfStatus* status) {
  DISCUSS_TRACE("FetchSelfStatus");
  auto* pStatus = static_cast<IHostStatus*>(GetModule(&GUID_HostStatus));
  if (!pStatus || !status) DISCUSS_RETURN(FALSE);
  DISCUSS_RETURN(pStatus->GetSelfStatus(status) == S_OK ? TRUE : FALSE);
}

HICON GetHostIcon(int nId, BOOL bSmall) {
  DISCUSS_TRACE("GetHostIcon");
  auto* pImages = static_cast<IHostImages*>(GetModule(&GUID_HostImages));
  if (!pImages) DISCUSS_RETURN(nullptr);
  HICON hIcon = nullptr;
  if (FAILED(pImages->GetIcon(nId, &hIcon, bSmall))) DISCUSS_RETURN(nullptr);
  DISCUSS_RETURN(hIcon);
}

HWND GetHostMainWnd() {
  DISCUSS_TRACE("GetHostMainWnd");
  auto* pFrame = static_cast<IHostFrame*>(GetModule(&GUID_HostFrame));
  if (!pFrame) DISCUSS_RETURN(nullptr);
  HWND hWnd = nullptr;
  if (FAILED(pFrame->GetMainWnd(&hWnd))) DISCUSS_RETURN(nullptr);
  DISCUSS_RETURN(hWnd);
}

// ---------------------------------------------------------------------------------------------
// The application object and the library entry.

BOOL InitRichEditLibrary() {
  // The host's templates name the editors "QTextEdit"; from now on they are built as the rich
  // edit control's own widget.
  return AfxInitRichEdit();
}

namespace {

CTEWPluginFactory g_factoryTEWPlugin;
// Every class factory of the module.
CTEWPluginFactory* const g_factories[] = {&g_factoryTEWPlugin};

void RegisterAllFactories() {
  for (CTEWPluginFactory* pFactory : g_factories) pFactory->Register();
}
void RevokeAllFactories() {
  for (CTEWPluginFactory* pFactory : g_factories) pFactory->Revoke();
}

}  // namespace

CParlavoxApp theApp;

BOOL CParlavoxApp::InitInstance() {
  // First, so that everything from here on traces as the switch says.
  InitDebugSwitch("Parlavox.DLL");
  DISCUSS_TRACE("CParlavoxApp::InitInstance");
  if (!InitRichEditLibrary()) DISCUSS_RETURN(FALSE);
  // A class that another module already serves in this process stays that module's; the
  // library's own entry points still answer for it.
  RegisterAllFactories();
  // The module's resources would join the resource search chain here; on this platform every
  // resource the plug-in shows is the host's, so the module adds nothing.
  DISCUSS_RETURN(TRUE);
}

int CParlavoxApp::ExitInstance() {
  DISCUSS_TRACE("CParlavoxApp::ExitInstance");
  RevokeAllFactories();
  DISCUSS_RETURN(0);
}

// The library's standard entry: initialises the module when the library is loaded and ends it
// when the library is unloaded. Defined after theApp, so theApp is built when it runs.
class CParlavoxLibraryEntry {
 public:
  CParlavoxLibraryEntry() {
    theApp.m_bLoaded = theApp.InitInstance() != FALSE;
    if (!theApp.m_bLoaded) theApp.ExitInstance();
  }
  ~CParlavoxLibraryEntry() {
    if (theApp.m_bLoaded) theApp.ExitInstance();
    theApp.m_bLoaded = false;
  }
};

namespace {
CParlavoxLibraryEntry g_libraryEntry;
}  // namespace

// ---------------------------------------------------------------------------------------------
// The entry points behind the library's exports.

HRESULT ParlavoxGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  DISCUSS_TRACE("DllGetClassObject");
  if (!ppv) DISCUSS_RETURN(E_POINTER);
  *ppv = nullptr;
  if (!theApp.IsLoaded()) DISCUSS_RETURN(CLASS_E_CLASSNOTAVAILABLE);
  for (CTEWPluginFactory* pFactory : g_factories)
    if (pFactory->GetClassId() == clsid) DISCUSS_RETURN(pFactory->QueryInterface(riid, ppv));
  DISCUSS_RETURN(CLASS_E_CLASSNOTAVAILABLE);
}

HRESULT ParlavoxCanUnloadNow() {
  DISCUSS_TRACE("DllCanUnloadNow");
  DISCUSS_RETURN(g_module.moduleCount.CanUnload() ? S_OK : S_FALSE);
}

HRESULT ParlavoxRegisterServer() {
  DISCUSS_TRACE("DllRegisterServer");
  if (!theApp.IsLoaded()) DISCUSS_RETURN(E_UNEXPECTED);
  // Every class is tried; one that could not be written fails the whole registration, as a
  // host that got S_OK would look for an entry that is not there.
  bool bAll = true;
  for (CTEWPluginFactory* pFactory : g_factories)
    if (!pFactory->UpdateRegistry()) bAll = false;
  DISCUSS_RETURN(bAll ? S_OK : SELFREG_E_CLASS);
}
