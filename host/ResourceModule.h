// The host's resource module: the source of every dialog template, menu, string, icon, cursor
// and bitmap that the host and its plug-ins show. Plug-ins get it as the handle at offset 80 of
// SelfStatus and only pass it on to the window layer.
//
// For now it knows where its resources are; the window layer gives it the loading of templates
// (Qt Designer files whose controls carry their ids), strings, menus and pictures by number.
#pragma once

#include "kestrum/Handles.h"

#include <string>

struct HostResourceModule {
  std::string strFolder;  // the folder of the resource files, ending in '/'
};

// The resource folder of an installed host (<prefix>/share/tewhost/resources/) when it exists,
// else the one of the source tree the host was built from.
std::string FindResourceFolder();

inline HRESMODULE HandleOf(HostResourceModule& module) {
  return &module;
}
