#include "frm_mdi_main.h"

#include "app_services.h"
#include "contacts/contact_tables.h"
#include "core/app_error.h"
#include "core/autostart.h"
#include "core/clock.h"
#include "core/date_text.h"
#include "core/dialogs.h"
#include "core/guarded_slot.h"
#include "core/settings_names.h"
#include "frm_close_screen.h"
#include "hint_filter.h"
#include "mail/internet_detect.h"
#include "main_status_bar.h"
#include "program_icon.h"
#include "startup_dialogs.h"
#include "tray_icon.h"
#include "widgets/help_viewer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QScopeGuard>
#include <QStatusTipEvent>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

// "shown" and "in tray" as the program changes between them, the start of the user's session
// and modal dialogs opening and closing (QT_LOGGING_RULES=quillory.window.info=true).
Q_LOGGING_CATEGORY(lcWindow, "quillory.window", QtWarningMsg)

namespace {
const QString readyText = u"Ready."_s;
const QString birthdayWindowClass = u"TFrmBirthDayReminder"_s;
constexpr int TerminateRetryMs = 10;

QString clockText(const QDateTime& now) {
    return u"Date : "_s + DateText::date(now.date()) + u"  Time : "_s + DateText::time(now.time());
}

// Cancels the open menu and the modal dialogs from the top down, each the way its Cancel
// button would (a dialog's own closing steps still run).
void cancelOpenDialogs() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (popup == QApplication::activePopupWidget())
            break;
    }
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        // One that would not close is hidden: its event loop returns all the same.
        if (modal == QApplication::activeModalWidget())
            modal->hide();
        if (modal == QApplication::activeModalWidget())
            break;
    }
}
} // namespace

TFrmMDIMain::TFrmMDIMain(AppServices& services, const ChildWindowRegistry& registry, StartupDialogs* startup,
                         QWidget* parent)
    : QMainWindow(parent)
    , m_services(services)
    , m_registry(registry)
    , m_startup(startup)
    , m_context{services.store,     services.layout, services.config,  services.clock, services.dialogs,
                services.shell,     services.sounds, services.folders, *this,          services.tick,
                services.connection}
    , m_actions(this)
    , m_mdiArea(new QMdiArea(this))
    , m_children(*m_mdiArea, registry, m_context)
    , m_webShell(services.shell, [this](const QString& failure) {
        m_status->setPanelText(0, failure);
        m_services.errors.appendToLog(failure);
    }) {
    // The class name a second copy of the program looks for.
    setObjectName(u"TFrmMDIMain"_s);
    HelpViewer::setHelpTopic(this, HelpTopic);
    setWindowIcon(ProgramIcon::icon());

    // Dates and times are always "MM.DD.YYYY" and "HH:MM:SS" (DateText), whatever the locale.

    // Hints appear after 40 ms (HintStyle) and disappear after 2500 ms.
    m_hints = new HintFilter(this);
    qApp->installEventFilter(m_hints);

    m_mdiArea->setObjectName(u"ClientArea"_s);
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdiArea);

    m_status = new MainStatusBar(this);
    setStatusBar(m_status);

    buildMenus();
    buildToolbars();
    buildTrayMenu();
    m_tray = new TrayIcon(ProgramIcon::trayIcon(), m_trayMenu, this);
    connect(m_tray, &TrayIcon::clicked, this, &TFrmMDIMain::showHide);
    connectActions();

    // The record tables' folder, with empty tables where none exist yet. Each new file is
    // flushed to disk, which took a first start most of its time: a thread of its own makes
    // them while the window comes up, and a child window that may read them waits for it.
    m_dataFolder = std::async(std::launch::async, [this, folders = m_services.folders] {
        // Done or failed, the window takes the outcome (a failure goes to the error handler).
        const auto tellWindow = qScopeGuard([this] {
            QMetaObject::invokeMethod(this, &TFrmMDIMain::ensureDataFolder, Qt::QueuedConnection);
        });
        ContactTables::ensureDataFolder(folders);
    });

    // The detector looks on every tick of the shared second; before its first look it reads
    // off-line.
    m_internetDetect = new TVqInternetDetect(m_services.tick, this);
    connect(m_internetDetect, &TVqInternetDetect::OnConnect, this, &TFrmMDIMain::InternetDetectConnect);
    connect(m_internetDetect, &TVqInternetDetect::OnDisconnect, this, &TFrmMDIMain::InternetDetectDisconnect);
    if (m_internetDetect->isConnected())
        InternetDetectConnect();
    else
        InternetDetectDisconnect();

    m_services.config.load(m_services.store, m_services.folders);
    m_confirmTerminate = m_services.config.confirmTerminate;
    m_hints->setHintsShown(m_services.config.showHints);
    m_mailCheck = new MailboxCheck(m_context, *this, this);

    restoreToolbarPositions();
    SettingsStore& store = m_services.store;
    store.transaction([&store] {
        if (!store.exists(Settings::FloatLeftX))
            store.write(Settings::FloatLeftX, u"0"_s);
        if (!store.exists(Settings::FloatRight))
            store.write(Settings::FloatRight, u"0"_s);
    });

    buildTextFileItems();

    guardedConnect(&m_services.tick, &SecondTick::ticked, this, &TFrmMDIMain::ClockTimerTimer, *this);
    m_status->setPanelText(2, clockText(m_services.clock.now()));
    m_services.tick.start();

    guardedConnect(&m_services.tick, &SecondTick::ticked, this, &TFrmMDIMain::slowerTicks, *this);

    setWindowTitle(u"Quillory v1.0"_s);
    m_tray->setHint(u"Quillory"_s);
    m_tray->setActive(true);

    restorePlacement();
}

