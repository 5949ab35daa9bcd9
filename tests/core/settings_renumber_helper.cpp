// Renumbers a settings family in a loop until it is killed: the crash test's victim.
// Arguments: the settings database, the number of records. Prints "ready" once the family
// exists, then "round N" after each round is committed.
#include "core/app_error.h"
#include "renumber_family.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the test
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const int records = args.at(2).toInt();
    try {
        SettingsStore store(args.at(1));
        if (!store.exists(Settings::ScheduleEventCount))
            RenumberFamily::create(store, records);
        // The store reads a family when it is first used: done before "ready", every run's
        // rounds cost the same as the first run's.
        store.read(Settings::ScheduleName.at(1));
        std::printf("ready\n");
        std::fflush(stdout);
        QElapsedTimer alive;
        alive.start();
        while (alive.elapsed() < 60000) {
            std::printf("round %d\n", RenumberFamily::step(store, records));
            std::fflush(stdout);
        }
    } catch (const AppError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
