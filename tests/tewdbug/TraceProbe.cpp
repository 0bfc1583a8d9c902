// A program that traces one call with a print, for the tests of the load-time setting.
#include "tewdbug/Trace.h"

int main() {
  TEW_TRACE_SCOPE(true, "Probe", "main");
  TEW_TRACE_PRINT(true, "state", "on=%d", _db_on_);
  TEW_TRACE_RETURN(0);
}
