// The application object is made before any benchmark runs, as in the plug-in: Qt's HTML import
// and the text layout take other paths without one, so figures measured without it mislead.
#include <benchmark/benchmark.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt keeps a reference to the count and the arguments; both live until the process ends, and
  // so does the application: displays made by the benchmarks are never destroyed, and
  // destroying widgets after Qt's own statics are gone would crash the exit.
  static int nArgc = 1;
  static char szName[] = "bench_rtf";
  static char* argvQt[] = {szName, nullptr};
  new QApplication(nArgc, argvQt);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
