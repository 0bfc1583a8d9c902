// The one application object of a benchmark program, on the offscreen platform unless the
// environment names another. It lives until the process ends: destroying widgets after Qt's own
// statics are gone would crash the exit.
#pragma once

#include <QApplication>

namespace pvbench {

inline QApplication& App(const char* szProgram) {
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(szProgram), nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static auto* pApp = new QApplication(argc, argv);
  return *pApp;
}

}  // namespace pvbench
