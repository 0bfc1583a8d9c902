// The cost of an entry and exit trace while tracing is off: the same small function with and
// without a TEW_TRACE_SCOPE, measured side by side. Run with TEWDBUG unset.
#include "tewdbug/Trace.h"

#include <benchmark/benchmark.h>

// The module's own trace flag, on as it is by default, so that only the library's switch
// (off) keeps the traces from being written. Not const: the compiler may not fold it away.
bool g_bBenchModuleFlag = true;

namespace {

__attribute__((noinline)) int Plain(int n) {
  benchmark::DoNotOptimize(n);
  return n * 3 + 1;
}

__attribute__((noinline)) int Traced(int n) {
  TEW_TRACE_SCOPE(g_bBenchModuleFlag, "Discuss", "CBench::Traced");
  benchmark::DoNotOptimize(n);
  TEW_TRACE_RETURN(n * 3 + 1);
}

template <int (*Function)(int)>
void Run(benchmark::State& state) {
  if (_db_on_ != 0) {
    state.SkipWithError("TEWDBUG is set: this measures the cost with tracing off");
    return;
  }
  int n = 0;
  for (auto _ : state) {
    n = Function(n);
    benchmark::DoNotOptimize(n);
  }
}

void BM_CallWithoutTrace(benchmark::State& state) {
  Run<Plain>(state);
}
void BM_CallWithTraceOff(benchmark::State& state) {
  Run<Traced>(state);
}

}  // namespace

BENCHMARK(BM_CallWithoutTrace);
BENCHMARK(BM_CallWithTraceOff);
