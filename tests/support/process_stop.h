#pragma once

class QProcess;

// Ends a helper process a test started (a server, a tray): asks it to end (SIGTERM), waits up
// to `graceMs` for it to go, and kills it if it has not. Nothing happens if it is not running.
void stopProcess(QProcess& process, int graceMs);
