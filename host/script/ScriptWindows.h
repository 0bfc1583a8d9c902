// What a script does with the plug-in's discussion windows, reached the way a host sees them:
// the plug-in's public interface opens one (OnViewData through the host's driver), and the window
// layer finds it (a top-level window holding the discussion window's controls) and its controls
// by the template's control ids. Typing goes through the input editor's replace-selection at the
// caret, buttons are clicked, a file is inserted through the window's own insert-file command
// with the file dialog answered, and every message box is recorded and answered, so nothing
// blocks a script.
#pragma once

#include "platform/com/Guid.h"
#include "platform/ui/kernel/UiTypes.h"

#include <memory>
#include <string>

class IPluginDriver;

class CScriptWindows {
 public:
  CScriptWindows();
  ~CScriptWindows();
  CScriptWindows(const CScriptWindows&) = delete;
  CScriptWindows& operator=(const CScriptWindows&) = delete;

  // Each returns empty when done, else why not; prints fill *pPrint.
  std::string Open(IPluginDriver* pPlugin, const GUID& id);
  // Binds the discussion window the plug-in has just shown, not yet bound, to the discussion.
  std::string Adopt(const GUID& id);
  std::string Type(const GUID& id, const std::string& text);
  std::string Attach(const GUID& id, const std::string& path);
  std::string Press(const GUID& id, const std::string& button);  // send or close
  std::string Close(const GUID& id);
  // The discussion's open window, or null with the reason.
  HWND Window(const GUID& id, std::string* pWhy);
  // part: display, lines (how many the display shows), members, title, editor or boxes.
  std::string Print(const GUID& id, const std::string& part, std::string* pPrint);

 private:
  struct CState;
  std::unique_ptr<CState> m_pState;
};
