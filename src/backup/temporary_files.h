#pragma once

#include <QByteArray>

// Temporary files that carry a name while they are written (ZLB followed by six letters or
// digits, beside their target) are listed here, so a SIGINT, SIGTERM or SIGHUP removes them
// before the process ends, and one left by a kill -9 is known for what it is at the next run.
namespace TemporaryFiles {

// Names a temporary file; returns the slot to pass to forget, or -1 when every slot is taken
// (the file is then only cleaned at the next run).
int remember(const QByteArray& path);
void forget(int slot);

// Installs handlers for SIGINT, SIGTERM and SIGHUP that remove the remembered files and then
// end the process by the same signal. For programs that have no handlers of their own.
void removeOnSignals();

// Whether a file name has the temporary files' pattern.
bool isTemporaryName(const char* name);
// Removes the temporary files in folder that no running process holds (each holds a lock on
// its own while it exists).
void removeStale(const QByteArray& folder);

} // namespace TemporaryFiles
