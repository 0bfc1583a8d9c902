// Runs a parsed script (ScriptParser.h) against the signed-in host: the directory, the embedded
// network (quiet: members act only as the script says), the queues, the plug-in's data store and
// the plug-in. Each command's immediate effects (a member's message queued and announced, a
// done code) are in before the next command runs; what is delayed needs a wait. Prints go to
// standard output, one value a line; a command that fails or an expect that does not hold is
// named with its line. The plug-in's windows are reached through the window layer
// (ScriptWindows.h); from the run's start on, message boxes and dialogs are answered, not shown.
#pragma once

#include "host/HostSession.h"
#include "host/directory/HostDirectory.h"
#include "host/network/EmbeddedNetwork.h"
#include "host/network/ItemQueues.h"
#include "host/script/ScriptParser.h"
#include "kestrum/PluginDataStore.h"
#include "kestrum/PluginHost.h"

#include <optional>
#include <string>

class CScriptMemberPicker;

// The host's main window as a script drives it (host/mainwindow). Each returns empty when done,
// else why not.
class IScriptMainWindow {
 public:
  virtual ~IScriptMainWindow() = default;
  virtual std::string SetState(int32_t nState) = 0;  // the own-state selector
  virtual std::string Open(const GUID& id) = 0;      // a discussion opened from its list
  // The new-discussion action; *pMade: the discussion that came of it, if any.
  virtual std::string NewDiscussion(std::optional<GUID>* pMade) = 0;
  virtual std::string Resize(int nWidth, int nHeight) = 0;
  // A PNG of the window at path; hBeside: a window drawn to its right, or null.
  virtual std::string Picture(const std::string& path, HWND hBeside) = 0;
  // part: self, contacts, discussions, status, layout or frame.
  virtual std::string Print(const std::string& part, std::string* pPrint) = 0;
  virtual HWND Handle() = 0;
};

struct CScriptHost {
  CHostDirectory* pDirectory = nullptr;
  CEmbeddedNetwork* pNetwork = nullptr;
  CItemQueues* pQueues = nullptr;
  ITEWPluginDataStore* pStore = nullptr;  // may be null: print messages then fails
  IKestrumHost* pSite = nullptr;  // the plug-in's site: sends go where the plug-in's go
  int32_t nSelfUin = 0;
  IPluginDriver* pPlugin = nullptr;  // opens the plug-in's discussion windows (OnViewData)
  IScriptMainWindow* pMain = nullptr;  // null: the main commands fail
  CScriptMemberPicker* pPicker = nullptr;  // the member dialog's answers; null: main new fails
};

// 0 when every command ran and every expect held; 1 otherwise, with "line N: why" in *pError.
int RunScript(const std::vector<CScriptCommand>& commands, CScriptHost& host,
              std::string* pError);
