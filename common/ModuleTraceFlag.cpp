/*
 * Holds the trace flag, constant-initialised so that early constructors can read it.
 */
#include "common/ModuleTraceFlag.h"

constinit bool g_bDiscussTraceFlag = false;
