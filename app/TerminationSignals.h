#pragma once

class Form1;

// SIGTERM, SIGHUP and SIGINT (a logout, kill, Ctrl-C in the starting terminal) close the
// window as its close box does, from the event loop, so the port is closed and its lock file
// removed. The exit status is 0, or 130 for SIGINT. While Send writes its frames the close
// waits until RESET has gone out; a second signal then ends the program at once and tells on
// standard error which settings went out and that no RESET did.
void WatchTerminationSignals(Form1 &form);

// Readable while a signal waits to be handled; -1 before watching. Sleeps on the event thread
// wake on it and call HandlePendingSignals.
int PendingSignalDescriptor();
void HandlePendingSignals();
