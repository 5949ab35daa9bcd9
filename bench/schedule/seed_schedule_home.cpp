// Prepares a home for the whole-program figures: 1,000 schedule events or as many as asked
// (none due today), the Schedule window recorded as open and minimized when there are any, and
// a start that skips the first-run tips.
//   bench_seed_schedule_home <exe dir> <start minimized: 0|1> [events]
// with XDG_CONFIG_HOME set as the program will see it.
#include "core/app_folders.h"
#include "core/layout_ini.h"
#include "core/settings_names.h"
#include "core/settings_store.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    const int events = argc == 4 ? QByteArray(argv[3]).toInt() : 1000;
    const QString exeDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const QString settingsPath = AppFolders::settingsDatabasePath();
    QDir().mkpath(QFileInfo(settingsPath).path());
    SettingsStore store(settingsPath);
    const QDate tomorrow = QDate::currentDate().addDays(1);
    store.transaction([&] {
        store.write(Settings::FirstRun, false);
        store.write(Settings::ShowTipsAtStartup, false);
        store.write(Settings::StartMinimized, argv[2][0] == '1');
        for (int n = 1; n <= events; ++n) {
            store.write(Settings::ScheduleName.at(n), QStringLiteral("Event number %1").arg(n));
            store.write(Settings::ScheduleKind.at(n), QStringLiteral("Reminder"));
            store.write(Settings::ScheduleDate.at(n), tomorrow.addDays(n % 300));
            store.write(Settings::ScheduleTime.at(n),
                        QStringLiteral("%1:30").arg(n % 24, 2, 10, QLatin1Char('0')));
            store.write(Settings::ScheduleSound.at(n), QStringLiteral("No"));
        }
        store.write(Settings::ScheduleEventCount, events);
    });
    if (events == 0)
        return 0;
    LayoutIni layout(AppFolders(exeDir).layoutIniPath());
    layout.setIntValue(QStringLiteral("MDI Children"), QStringLiteral("Count"), 1);
    layout.setValue(QStringLiteral("MDI Children"), QStringLiteral("Item0"), QStringLiteral("TFrmSchedule"));
    layout.setIntValue(QStringLiteral("TFrmSchedule"), QStringLiteral("WindowState"), 1);
    layout.save();
    return 0;
}
