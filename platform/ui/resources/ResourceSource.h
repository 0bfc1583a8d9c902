// The resource module the window layer loads from: set once by whoever owns the module (the host
// for itself, a plug-in when the host hands it the module) and read by every loader.
#pragma once

#include "platform/ui/resources/ResourceModule.h"

PV_UI_API void AfxSetResourceHandle(HRESMODULE hModule);
// The module set last, or null before any was set.
PV_UI_API HRESMODULE AfxGetResourceHandle();
