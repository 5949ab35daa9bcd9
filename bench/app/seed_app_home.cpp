// Prepares the settings store of a fresh start for the whole-process figures: the first run's
// tip of the day is a modal dialog that nothing can close from outside, so it is switched off,
// and "Start Minimized" is set as asked. Nothing else is written: the data folder, the layout
// file and every other default are still made by the program's own start.
//   bench_seed_app_home <start minimized: 0|1>
// with XDG_CONFIG_HOME set as the program will see it.
#include "core/app_folders.h"
#include "core/settings_names.h"
#include "core/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString settingsPath = AppFolders::settingsDatabasePath();
    QDir().mkpath(QFileInfo(settingsPath).path());
    SettingsStore store(settingsPath);
    store.transaction([&] {
        store.write(Settings::ShowTipsAtStartup, false);
        store.write(Settings::StartMinimized, argv[1][0] == '1');
    });
    return 0;
}
