// A stand-in for the program's start in the single-instance tests:
//   instance_helper <server folder> <probe time-out ms> [arguments to hand over...]
// Prints "notified" and ends with 0 when a running copy took over; otherwise prints
// "running", then "show" and "handover <arguments joined by |>" for each message.
#include "core/single_instance.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 3;
    SingleInstance instance(args[1]);
    instance.setProbeTimeout(args[2].toInt());
    if (instance.notifyRunningCopy(args.mid(3))) {
        say(QStringLiteral("notified"));
        return 0;
    }
    if (!instance.becomeRunningCopy()) {
        say(QStringLiteral("error ") + instance.errorString());
        return 2;
    }
    QObject::connect(&instance, &SingleInstance::showRequested, [] { say(QStringLiteral("show")); });
    QObject::connect(&instance, &SingleInstance::handOverReceived, [](const QStringList& handed) {
        say(QStringLiteral("handover ") + handed.join(QLatin1Char('|')));
    });
    say(QStringLiteral("running"));
    return app.exec();
}
