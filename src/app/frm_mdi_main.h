#pragma once

#include "core/app_context.h"
#include "core/tick_divider.h"
#include "mail/mailbox_check.h"
#include "main_actions.h"
#include "reporting_shell.h"
#include "widgets/child_window_host.h"
#include "widgets/child_window_registry.h"

#include <QLoggingCategory>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <future>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcWindow)

class AppServices;
class HelpViewer;
class HintFilter;
class MainStatusBar;
class PlacementStorage;
class QMdiArea;
class QMenu;
class QToolBar;
class SyncService;
class StartupDialogs;
class TVqInternetDetect;
class TrayIcon;

// The main window: the MDI frame hosting every child window, the menus, toolbars, status
// bar and tray icon, the program's timers, and the meaning of closing (the close box hides in
// the tray; only Exit ends the program).
class TFrmMDIMain : public QMainWindow, public MainWindowActions, private MailCheckHost {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 1;

    // Runs the creation steps up to the start-up choice; start() makes that choice.
    // startup may be null (no password prompt, no tips in this build).
    TFrmMDIMain(AppServices& services, const ChildWindowRegistry& registry, StartupDialogs* startup,
                QWidget* parent = nullptr);
    ~TFrmMDIMain() override;

    // The start-up choice: password, else tips, else minimize to the tray, else shown. Only
    // once the password was accepted (or none is asked) are the child windows of the last
    // exit re-created and the timers that open windows started, so nothing of the user's
    // data is shown and no event fires before.
    void start();
    // The start-up choice has passed: the user's windows may open.
    bool hasStarted() const { return m_started; }

    // MainWindowActions
    void runAction(const QString& actionName) override;
    void reportError(const QString& message) override;
    void logError(const QString& message) override;
    void showHelp(int topic) override;

    AppContext& context() { return m_context; }
    ChildWindowHost& children() { return m_children; }
    QAction* action(const QString& name) const { return m_actions.get(name); }
    TrayIcon& trayIcon() const { return *m_tray; }
    MainStatusBar& statusPanels() const { return *m_status; }
    TVqInternetDetect& internetDetect() const { return *m_internetDetect; }
    MailboxCheck& mailboxCheck() const { return *m_mailCheck; }
    // nullptr until the user's session has started.
    SyncService* syncService() const { return m_sync; }
    QMdiArea* mdiArea() const { return m_mdiArea; }
    HelpViewer* helpViewer() const { return m_help; }
    // The shell of the web and mail commands: a failure to open shows in the status bar and
    // goes to the error log.
    Shell& webShell() { return m_webShell; }
    QToolBar* toolbar(const QString& name) const;

    // Program state of the close sequence.
    bool isShown() const { return m_shown; }
    bool isTerminating() const { return m_terminating; }
    bool confirmTerminate() const { return m_confirmTerminate; }

    // Show and hide.
    void minimizeToTray();
    void restoreFromTray();
    void showHide();

    // The exit: tray icon off, terminating, close; the close sequence does the rest.
    void ExitEventExecute();
    // Ends the program without the exit dialog (a failed start-up password, the session ending).
    // A modal dialog or menu that is open is closed first as if cancelled, and the windows
    // close once its caller has returned, so each step ends the way it ends on Cancel.
    void terminate();

    // Timer handlers.
    void ClockTimerTimer();
    void StatusResetTimerTimer();
    void BirthdayTimerTimer();

    // The connection detector's events: the status panel reads "Status: Online" / "Offline".
    void InternetDetectConnect();
    void InternetDetectDisconnect();

    // Process messages from a second start.
    void showRequested();

    // Opens one of the text files of the Help menu (a name in ExeDir).
    void openTextFile(const QString& dir, const QString& fileName);

    // Runs a modal dialog with the tray icon off, so the program cannot be hidden or exited
    // from under it.
    void runModal(const std::function<void()>& dialog);

signals:
    // The main window closed while terminating: the process ends.
    void ended();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Construction, in main_window_ui.cpp.
    void buildMenus();
    void buildToolbars();
    void buildTrayMenu();
    void buildTextFileItems();
    QMenu* buildHelpMenu(QWidget* parent, const QString& objectName);
    void connectActions();

    // Commands, in main_commands.cpp.
    void openChildFromAction(const QString& actionName);
    void openWebPage(const QString& path);
    void requestSystemShutDown();
    void toggleBar(QAction* toggle, QWidget* bar);
    void updateWindowMenu();

    // Placement, in main_window_placement.cpp.
    PlacementStorage& placement();
    void restorePlacement();
    void reopenRecordedChildren();
    void savePlacement();
    void saveToolbarPositions();
    void restoreToolbarPositions();

    // Waits for the data folder the first time, and passes on its failure.
    void ensureDataFolder();
    // After the start-up password: the child windows of the last exit, the birthday check.
    void startUserSession();
    // The sync with the user's server, in sync_commands.cpp: started with the user's session.
    void startSync();
    void openSyncAccount();
    void refreshContactViews();
    // The status reset every 13 s and the birthday trigger every 10 s of the user's session.
    void slowerTicks();
    // True while a modal dialog or menu runs its own event loop above the start's.
    bool insideModalLoop() const;
    void markShown();
    // MailCheckHost
    void showMailStatus(const QString& text) override;
    void setTrayIconShown(bool shown) override;
    QWidget* dialogParent() override { return this; }
    // What opening a damaged settings file recovered and lost, told once.
    void showSettingsReport();
    // A failure the program gets past: logged and shown, and the program goes on.
    void reportFailure(const QString& message);
    // The first run's steps: the autostart entry, then "First Run" false.
    void finishFirstRun();
    void tipsTimerTimer();
    void minimizeTimerTimer();
    int runExitDialog();

    AppServices& m_services;
    const ChildWindowRegistry& m_registry;
    StartupDialogs* m_startup;
    AppContext m_context;
    MainActions m_actions;
    QMdiArea* m_mdiArea = nullptr;
    ChildWindowHost m_children;
    MainStatusBar* m_status = nullptr;
    ReportingShell m_webShell;
    TrayIcon* m_tray = nullptr;
    TVqInternetDetect* m_internetDetect = nullptr;
    MailboxCheck* m_mailCheck = nullptr;
    SyncService* m_sync = nullptr;
    QMenu* m_trayMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QList<QMenu*> m_helpMenus;
    QList<QAction*> m_textFileSeparators;
    QList<QToolBar*> m_toolbars;
    HelpViewer* m_help = nullptr;
    HintFilter* m_hints = nullptr;
    PlacementStorage* m_placement = nullptr;

    bool m_terminating = false;
    bool m_confirmTerminate = true;
    bool m_shown = false;
    bool m_started = false;
    TickDivider m_statusResetTicks{13};
    TickDivider m_birthdayTicks{10};
    bool m_endRequested = false;
    bool m_ended = false;
    // A layout file that cannot be saved is reported once, not at every close.
    bool m_layoutFailureReported = false;
    // The event loop level start() ran at; deeper levels are modal dialogs and menus.
    int m_startLoopLevel = -1;
    // The record tables' folder, made on a thread of its own at start.
    std::future<void> m_dataFolder;
};
