/*
 * Starts a child process that receives SIGTERM when its parent, the test process, dies.
 */
#include "server_process.h"

#include <csignal>
#include <sys/prctl.h>

void startServerProcess(QProcess& process, const QString& program, const QStringList& arguments) {
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start(program, arguments);
}
