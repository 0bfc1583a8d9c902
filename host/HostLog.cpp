/*
 * Builds the whole line first, then hands it either to the hook or to standard error, never to
 * both.
 */
#include "host/HostLog.h"

#include <cstdio>
#include <utility>

namespace {

HostLogHook& Hook() {
  // Created on first use, so logging works during static initialisation too.
  static HostLogHook hook;
  return hook;
}

}  // namespace

void HostLog(std::string_view message) {
  std::string line = "tewhost: ";
  line.reserve(line.size() + message.size());
  for (char c : message) line += (c == '\n' || c == '\r') ? ' ' : c;
  if (Hook()) {
    Hook()(line);
    return;
  }
  std::fflush(stdout);  // the log reads in order with the step report
  std::fprintf(stderr, "%s\n", line.c_str());
}

void SetHostLogHook(HostLogHook hook) {
  Hook() = std::move(hook);
}
