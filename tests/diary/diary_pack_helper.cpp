// Packs a diary working copy and kills itself with SIGKILL when packing reaches the step
// given: the crash test's victim. Arguments: archive, working folder, step number (-1 for
// none). Exits 0 when packing finished, 1 with the message on stderr when it failed.
#include "core/app_error.h"
#include "diary/diary_working_copy.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the test
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const int killAt = args.at(3).toInt();
    DiaryWorkingCopy copy(args.at(1), args.at(2));
    copy.setStepHook([killAt](DiaryWorkingCopy::Step step) {
        if (int(step) == killAt)
            std::raise(SIGKILL);
    });
    try {
        copy.pack();
    } catch (const AppError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