TFrmMDIMain::~TFrmMDIMain() = default;

void TFrmMDIMain::start() {
    if (m_endRequested)
        return;
    m_startLoopLevel = QThread::currentThread()->loopLevel();
    SettingsStore& store = m_services.store;
    if (store.read(Settings::FloatLeftX) == u"1"_s && m_startup) {
        bool accepted = false;
        runModal([this, &accepted] { accepted = m_startup->askStartupPassword(this); });
        // A refused password ends the program; nothing of it is shown before.
        if (!accepted) {
            QTimer::singleShot(1, this, &TFrmMDIMain::terminate);
            return;
        }
    }
    if (m_endRequested)
        return;
    // Told only now: the report may name events, and nothing of the user's data is shown
    // before the start-up password was accepted.
    runModal([this] { showSettingsReport(); });
    if (m_endRequested)
        return;
    if (store.read(Settings::ShowTipsAtStartup))
        QTimer::singleShot(1, this, &TFrmMDIMain::tipsTimerTimer);
    else if (store.read(Settings::StartMinimized))
        QTimer::singleShot(1, this, &TFrmMDIMain::minimizeTimerTimer);
    else
        markShown();
    startUserSession();
}

void TFrmMDIMain::startUserSession() {
    m_started = true;
    qCInfo(lcWindow, "user session started");
    reopenRecordedChildren();
    m_mailCheck->startSession();
    startSync();
}

void TFrmMDIMain::showSettingsReport() {
    const SettingsLoadReport& report = m_services.store.loadReport();
    if (report.isEmpty())
        return;
    reportFailure(report.message());
}

void TFrmMDIMain::reportFailure(const QString& message) {
    m_services.errors.appendToLog(message);
    m_services.dialogs.warn(this, u"Quillory"_s, message);
}

void TFrmMDIMain::tipsTimerTimer() {
    if (m_startup)
        runModal([this] { m_startup->showTips(this); });
    // The program ended while the tip was open: the first run is not over yet.
    if (m_endRequested)
        return;
    SettingsStore& store = m_services.store;
    if (store.read(Settings::FirstRun)) {
        markShown();
        finishFirstRun();
    } else if (store.read(Settings::StartMinimized)) {
        minimizeToTray();
    } else {
        markShown();
    }
}

void TFrmMDIMain::finishFirstRun() {
    // From now on the desktop starts the program at log-in, unless the user has an entry. A
    // step that fails is reported and leaves the first run to be finished at the next start.
    try {
        if (!Autostart::exists())
            Autostart::write(QCoreApplication::applicationFilePath(), AppFolders::homeOverride());
    } catch (const AppError& error) {
        reportFailure(u"Quillory cannot start itself at log-in: "_s + error.message());
        return;
    }
    m_services.store.write(Settings::FirstRun, false);
}

void TFrmMDIMain::minimizeTimerTimer() {
    minimizeToTray();
}

void TFrmMDIMain::markShown() {
    restoreFromTray();
}

void TFrmMDIMain::minimizeToTray() {
    m_shown = false;
    m_tray->setActive(true);
    if (TrayIcon::canHideInTray()) {
        hide();
    } else {
        // No notification area on this desktop: a hidden window could not be reached again.
        showMinimized();
    }
    qCInfo(lcWindow, "in tray");
}

void TFrmMDIMain::restoreFromTray() {
    m_shown = true;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    ClockTimerTimer();
    qCInfo(lcWindow, "shown");
}

void TFrmMDIMain::showHide() {
    if (m_shown)
        minimizeToTray();
    else
        restoreFromTray();
}

void TFrmMDIMain::showRequested() {
    // Before the start-up password was accepted only the prompt may come forward.
    if (!m_started) {
        if (QWidget* prompt = QApplication::activeModalWidget()) {
            prompt->raise();
            prompt->activateWindow();
        }
        return;
    }
    if (!m_shown && m_tray->isActive()) {
        restoreFromTray();
    } else {
        raise();
        activateWindow();
        qCInfo(lcWindow, "brought forward");
    }
}

void TFrmMDIMain::ExitEventExecute() {
    m_tray->setActive(false);
    m_terminating = true;
    close();
}

