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
#include "diary/diary_working_copy.h"
#include "diary/frm_diary.h"
#include "diary_entries.h"
#include "manual_clock.h"
#include "scripted_dialogs.h"
#include "temp_home.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <functional>

// The main window's side as the diary sees it, recorded for the test.
struct RecordingActions : MainWindowActions {
    QStringList reported;
    QList<int> helpTopics;
    int modalsRun = 0;
    void runAction(const QString&) override {}
    void reportError(const QString& message) override { reported.append(message); }
    void logError(const QString& message) override { reported.append(message); }
    void showHelp(int topic) override { helpTopics.append(topic); }
    void runModal(const std::function<void()>& dialog) override {
        ++modalsRun;
        dialog();
    }
};

// Everything a diary needs, real except the clock, the dialogs and the main window: a fresh
// home with its settings store, layout file and data folder. The clock reads 12.02.2026 14:07:45.
struct DiaryApp {
    TempHome home;
    SettingsStore settings{home.settingsPath()};
    LayoutIni layout{home.folders().layoutIniPath()};
    Configuration config;
    ManualClock clock;
    ScriptedDialogs dialogs;
    DesktopShell shell;
    SoundPlayer sounds;
    RecordingActions actions;
    SecondTick tick;
    ConnectionState connection;
    AppContext context{settings, layout,         config,  clock, dialogs,
                       shell,    sounds,         home.folders(), actions, tick, connection};
    QMdiArea area;

    DiaryApp() {
        settings.write(Settings::FloatRight, QStringLiteral("0"));
        settings.write(Settings::DiaryTermination, false);
        area.resize(900, 700);
        area.show();
        // The commands' keys reach the diary only while its window is active.
        area.activateWindow();
        if (!QTest::qWaitForWindowActive(&area))
            qWarning("the MDI area did not become active");
    }

    DiaryWorkingCopy copy() const { return DiaryWorkingCopy::forUser(home.folders()); }

    // An archive holding these entries, as an earlier closing of the diary left it.
    void writeArchive(const QList<DiaryEntry>& entries) {
        DiaryWorkingCopy working = copy();
        working.unpack();
        appendEntries(working.workingFolder(), entries);
        working.pack();
    }

    QList<DiaryEntry> archivedEntries() {
        DiaryWorkingCopy working = copy();
        working.unpack();
        QList<DiaryEntry> entries = readEntries(working.workingFolder());
        working.pack();
        return entries;
    }

    // A diary window in the MDI area, opened as the main window's command opens it.
    TFrmDiary* open() {
        auto* diary = new TFrmDiary(context);
        QMdiSubWindow* frame = area.addSubWindow(diary);
        frame->resize(600, 500);
        frame->show();
        diary->load();
        return diary;
    }

    // Closes the window and waits until its entries are packed and it is gone.
    static bool closeAndWait(TFrmDiary* diary) {
        QPointer<TFrmDiary> watched(diary);
        diary->subWindow()->close();
        return QTest::qWaitFor([&] { return watched.isNull(); }, 10000);
    }
};
