// The host's log: one line per message on standard error, each prefixed "tewhost: ". It is for
// what the user should read when something of the host does not work (a data store that cannot
// be opened, for one); the host's report of its steps goes to standard output.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Writes one line. Line breaks inside the message become spaces, so a message stays one line.
void HostLog(std::string_view message);

// While a hook is set, each line (prefix included, no line break) goes to it instead of standard
// error. An empty hook restores standard error. For tests.
using HostLogHook = std::function<void(const std::string& line)>;
void SetHostLogHook(HostLogHook hook);
