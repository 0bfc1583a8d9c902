// The main window as a script drives it (IScriptMainWindow of host/script/ScriptRunner.h): the
// commands do what a person's clicks do, and prints say what the window shows.
#pragma once

#include "host/script/ScriptRunner.h"

class CMainWindow;
struct CHostServices;

class CScriptMainWindow : public IScriptMainWindow {
 public:
  CScriptMainWindow(CMainWindow* pWindow, CHostServices* pHost)
      : m_pWindow(pWindow), m_pHost(pHost) {}

  std::string SetState(int32_t nState) override;
  std::string Open(const GUID& id) override;
  std::string NewDiscussion(std::optional<GUID>* pMade) override;
  std::string Resize(int nWidth, int nHeight) override;
  std::string Picture(const std::string& path, HWND hBeside) override;
  std::string Print(const std::string& part, std::string* pPrint) override;
  HWND Handle() override;

 private:
  CMainWindow* m_pWindow;
  CHostServices* m_pHost;
};
