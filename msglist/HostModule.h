// What the message list needs of the module that links it: the host module with a GUID,
// borrowed (never released), or null when the host has none or has not been reached yet. The
// linking module provides the definition (the plug-in's module functions do); the list depends
// on nothing else of that module.
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"

IUnknown* GetModule(const GUID* module);
