// The plug-in's trace points: entry and exit traces under the key "Discuss", written only while
// both the tracing library's switch and the module's trace flag are on.
//
//   BOOL CTEWPlugin::Initialize() {
//     DISCUSS_TRACE("CTEWPlugin::Initialize");
//     ...
//     DISCUSS_RETURN(TRUE);
//   }
#pragma once

#include "plugin/Parlavox.h"
#include "tewdbug/Trace.h"

#define DISCUSS_TRACE(name) TEW_TRACE_SCOPE(IsDiscussTraceOn(), "Discuss", name)
#define DISCUSS_RETURN(...) TEW_TRACE_RETURN(__VA_ARGS__)
// A labelled print: DISCUSS_PRINT("DISCUSS GUID:", "GUID: %s", szGuid).
#define DISCUSS_PRINT(keyword, ...) TEW_TRACE_PRINT(IsDiscussTraceOn(), keyword, __VA_ARGS__)
