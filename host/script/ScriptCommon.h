// What the script runner's parts share: a text as a print shows it, and letting what is due now
// happen.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <string>

// The text in double quotes, with \" \\ and \n as a script writes them.
inline std::string ScriptQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// Posted calls and timers of no delay run.
inline void ScriptSettle() {
  for (int i = 0; i < 8; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}
