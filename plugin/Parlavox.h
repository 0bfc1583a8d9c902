// The plug-in module: its module-wide state, the module functions through which every part of
// the plug-in reaches the host, and the application object that sets the module up at load.
#pragma once

#include "common/ModuleTraceFlag.h"
#include "kestrum/Handles.h"
#include "kestrum/Records.h"
#include "platform/com/ModuleCount.h"
#include "platform/com/Unknown.h"
#include "plugin/ExeFolder.h"

#include <cstdint>
#include <string>

struct IModuleLookup;

// Reads the integer key "EnableDebug" of section in "Debug.ini" beside the host executable
// (default 1: a missing file, section or key means on) and sets the trace flag from it.
// TRUE when tracing is on.
BOOL InitDebugSwitch(const char* section);
// The same with the ini file named; InitDebugSwitch calls it with the file beside the host.
BOOL InitDebugSwitchFromFile(const std::string& path, const char* section);

// The host module with that GUID, borrowed (callers do not release it); null before Initialize
// has given the module its module lookup, and when the host has no such module.
IUnknown* GetModule(const GUID* module);
// The module lookup that GetModule asks; the plug-in object sets it in Initialize and clears it
// when it goes away. The module keeps a counted reference meanwhile.
void SetModuleLookup(IModuleLookup* lookup);
IModuleLookup* GetModuleLookup();

// The number of the signed-in user, as last given by the host; 0 until then.
void SetSelfUin(int32_t nUin);
int32_t GetSelfUin();

// Fills the caller's record through the host's status module. TRUE only when the module exists
// and answered S_OK. The caller sets the record's size field.
BOOL FetchSelfStatus(SelfStatus* status);
// The host's icon of that id, or null when the image module is missing or gave nothing.
HICON GetHostIcon(int nId, BOOL bSmall);
// The host's main window, or null when the frame module is missing.
HWND GetHostMainWnd();

// The host's resource module: the source of every dialog, menu, string, icon and cursor the
// plug-in shows. Set by the plug-in object's Initialize; null until then.
void SetResourceModule(HRESMODULE hModule);
HRESMODULE GetResourceModule();

// The module's count of live objects and locks, which decides DllCanUnloadNow.
CModuleCount& GetModuleCount();

// The application object: one per loaded library.
class CParlavoxApp {
 public:
  // Sets the module up when the library is loaded; FALSE makes the load fail.
  BOOL InitInstance();
  // Undoes InitInstance when the library is unloaded.
  int ExitInstance();

  // TRUE once InitInstance has succeeded, until ExitInstance. The library's entry points answer
  // only while it is.
  bool IsLoaded() const { return m_bLoaded; }

 private:
  friend class CParlavoxLibraryEntry;
  bool m_bLoaded = false;
};

// The library's entry points, behind the exported functions (kept apart so that tests of the
// module reach them without loading the library).
HRESULT ParlavoxGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
HRESULT ParlavoxCanUnloadNow();
// S_OK when every class's registration file was written; SELFREG_E_CLASS when one was not (the
// host sees the folder and says why); E_UNEXPECTED when the module did not start.
HRESULT ParlavoxRegisterServer();

// Whether the rich edit control library could be set up; see Parlavox.cpp.
BOOL InitRichEditLibrary();
