// What the host's modules share while a user is signed in: the directory, who is signed in, the
// host's resource module and main window, the member picker that asks a person, the event
// source, and the way back into the plug-in. The modules borrow it; main owns it and keeps it
// alive until the last module is gone.
#pragma once

#include "host/directory/HostDirectory.h"
#include "kestrum/Handles.h"
#include "platform/ui/kernel/UiTypes.h"

#include <cstdint>

class CEventsModule;
class IMemberPicker;

// The host's calls into the plug-in that its modules make (a command opens a discussion). A call
// that fails is logged with its name by the driver; the caller goes on.
class IPluginDriver {
 public:
  virtual ~IPluginDriver() = default;
  virtual void ViewDiscussion(const GUID& discussion) = 0;  // OnViewData
  virtual void DataCame(const GUID& discussion) = 0;        // OnDataCome
  // OnSendData with an empty target: the plug-in asks the host's discussion editor for a new
  // discussion (CreateNewDiscuss) and opens it.
  virtual void NewDiscussion() = 0;
};

struct CHostSession {
  CHostDirectory* pDirectory = nullptr;
  int32_t nSelfUin = 0;
  HRESMODULE hResources = nullptr;
  HWND hMainWnd = nullptr;              // null until the host has a main window
  IMemberPicker* pPicker = nullptr;     // null: nobody can be asked, the dialogs fail
  CEventsModule* pEvents = nullptr;
  IPluginDriver* pPlugin = nullptr;     // null while no plug-in is attached
};
