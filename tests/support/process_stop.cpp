/*
 * Stops a child process with a signal first and a kill after that, waiting at most five more
 * seconds.
 */
#include "process_stop.h"

#include <QProcess>

void stopProcess(QProcess& process, int graceMs) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