void TFrmMDIMain::terminate() {
    if (m_ended)
        return;
    m_endRequested = true;
    if (insideModalLoop()) {
        // Closing the windows now would delete them under the code that waits for the
        // dialog. The dialogs are cancelled, the child windows learn that their answers no
        // longer count, and the end comes back once the dialogs' callers have returned.
        m_children.prepareForExit();
        cancelOpenDialogs();
        QTimer::singleShot(TerminateRetryMs, this, &TFrmMDIMain::terminate);
        return;
    }
    m_terminating = true;
    m_confirmTerminate = false;
    close();
}

bool TFrmMDIMain::insideModalLoop() const {
    return m_startLoopLevel >= 0 && QThread::currentThread()->loopLevel() > m_startLoopLevel;
}

int TFrmMDIMain::runExitDialog() {
    TFrmCloseScreen dialog(m_services.store);
    dialog.exec();
    return dialog.answer();
}

void TFrmMDIMain::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!m_children.queryClose())
        return;
    m_services.store.write(Settings::MainformMaximized, isMaximized());
    saveToolbarPositions();
    try {
        savePlacement();
    } catch (const AppError& error) {
        // The window still hides or the program still ends as asked; only the layout is lost.
        // At a requested end (the session ending) nobody is there to close a dialog: the
        // failure is logged only.
        if (m_endRequested)
            m_services.errors.appendToLog(error.message());
        else if (!m_layoutFailureReported)
            reportFailure(error.message());
        m_layoutFailureReported = true;
    }

    if (!m_terminating) {
        minimizeToTray();
        return;
    }
    if (m_confirmTerminate) {
        const int answer = runExitDialog();
        if (answer != TFrmCloseScreen::ExitAnswer) {
            m_tray->setActive(true);
            m_terminating = false;
            if (answer == TFrmCloseScreen::MinimizeAnswer)
                minimizeToTray();
            return;
        }
    }
    m_children.closeAllForExit();
    m_tray->setActive(false);
    event->accept();
    m_ended = true;
    emit ended();
}

void TFrmMDIMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized() && TrayIcon::canHideInTray()) {
        // The window is minimized by the desktop: it goes to the tray instead. Hiding from
        // inside the state change confuses some window managers, so it waits a turn.
        QMetaObject::invokeMethod(this, &TFrmMDIMain::minimizeToTray, Qt::QueuedConnection);
    } else if (!isMinimized() && isVisible()) {
        m_shown = true;
    }
}

bool TFrmMDIMain::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (!tip.isEmpty())
            m_status->setPanelText(0, tip);
        return true;
    }
    return QMainWindow::event(event);
}

void TFrmMDIMain::ensureDataFolder() {
    if (m_dataFolder.valid())
        m_dataFolder.get();
}

void TFrmMDIMain::ClockTimerTimer() {
    // Nobody sees the clock while the program sits in the tray (or minimized without one).
    if (!isVisible() || isMinimized())
        return;
    m_status->setPanelText(2, clockText(m_services.clock.now()));
}

void TFrmMDIMain::StatusResetTimerTimer() {
    if (m_status->panelText(0) != readyText)
        m_status->setPanelText(0, readyText);
}

void TFrmMDIMain::slowerTicks() {
    if (m_statusResetTicks.next())
        StatusResetTimerTimer();
    // Before the start-up password it opens no window of the user's data.
    if (m_started && m_birthdayTicks.next())
        BirthdayTimerTimer();
}

void TFrmMDIMain::BirthdayTimerTimer() {
    if (!m_services.config.remindBirthdays)
        return;
    SettingsStore& store = m_services.store;
    const QDate today = m_services.clock.today();
    if (!store.exists(Settings::LastBirthdayCheck)) {
        store.write(Settings::LastBirthdayCheck, today.addDays(-1));
        return;
    }
    if (store.read(Settings::LastBirthdayCheck) != today && m_registry.isAvailable(birthdayWindowClass)) {
        ensureDataFolder();
        m_children.open(birthdayWindowClass);
    }
}

void TFrmMDIMain::InternetDetectConnect() {
    m_services.connection.setConnected(true);
    m_status->setPanelText(1, u"Status: Online"_s);
    // Before the settings are loaded there is no check yet.
    if (m_mailCheck)
        m_mailCheck->InternetDetectConnect();
}

void TFrmMDIMain::InternetDetectDisconnect() {
    m_services.connection.setConnected(false);
    m_status->setPanelText(1, u"Status: Offline"_s);
}

void TFrmMDIMain::showMailStatus(const QString& text) {
    m_status->setPanelText(0, text);
}

void TFrmMDIMain::setTrayIconShown(bool shown) {
    m_tray->setActive(shown);
}

void TFrmMDIMain::reportError(const QString& message) {
    m_services.errors.handle(message);
}

void TFrmMDIMain::logError(const QString& message) {
    // The window that handled the failure shows it itself; a log that cannot be written
    // leaves nothing more to do.
    m_services.errors.appendToLog(message);
}
