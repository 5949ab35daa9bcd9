// Adds to a home the Schedule bench seeded (bench_seed_schedule_home) 1,000 launcher events,
// none due (later one-shot and repeating events, start-up events, connect events), and the
// Launcher window recorded as open and minimized beside the Schedule window.
//   bench_seed_launcher_home <exe dir>
// with XDG_CONFIG_HOME set as the program will see it.
#include "core/app_folders.h"
#include "core/layout_ini.h"
#include "core/settings_names.h"
#include "core/settings_store.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString exeDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    SettingsStore store(AppFolders::settingsDatabasePath());
    const QDate tomorrow = QDate::currentDate().addDays(1);
    const QStringList periods{QStringLiteral("Just Once"), QStringLiteral("Daily"), QStringLiteral("Weekly"),
                              QStringLiteral("Monthly"), QStringLiteral("When Quillory Starts"),
                              QStringLiteral("When Connect to Internet")};
    store.transaction([&] {
        store.write(Settings::PlaySoundOnLauncherEvents, false);
        for (int n = 1; n <= 1000; ++n) {
            // Start-up events would launch at every start: the bench's has none of them.
            const int index = n % periods.size() == 4 ? 1 : n % periods.size();
            const bool timed = index < 4;
            store.write(Settings::LauncherName.at(n), QStringLiteral("Event number %1").arg(n));
            store.write(Settings::LauncherDate.at(n), tomorrow.addDays(n % 300));
            store.write(Settings::LauncherTime.at(n),
                        timed ? QStringLiteral("%1:30").arg(n % 24, 2, 10, QLatin1Char('0')) : QStringLiteral("31:31"));
            store.write(Settings::LauncherPeriod.at(n), periods.at(index));
            store.write(Settings::LauncherProgram.at(n), QStringLiteral("/nonexistent/program%1").arg(n));
        }
        store.write(Settings::LauncherEventCount, 1000);
    });
    LayoutIni layout(AppFolders(exeDir).layoutIniPath());
    const QString children = QStringLiteral("MDI Children");
    const int count = layout.intValue(children, QStringLiteral("Count"), 0);
    layout.setValue(children, QStringLiteral("Item%1").arg(count), QStringLiteral("TFrmLauncher"));
    layout.setIntValue(children, QStringLiteral("Count"), count + 1);
    layout.setIntValue(QStringLiteral("TFrmLauncher"), QStringLiteral("WindowState"), 1);
    layout.save();
    return 0;
}
