#pragma once

#include <QProcess>

// Starts a server a test runs, tied to the test: should the test die without stopping it
// (a crash, a time-out kill), the server gets SIGTERM rather than living on.
void startServerProcess(QProcess& process, const QString& program, const QStringList& arguments);
