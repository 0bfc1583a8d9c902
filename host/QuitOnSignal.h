// The host ends when the session asks it to, as cleanly as when its last window closes: a desktop
// session ends a program with SIGTERM, a terminal with SIGINT (Ctrl+C) or, when it closes, SIGHUP.
// A signal that was ignored when the host started (nohup) stays ignored. Each other one, once
// QuitOnSignal has been called, no longer kills the process: its handler only notes the signal
// and writes a byte to a pipe (nothing but async-signal-safe calls), and the event loop, woken by
// that pipe, ends every loop running (the host's own, a script's wait) with status 0. The host
// then goes on to what follows its loop: the network stopped, the plug-in detached, released and
// unloaded, the store closed. Where no loop runs (a --once run) the run simply goes on to its end.
#pragma once

// Listens for SIGTERM, SIGINT and SIGHUP from now to the process's end. Call once, after the application
// object is made.
void QuitOnSignal();

// The signal that asked the host to end, or 0 while none has.
int QuitSignalReceived();

// "SIGTERM", "SIGINT", "SIGHUP", or "signal N".
const char* QuitSignalName(int nSignal);
