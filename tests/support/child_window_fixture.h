#pragma once

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/connection_state.h"
#include "core/layout_ini.h"
#include "core/second_tick.h"
#include "core/sound_player.h"
#include "widgets/child_window.h"
#include "manual_clock.h"
#include "recording_actions.h"
#include "recording_shell.h"
#include "scripted_dialogs.h"
#include "settings_home.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>


// What every child window test starts from: a fresh home with its settings store and
// layout file, the configuration, and the context built from the settable clock, scripted
// dialogs, a recording shell, the recorded main-window actions, the sound player and the
// shared tick; an MDI area hosts the window as the main window does.
struct ChildWindowFixture : SettingsHome {
    LayoutIni layout{home.folders().layoutIniPath()};
    Configuration config;
    ManualClock clock;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    SoundPlayer sounds;
    RecordingActions actions;
    SecondTick tick;
    ConnectionState connection;
    AppContext context{*settings, layout,         config,  clock, dialogs,   shell,
                       sounds,    home.folders(), actions, tick,  connection};
    QMdiArea area;

    ChildWindowFixture() { area.resize(900, 600); }

    // Puts the window into the MDI area, shown at a usable size, and makes it active.
    QMdiSubWindow* host(ChildWindow* window) {
        QMdiSubWindow* frame = area.addSubWindow(window);
        area.show();
        frame->resize(800, 400);
        frame->show();
        activate(window);
        return frame;
    }
    // Activates the area and focuses the widget: keys reach a window's commands only while it
    // is active, and a closed modal dialog does not hand the activation back offscreen.
    void activate(QWidget* focus) {
        area.activateWindow();
        if (!QTest::qWaitForWindowActive(&area))
            qWarning("the MDI area did not become active");
        focus->setFocus();
    }
};
