// A stand-in for the program's start in the single-instance tests:
//   instance_helper <server folder> <probe time-out ms> [arguments to hand over...]
// Prints "notified" and ends with 0 when a running copy took over; otherwise prints
// "running", then "show" and "handover <arguments joined by |>" for each message.
//
// With INSTANCE_HELPER_RENDEZVOUS (a folder) and INSTANCE_HELPER_COPIES (n) set, n copies
// meet there so that they decide at the same moment: each marks its arrival before it probes,
// and a copy whose probe found nobody waits, before it listens, until all n have arrived and,
// for a moment longer, until all n have probed. Only the lock that makes probe and listen one
// step keeps the others from probing in that moment.
#include "core/single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstdio>

namespace {
void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class Rendezvous {
public:
    Rendezvous()
        : m_dir(qEnvironmentVariable("INSTANCE_HELPER_RENDEZVOUS"))
        , m_copies(qEnvironmentVariableIntValue("INSTANCE_HELPER_COPIES")) {}

    bool isSet() const { return !m_dir.isEmpty() && m_copies > 0; }

    void mark(const char* what) const {
        QFile file(m_dir + QLatin1Char('/') + QLatin1String(what) +
                   QString::number(QCoreApplication::applicationPid()));
        if (!file.open(QIODevice::WriteOnly))
            std::fprintf(stderr, "cannot mark %s\n", qPrintable(file.fileName()));
    }

    void waitForAll(const char* what, int timeoutMs) const {
        const QDeadlineTimer deadline(timeoutMs);
        const QStringList pattern{QLatin1String(what) + QLatin1Char('*')};
        while (QDir(m_dir).entryList(pattern, QDir::Files).size() < m_copies && !deadline.hasExpired())
            QThread::msleep(2);
    }

private:
    QString m_dir;
    int m_copies;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 3;
    SingleInstance instance(args[1]);
    instance.setProbeTimeout(args[2].toInt());
    const Rendezvous rendezvous;
    if (rendezvous.isSet()) {
        rendezvous.mark("arrived-");
        instance.setBeforeListenHook([&rendezvous] {
            rendezvous.mark("probed-");
            rendezvous.waitForAll("arrived-", 20000);
            rendezvous.waitForAll("probed-", 1000);
        });
    }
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
