// What the format bar and its boxes need of the module that links them: the context for the whole
// screen on which they measure the default font and enumerate faces and sizes (null when there is
// none), and the stock-object number of the default user-interface font. The linking module
// provides the definitions (the plug-in's from its pad object, plugin/MsgPad.h); the bar depends
// on nothing else of that module.
#pragma once

#include "platform/ui/gdi/DC.h"

CDC* GetFormatBarScreenDC();
int GetFormatBarDefaultFont();
