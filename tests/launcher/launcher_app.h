/*
 * Test fixture for Launcher window tests. It builds an AppContext from a real settings store and
 * layout file in a fresh temporary home, with a manual clock, scripted dialogs, and recorders for
 * the desktop shell and the main window. LauncherApp members are initialized in declaration order,
 * and the context is built last from references to all of them. Because of this, the member order
 * must keep each member after everything it uses. writeEvents and storedEvents write and read the
 * numbered event records directly, so tests can seed the store and inspect what a window left in
 * it.
 */
#pragma once

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/connection_state.h"
#include "core/layout_ini.h"
#include "core/second_tick.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/shell.h"
#include "core/sound_player.h"
#include "launcher/launcher_event.h"
#include "launcher/launcher_store.h"
#include "manual_clock.h"
#include "modal_driver.h"
#include "scripted_dialogs.h"
#include "temp_home.h"

#include <QFile>
#include <QUrl>
#include <functional>
#include <memory>

// The main window's side as a child window sees it, recorded for the test.
struct LauncherActions : MainWindowActions {
    // Messages passed to logError, in call order.
    QStringList logged;
    // Messages passed to reportError, in call order.
    QStringList reported;
    // Topics passed to showHelp, in call order.
    QList<int> helpTopics;
    // How many dialogs went through runModal.
    int modalsRun = 0;
    void runAction(const QString&) override {}
    void reportError(const QString& message) override { reported.append(message); }
    void logError(const QString& message) override { logged.append(message); }
    void showHelp(int topic) override { helpTopics.append(topic); }
    // Runs the dialog at once, synchronously, so a scripted answer takes effect before the caller
    // continues.
    void runModal(const std::function<void()>& dialog) override {
        ++modalsRun;
        dialog();
    }
};

// The desktop, recording what it was asked to start or open (and which sound had started).
struct LaunchRecorder final : Shell {
    // Holds only a reference, so the player must outlive the recorder; in LauncherApp, sounds is
    // declared before shell.
    explicit LaunchRecorder(SoundPlayer& player)
        : sounds(player) {}
    SoundPlayer& sounds;
    QStringList started;
    QStringList soundsAtStart;
    bool openFile(const QString& path, const QString&) override { return record(path); }
    bool openUrl(const QUrl& url) override { return record(url.toString()); }
    bool startProgram(const QString& program, const QStringList&, const QString&) override {
        return record(program);
    }
    // Always reports success. soundsAtStart grows in step with started, so index i holds the sound
    // file playing when the i-th launch happened, and tests can check whether the launcher sound
    // had started first.
    bool record(const QString& what) {
        started.append(what);
        soundsAtStart.append(sounds.currentFile());
        return true;
    }
};

// Everything a Launcher window needs, real except the clock, the dialogs, the desktop and the
// main window: a fresh home with the settings store and the layout file.
struct LauncherApp {
    TempHome home;
    // Built from home.settingsPath(), so home must be declared before it.
    std::unique_ptr<SettingsStore> settings = std::make_unique<SettingsStore>(home.settingsPath());
    LayoutIni layout{home.folders().layoutIniPath()};
    Configuration config;
    ManualClock clock;
    ScriptedDialogs dialogs;
    SoundPlayer sounds;
    LaunchRecorder shell{sounds};
    LauncherActions actions;
    SecondTick tick;
    ConnectionState connection;
    // Declared last because it binds references to every member above it.
    AppContext context{*settings, layout,         config,  clock, dialogs,   shell,
                       sounds,    home.folders(), actions, tick,  connection};

    // Starts each test with no events, the launcher sound off and deletion confirmation on. It
    // then writes a shell script containing only a shebang line and marks it owner-executable. If
    // the open fails, nothing is written, but the permissions are still set.
    LauncherApp() {
        settings->write(Settings::LauncherEventCount, 0);
        config.playSoundOnLauncherEvents = false;
        config.launcherSound = QStringLiteral(QUILLORY_SOURCE_DIR "/resources/sounds/Launcher.wav");
        config.confirmLauncherEventDeletion = true;
        QFile tool(program());
        if (tool.open(QIODevice::WriteOnly))
            tool.write("#!/bin/sh\n");
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // An executable the events launch (the recorder only notes it).
    QString program() const { return home.root() + QStringLiteral("/tool.sh"); }

    // Records are numbered from 1 and written inside one transaction. The count is written last
    // and always equals events.size(), so an empty list stores a count of 0.
    void writeEvents(const QList<LauncherEvent>& events) {
        settings->transaction([&] {
            int number = 0;
            for (const LauncherEvent& event : events) {
                ++number;
                settings->write(Settings::LauncherName.at(number), event.name);
                settings->write(Settings::LauncherDate.at(number), event.date);
                settings->write(Settings::LauncherTime.at(number), event.time);
                settings->write(Settings::LauncherPeriod.at(number), event.period);
                settings->write(Settings::LauncherProgram.at(number), event.program);
            }
            settings->write(Settings::LauncherEventCount, number);
        });
    }

    // Reads records 1 to count through LauncherStore's own reader. If a name record exists at
    // count + 1, a marked extra row is appended, so any comparison against the expected list
    // fails.
    QList<LauncherEvent> storedEvents() const {
        QList<LauncherEvent> events;
        const int count = settings->read(Settings::LauncherEventCount);
        for (int n = 1; n <= count; ++n)
            events.append(LauncherStore::readEvent(*settings, n));
        // Nothing is left behind the last record.
        if (settings->exists(Settings::LauncherName.at(count + 1)))
            events.append({QStringLiteral("<stray record>"), {}, {}, {}, {}});
        return events;
    }
};

// The parameter order (period before date) differs from LauncherEvent's field order, which is
// name, date, time, period, program.
inline LauncherEvent launcherEvent(const QString& name, const QString& period, const QDate& date,
                                   const QString& time, const QString& program) {
    return {name, date, time, period, program};
}
