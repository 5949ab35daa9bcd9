#pragma once

#include "error_handler.h"
#include "core/app_folders.h"
#include "core/configuration.h"
#include "core/connection_state.h"
#include "core/layout_ini.h"
#include "core/second_tick.h"
#include "core/settings_store.h"
#include "core/sound_player.h"

class Clock;
class Dialogs;
class Shell;

// The shared services of one running program, owned for its whole life. The main window
// hands them to every window through its AppContext. The dialogs, the shell and the clock
// come from outside so that tests can hand in their own; terminate ends the program at once
// (the error handler's Yes).
class AppServices {
public:
    AppServices(const AppFolders& folders, Dialogs& dialogs, Shell& shell, const Clock& clock,
                std::function<void()> terminate);
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // The maker's support e-mail address and web host, from the store or their defaults.
    QString supportAddress() const;
    QString webHost() const;

    AppFolders folders;
    SettingsStore store;
    LayoutIni layout;
    Configuration config;
    SoundPlayer sounds;
    SecondTick tick;
    ConnectionState connection;
    Dialogs& dialogs;
    Shell& shell;
    const Clock& clock;
    ErrorHandler errors;
};
