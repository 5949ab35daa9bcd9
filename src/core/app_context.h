#pragma once

#include <QString>
#include <functional>

class AppFolders;
class Clock;
class Configuration;
class ConnectionState;
class Dialogs;
class LayoutIni;
class SecondTick;
class SettingsStore;
class Shell;
class SoundPlayer;

// What the main window runs for a child window: another window's command by its action
// name ("QuickDialEvent"), the application error handler for a failure a window caught,
// and the help window at a topic number (a window's "&Help" button).
class MainWindowActions {
public:
    virtual ~MainWindowActions() = default;
    virtual void runAction(const QString& actionName) = 0;
    virtual void reportError(const QString& message) = 0;
    // Appends a failure the window handled itself (a sound that could not be played) to the
    // error log, without a question.
    virtual void logError(const QString& message) = 0;
    // Runs a modal dialog of a child window (a wizard, a pop-up, a question) with the tray
    // icon off, so the program cannot be hidden or exited from under the dialog.
    virtual void runModal(const std::function<void()>& dialog) { dialog(); }
    virtual void showHelp(int topic) = 0;
};

// The shared services the main window hands to every window it creates. The main window
// owns them; windows only borrow.
struct AppContext {
    SettingsStore& store;
    LayoutIni& layout;
    Configuration& config;
    const Clock& clock;
    Dialogs& dialogs;
    Shell& shell;
    SoundPlayer& sounds;
    const AppFolders& folders;
    MainWindowActions& actions;
    // The shared one-second tick for every once-a-second check.
    SecondTick& tick;
    // On-line or not, as the connection detector last saw it (the Launcher and the mail check).
    ConnectionState& connection;
};
