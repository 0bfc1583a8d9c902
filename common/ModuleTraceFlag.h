// The module's trace flag for the "Discuss" traces: set once at load by the module that links this
// library (the plug-in's InitDebugSwitch), read inline at every trace point of the module and of
// the shared code it links. Each module linking the library keeps its own copy, off until set.
#pragma once

extern bool g_bDiscussTraceFlag;
inline bool IsDiscussTraceOn() {
  return g_bDiscussTraceFlag;
}
