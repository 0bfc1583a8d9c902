// Export marker of the host framework library. Host and plug-in both link libkestrum.so, so the
// framework's classes and functions exist once in the process.
#pragma once

#if defined(PV_BUILDING_KESTRUM)
#define KESTRUM_API __attribute__((visibility("default")))
#else
#define KESTRUM_API
#endif
