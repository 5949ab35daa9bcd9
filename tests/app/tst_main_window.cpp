/*
 * Drives the main window through AppFixture. The tests cover closing and exiting; child windows
 * opening, failing to load and coming back at the next start; the start-up order with first run,
 * tips and the password; the status panels, hints, help, menus and icons; and the preferences and
 * sync commands. Each test builds a fresh home and window. Settings written to the store are read
 * only by a window built after restart(), which is why most tests write first and then restart.
 * Modal dialogs are answered from inside their own event loop through whenModal(), armed before
 * the command that opens them, and ScriptedDialogs needs a queued expectation for every message
 * the program shows.
 */
#include "app/frm_about.h"
#include "app/frm_add_shortcut.h"
#include "app/frm_close_screen.h"
#include "app/frm_password.h"
#include "app/frm_remove_shortcut.h"
#include "app/frm_tips.h"
#include "app/main_status_bar.h"
#include "app/tray_icon.h"
#include "app/tray_menu.h"
#include "app_fixture.h"
#include "backup/wizard/frm_backup.h"
#include "contacts/contact_tables.h"
#include "contacts/contacts_windows.h"
#include "contacts/frm_contact_manager.h"
#include "core/autostart.h"
#include "core/layout_ini.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "diary/frm_diary_password.h"
#include "file_contents.h"
#include "launcher/frm_add_launcher_event_wizard.h"
#include "mail/internet_detect.h"
#include "modal_driver.h"
#include "prefs/frm_preferences.h"
#include "schedule/frm_add_schedule_event_wizard.h"
#include "sync/sync_service.h"
#include "sync/windows/frm_sync_account.h"
#include "widgets/help_viewer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Clicks a button of the exit dialog as soon as it is open (it runs modally).
void answerExitDialog(const QString& buttonName, bool tickDontAsk = false) {
    // whenModal() runs the callback once a dialog of that type is shown modally, so this must be
    // called before the Exit command that opens it.
    whenModal<TFrmCloseScreen>([buttonName, tickDontAsk](TFrmCloseScreen* dialog) {
        // Ticking the box before Cancel lets a test check that the choice is saved even when the
        // exit is cancelled.
        if (tickDontAsk)
            child<QCheckBox>(dialog, u"DontAskCheckBox"_s)->click();
        button(dialog, buttonName)->click();
    });
}

// The modal dialogs help is asked from, each built over the main window as the program builds it.
using ModalDialogFactory = std::function<std::unique_ptr<QDialog>(AppFixture&)>;

// Each factory builds its dialog with the collaborators the program gives it, all parented to the
// main window; the keys are the dialog names used by helpFromModalDialogs_data().
QMap<QString, ModalDialogFactory> modalDialogs() {
    return {
        {u"tip of the day"_s,
         [](AppFixture& app) {
             return std::make_unique<TFrmTips>(app.services->store, app.window.get());
         }},
        {u"About"_s,
         [](AppFixture& app) {
             TFrmMDIMain* window = app.window.get();
             // The About box's help callback forwards the topic it asks for to the main window, as
             // the About command wires it.
             return std::make_unique<TFrmAbout>(
                 app.shell, QUrl(u"http://www.quillory.example/quillory/"_s), u"author@quillory.example"_s,
                 [window](int asked) { window->showHelp(asked); }, window);
         }},
        {u"start-up password"_s,
         [](AppFixture& app) {
             // A checker that refuses every password; the test only asks for help and never
             // submits one.
             return std::make_unique<TFrmPassword>([](const QString&) { return false; }, *app.dialogs,
                                                   app.window.get());
         }},
        {u"Diary password"_s,
         [](AppFixture& app) {
             return std::make_unique<TFrmDiaryPassword>(app.window->context(), app.window.get());
         }},
        {u"Add Shortcut"_s,
         [](AppFixture& app) {
             return std::make_unique<TFrmAddShortcut>(*app.dialogs, app.window.get());
         }},
        {u"Remove Shortcut"_s,
         [](AppFixture& app) {
             return std::make_unique<TFrmRemoveShortcut>(app.services->store, *app.dialogs, app.window.get());
         }},
        {u"Add Schedule Event wizard"_s,
         [](AppFixture& app) {
             return std::make_unique<TFrmAddScheduleEventWizard>(app.window->context(), app.window.get());
         }},
        {u"Add Launcher Event wizard"_s,
         [](AppFixture& app) {
             return std::make_unique<TFrmAddLauncherEventWizard>(app.window->context(), app.window.get());
         }},
        {u"Backup wizard"_s,
         [](AppFixture& app) {
             return std::make_unique<TFrmBackup>(app.window->context(), app.window.get());
         }},
        {u"Sync account"_s,
         [](AppFixture& app) {
             return std::make_unique<TFrmSyncAccount>(app.window->context(), *app.window->syncService(),
                                                      app.window.get());
         }},
    };
}

QStringList menuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() ? u"-"_s : action->text());
    return texts;
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void closeBoxOnlyHides();
    void exitEndsWithoutQuestionWhenNotConfirmed();
    void exitDialogAnswers_data();
    void exitDialogAnswers();
    void dontAskAgainTakesEffectAtNextStart();
    void childRefusingToCloseStopsExit();
    void childWindowOpensOnceAndIsRestored();
    void childActionsWithoutWindowAreDisabled();
    void subsystemTablesNameTheChildWindows();
    void aWindowThatCannotLoadCostsOnlyItself_data();
    void aWindowThatCannotLoadCostsOnlyItself();
    void openChildWindowsComeBackInTheirState();
    void dataFolderIsReadyForEveryChild_data();
    void dataFolderIsReadyForEveryChild();
    void toolbarVisibilityPersists();
    void startupChoice_data();
    void startupChoice();
    void firstRunEndsOnlyWhenItsStepsAreDone_data();
    void firstRunEndsOnlyWhenItsStepsAreDone();
    void unsavableLayoutStillLetsCloseAndExit();
    void childWindowsWaitForTheStartupPassword_data();
    void childWindowsWaitForTheStartupPassword();
    void failingTimerSlotReachesTheErrorHandler();
    void statusPanels();
    void failureAChildHandledIsOnlyLogged();
    void hints_data();
    void hints();
    void birthdayTimer();
    void textFilesInHelpMenus();
    void webPagesUseConfiguredHost();
    void failureToOpenAnAddressIsReported_data();
    void failureToOpenAnAddressIsReported();
    void menusInOrder();
    void linuxKeys();
    void picturesComeFromTheIconTheme_data();
    void picturesComeFromTheIconTheme();
    void trayMenuMargin();
    void helpTopicOfChildOnF1();
    void helpFromModalDialogs_data();
    void helpFromModalDialogs();
    void preferencesCancelledWritesNothing();
    void syncCommandsReachTheService();
    void contactManagerShowsWhatASyncWrote();
};

void TestMainWindow::closeBoxOnlyHides() {
    AppFixture app;
    TFrmMDIMain& window = *app.window;
    window.start();
    QTRY_VERIFY(window.isShown());
    QSignalSpy ended(&window, &TFrmMDIMain::ended);

    // close() only hides the window: ended is not emitted, and the window is not marked as
    // terminating.
    window.close();
    QVERIFY(!window.isShown());
    QVERIFY(!window.isTerminating());
    QCOMPARE(ended.count(), 0);
    // This desktop has no tray: the window is minimized, never out of reach.
    QCOMPARE(TrayIcon::canHideInTray(), false);
    QVERIFY(window.isMinimized());

    // ShowHideEvent toggles: the first trigger brings the minimized window back to normal, and the
    // second hides it again.
    window.action(u"ShowHideEvent"_s)->trigger();
    QVERIFY(window.isShown());
    QVERIFY(window.isVisible() && !window.isMinimized());
    window.action(u"ShowHideEvent"_s)->trigger();
    QVERIFY(!window.isShown());
}

void TestMainWindow::exitEndsWithoutQuestionWhenNotConfirmed() {
    AppFixture app;
    // Written before restart(), because the window reads this setting when it is built.
    app.services->store.write(Settings::ConfirmTerminate, false);
    app.restart();
    QSignalSpy ended(app.window.get(), &TFrmMDIMain::ended);
    // Alt+F4 is the Exit command.
    QCOMPARE(app.window->action(u"ExitEvent"_s)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    app.window->action(u"ExitEvent"_s)->trigger();
    // With confirmation off, a single trigger emits ended at once and turns off the tray icon.
    QCOMPARE(ended.count(), 1);
    QVERIFY(!app.window->trayIcon().isActive());
}

void TestMainWindow::exitDialogAnswers_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("shownAfter");
    // Yes ends the program; Cancel keeps it running and shown; Minimize keeps it running but no
    // longer shown.
    QTest::newRow("yes") << u"YesButton"_s << true << false;
    QTest::newRow("cancel") << u"CancelButton"_s << false << true;
    QTest::newRow("minimize") << u"MinimizeButton"_s << false << false;
}

void TestMainWindow::exitDialogAnswers() {
    QFETCH(QString, button);
    QFETCH(bool, ends);
    QFETCH(bool, shownAfter);
    AppFixture app;
    TFrmMDIMain& window = *app.window;
    window.start();
    QTRY_VERIFY(window.isShown());
    // Confirmation is on in a fresh home, so Exit opens the dialog that answerExitDialog() has
    // armed.
    QVERIFY(window.confirmTerminate());
    QSignalSpy ended(&window, &TFrmMDIMain::ended);

    answerExitDialog(button);
    window.action(u"ExitEvent"_s)->trigger();
    QCOMPARE(ended.count(), ends ? 1 : 0);
    if (!ends) {
        QVERIFY(!window.isTerminating());
        QVERIFY(window.trayIcon().isActive());
        QCOMPARE(window.isShown(), shownAfter);
    }
}

void TestMainWindow::dontAskAgainTakesEffectAtNextStart() {
    AppFixture app;
    answerExitDialog(u"CancelButton"_s, true);
    app.window->ExitEventExecute();
    // Cancel with the box ticked writes the setting at once, but the running window still asks
    // (confirmTerminate() stays true) until the next window is built.
    QCOMPARE(app.services->store.read(Settings::ConfirmTerminate), false);
    QVERIFY(app.window->confirmTerminate());

    app.restart();
    // The new window reads false, and Exit ends the program with no dialog, so ended counts one.
    QVERIFY(!app.window->confirmTerminate());
    QSignalSpy ended(app.window.get(), &TFrmMDIMain::ended);
    app.window->ExitEventExecute();
    QCOMPARE(ended.count(), 1);
}

void TestMainWindow::childRefusingToCloseStopsExit() {
    AppFixture app({u"TFrmSchedule"_s});
    app.services->store.write(Settings::ConfirmTerminate, false);
    app.restart();
    app.window->action(u"ScheduleEvent"_s)->trigger();
    // From here on the child refuses to close: Exit asks it once, stops, and leaves the window
    // open with ended not emitted.
    TestChild::allowClose = false;
    QSignalSpy ended(app.window.get(), &TFrmMDIMain::ended);
    app.window->ExitEventExecute();
    QCOMPARE(ended.count(), 0);
    QCOMPARE(TestChild::closeQueries, 1);
    QVERIFY(app.window->children().find(u"TFrmSchedule"_s));

    // Once the child allows closing, the same Exit command goes through.
    TestChild::allowClose = true;
    app.window->ExitEventExecute();
    QCOMPARE(ended.count(), 1);
}

void TestMainWindow::childWindowOpensOnceAndIsRestored() {
    AppFixture app({u"TFrmSchedule"_s, u"TFrmLauncher"_s});
    TFrmMDIMain& window = *app.window;
    window.action(u"ScheduleEvent"_s)->trigger();
    QVERIFY(window.isShown());
    ChildWindow* schedule = window.children().find(u"TFrmSchedule"_s);
    QVERIFY(schedule);
    // Minimizing the first child lets the test check that its command later restores it, not only
    // activates it.
    schedule->subWindow()->showMinimized();
    window.action(u"LauncherEvent"_s)->trigger();
    QCOMPARE(window.mdiArea()->activeSubWindow()->widget()->objectName(), u"TFrmLauncher"_s);
    QVERIFY(schedule->subWindow()->isMinimized());

    // Running the command of an open class reuses the same object: there are still two
    // sub-windows, and Schedule is restored, active and first in the children list.
    window.runAction(u"ScheduleEvent"_s);
    QCOMPARE(window.mdiArea()->subWindowList().size(), 2);
    QCOMPARE(window.children().find(u"TFrmSchedule"_s), schedule);
    QVERIFY(!schedule->subWindow()->isMinimized());
    QCOMPARE(window.mdiArea()->activeSubWindow(), schedule->subWindow());
    // children().windows() lists topmost first, so activating Schedule moves it to the front.
    QCOMPARE(window.children().windows().first(), schedule);
    QVERIFY(!QApplication::overrideCursor());
}

void TestMainWindow::subsystemTablesNameTheChildWindows() {
    // The program's own table: every command has its action in the main window, and every
    // window a factory builds has the class name and help topic its table gives.
    AppFixture app;
    // A registry built straight from programWindows(), with its real factories, rather than the
    // fixture's registry of test windows.
    ChildWindowRegistry program(programWindows());
    // Eight classes are in the program's table; ExitEvent has no window class, so classOfAction()
    // gives an empty string.
    QCOMPARE(program.classNames().size(), 8);
    QCOMPARE(program.classOfAction(u"ScheduleEvent"_s), u"TFrmSchedule"_s);
    QCOMPARE(program.classOfAction(u"ExitEvent"_s), QString());
    for (const QString& name : program.actionNames())
        QVERIFY2(app.window->action(name), qPrintable(name));
    QVERIFY(program.isRegistered(u"TFrmBirthDayReminder"_s));
    // The contact tables are made first, so that windows built below find their data folder.
    ContactTables::ensureDataFolder(app.home.folders());
    for (const QString& className : program.classNames()) {
        // Classes with no factory in this build are skipped; isAvailable() reports which those
        // are.
        if (!program.isAvailable(className))
            continue;
        // Each window is owned here and deleted at the end of its iteration, without ever being
        // put in the MDI area.
        std::unique_ptr<ChildWindow> window(program.create(className, app.window->context()));
        QCOMPARE(window->className(), className);
        QCOMPARE(window->helpTopic(), program.find(className)->helpTopic);
    }
}

void TestMainWindow::childActionsWithoutWindowAreDisabled() {
    // Only QuickNote has a factory, so its command is enabled and the commands of every listed
    // class without one start disabled.
    AppFixture app({u"TFrmQuickNote"_s});
    QVERIFY(app.window->action(u"QuickNoteEvent"_s)->isEnabled());
    for (const QString& name : {u"ScheduleEvent"_s, u"LauncherEvent"_s, u"ContactManagerEvent"_s,
                                u"DiaryEvent"_s, u"EmailClientEvent"_s, u"QuickDialEvent"_s})
        QVERIFY2(!app.window->action(name)->isEnabled(), qPrintable(name));
}

void TestMainWindow::aWindowThatCannotLoadCostsOnlyItself_data() {
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("atStart");
    // part is a notice that load() returns, so the window opens with it; none is thrown as
    // AppError, so the window cannot open.
    const QString part = u"Event 2 of the Schedule cannot be read."_s;
    const QString none = u"Invalid data type for 'Schedule Event Count'"_s;
    QTest::newRow("part of its data, opened by its command") << part << QString() << false;
    QTest::newRow("part of its data, re-created at start") << part << QString() << true;
    QTest::newRow("none of its data, opened by its command") << QString() << none << false;
    QTest::newRow("none of its data, re-created at start") << QString() << none << true;
}

// A window that loaded part of its data opens with it and says so once; one that could load
// nothing reaches the error handler and stays closed. The program goes on either way.
void TestMainWindow::aWindowThatCannotLoadCostsOnlyItself() {
    QFETCH(QString, notice);
    QFETCH(QString, failure);
    QFETCH(bool, atStart);
    AppFixture app({u"TFrmSchedule"_s, u"TFrmLauncher"_s});
    if (atStart) {
        // recordOpenWindows() writes the layout file that the next window reads, so restart() is
        // needed for start() to reopen both windows.
        app.recordOpenWindows({u"TFrmSchedule"_s, u"TFrmLauncher"_s});
        app.restart();
    }
    // Set after restart(). The fields are static, so both reopened TestChild windows share the
    // same notice or failure.
    TestChild::loadNotice = notice;
    TestChild::loadFailure = failure;
    // At start both windows load and meet the same notice or failure, so one warning (and for a
    // failure one No) is queued per window; by command only Schedule opens.
    for (int window = 0; window < (atStart ? 2 : 1); ++window) {
        app.dialogs->expectWarn();
        if (!failure.isEmpty())
            app.dialogs->answerNo(); // "Terminate Quillory?"
    }
    if (atStart)
        app.window->start();
    else
        app.window->runAction(u"ScheduleEvent"_s);

    const bool opens = failure.isEmpty();
    // Schedule is open exactly when load() did not throw.
    QCOMPARE(bool(app.window->children().find(u"TFrmSchedule"_s)), opens);
    QVERIFY(app.dialogs->allAnswered());
    if (opens)
        QCOMPARE(app.dialogs->asked().first().text, notice);
    // The notice or failure text is logged once per window that met it, whether or not the window
    // opened. Terminate is never called, because every question was answered No.
    QCOMPARE(readText(app.home.folders().errorLogPath()).count(opens ? notice : failure), atStart ? 2 : 1);
    QCOMPARE(app.terminateCalls, 0);
    QVERIFY(!QApplication::overrideCursor());
}

void TestMainWindow::openChildWindowsComeBackInTheirState() {
    AppFixture app({u"TFrmSchedule"_s, u"TFrmLauncher"_s, u"TFrmQuickNote"_s});
    app.services->store.write(Settings::ConfirmTerminate, false);
    app.restart();
    app.window->start();
    TFrmMDIMain* window = app.window.get();
    window->runAction(u"QuickNoteEvent"_s);
    window->runAction(u"LauncherEvent"_s);
    window->runAction(u"ScheduleEvent"_s);
    window->children().find(u"TFrmLauncher"_s)->subWindow()->setGeometry(30, 40, 300, 200);
    window->children().find(u"TFrmSchedule"_s)->subWindow()->showMinimized();
    // Running Launcher's command again brings it to the top, so it is recorded as Item0.
    window->runAction(u"LauncherEvent"_s); // topmost
    // closeForExit() closes QuickNote now, so it is not among the windows recorded at Exit.
    window->children().find(u"TFrmQuickNote"_s)->closeForExit();
    // Exit writes the open windows, topmost first, into the layout file, which is then read back
    // directly below.
    window->ExitEventExecute();

    LayoutIni written(app.home.folders().layoutIniPath());
    QCOMPARE(written.intValue(u"MDI Children"_s, u"Count"_s, 0), 2);
    QCOMPARE(written.value(u"MDI Children"_s, u"Item0"_s), u"TFrmLauncher"_s);
    QCOMPARE(written.value(u"MDI Children"_s, u"Item1"_s), u"TFrmSchedule"_s);

    app.restart();
    window = app.window.get();
    // A newly built window opens nothing until start(), which reopens the windows from the layout
    // file.
    QVERIFY(window->children().windows().isEmpty());
    window->start();
    const QList<ChildWindow*> open = window->children().windows();
    QCOMPARE(open.size(), 2);
    QCOMPARE(open[0]->className(), u"TFrmLauncher"_s);
    // Geometry and the minimized state are restored for each window on its own.
    QCOMPARE(open[0]->subWindow()->geometry(), QRect(30, 40, 300, 200));
    QVERIFY(!open[0]->subWindow()->isMinimized());
    QCOMPARE(open[1]->className(), u"TFrmSchedule"_s);
    QVERIFY(open[1]->subWindow()->isMinimized());
    QVERIFY(!window->children().find(u"TFrmQuickNote"_s));
}

void TestMainWindow::dataFolderIsReadyForEveryChild_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("after the start") << u"start"_s;
    QTest::newRow("child opened at once") << u"command"_s;
    QTest::newRow("child reopened at start") << u"reopen"_s;
}

// The empty tables are made after the window is up, unless a child window (which may read them)
// opens first: then before it.
void TestMainWindow::dataFolderIsReadyForEveryChild() {
    QFETCH(QString, how);
    AppFixture app({u"TFrmSchedule"_s});
    const QDir data(app.home.folders().dataDir());
    // Checks every file the contact tables need, the default picture included.
    const auto allThere = [&data] {
        for (const QString& name :
             {u"Contacts.dat"_s, u"Countries.dat"_s, u"Cities.dat"_s, u"BloodTypes.dat"_s,
              u"Categories.dat"_s, u"Interests.dat"_s, u"Nopicture.jpg"_s}) {
            if (!data.exists(name))
                return false;
        }
        return true;
    };
    if (how == u"start"_s) {
        // With no child opening at once, the files appear after start() has returned, so the check
        // polls.
        QTRY_VERIFY(allThere());
        return;
    }
    if (how == u"reopen"_s) {
        app.services->store.write(Settings::ConfirmTerminate, false);
        app.restart();
        app.window->start();
        app.window->runAction(u"ScheduleEvent"_s);
        app.window->ExitEventExecute();
        // Deleting the data folder between runs means only the reopen during start() can have made
        // it again.
        QVERIFY(QDir(data).removeRecursively());
        app.restart();
        app.window->start(); // reopens the Schedule window; no event has been handled since
        QVERIFY(app.window->children().find(u"TFrmSchedule"_s));
    } else {
        app.window->runAction(u"ScheduleEvent"_s);
    }
    // No polling here: the files must already exist by the time a child has just opened.
    QVERIFY(allThere());
}

void TestMainWindow::toolbarVisibilityPersists() {
    AppFixture app;
    app.services->store.write(Settings::ConfirmTerminate, false);
    app.restart();
    QAction* toggle = app.window->action(u"VToolsToolbar"_s);
    QVERIFY(toggle->isChecked());
    // The tools toolbar and the status bar are hidden; Exit then saves the dock state to the
    // store.
    toggle->trigger();
    QVERIFY(!toggle->isChecked());
    QVERIFY(app.window->toolbar(u"ToolsToolbar"_s)->isHidden());
    app.window->action(u"VStatusBar"_s)->trigger();
    QVERIFY(app.window->statusBar()->isHidden());
    app.window->ExitEventExecute();
    // A non-empty saved dock state is what the next window restores from.
    QVERIFY(!app.services->store.read(Settings::ToolbarDockState).isEmpty());

    app.restart();
    // Only the hidden bars stay hidden: the main toolbar is still shown, and each view action's
    // check mark matches its bar.
    QVERIFY(app.window->toolbar(u"ToolsToolbar"_s)->isHidden());
    QVERIFY(!app.window->action(u"VToolsToolbar"_s)->isChecked());
    QVERIFY(!app.window->toolbar(u"MainToolbar"_s)->isHidden());
    QVERIFY(app.window->statusBar()->isHidden());
    QVERIFY(!app.window->action(u"VStatusBar"_s)->isChecked());
}

void TestMainWindow::startupChoice_data() {
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<bool>("tips");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<bool>("shown");
    // Columns: first run, tips at start, start minimized, then whether the window ends up shown. A
    // first run shows the window even when start minimized is set.
    QTest::newRow("first run never minimizes") << true << true << true << true;
    QTest::newRow("tips then minimize") << false << true << true << false;
    QTest::newRow("tips then shown") << false << true << false << true;
    QTest::newRow("minimize") << false << false << true << false;
    QTest::newRow("shown") << false << false << false << true;
}

void TestMainWindow::startupChoice() {
    QFETCH(bool, firstRun);
    QFETCH(bool, tips);
    QFETCH(bool, minimized);
    QFETCH(bool, shown);
    AppFixture app;
    app.services->store.write(Settings::FirstRun, firstRun);
    app.services->store.write(Settings::ShowTipsAtStartup, tips);
    app.services->store.write(Settings::StartMinimized, minimized);
    app.restart();
    SettingsStore& store = app.services->store;
    app.window->start();
    // Polled, because the window may be shown or minimized after start() returns.
    QTRY_COMPARE(app.window->isVisible() && !app.window->isMinimized(), shown);
    QCOMPARE(app.window->isShown(), shown);
    // First run is cleared after a start with tips on; in every row here that gives false.
    QCOMPARE(store.read(Settings::FirstRun), tips ? false : firstRun);
    QCOMPARE(store.read(Settings::FloatLeftX), u"0"_s);
    QCOMPARE(store.read(Settings::FloatRight), u"0"_s);
}

void TestMainWindow::firstRunEndsOnlyWhenItsStepsAreDone_data() {
    QTest::addColumn<bool>("autostartWritable");
    QTest::newRow("autostart entry written") << true;
    QTest::newRow("autostart folder unusable") << false;
}

// A first-run step that fails is reported; the window is shown all the same, and the first
// run is finished at a later start.
void TestMainWindow::firstRunEndsOnlyWhenItsStepsAreDone() {
    QFETCH(bool, autostartWritable);
    AppFixture app;
    // The folder of the autostart entry; below it is replaced by a plain file, so the entry cannot
    // be written.
    const QString autostartFolder = QFileInfo(Autostart::entryPath()).absolutePath();
    // Without a queued answer any message fails the test.
    if (!autostartWritable) {
        writeFile(autostartFolder, "a file where the folder should be");
        app.dialogs->expectWarn();
    }
    app.services->store.write(Settings::FirstRun, true);
    app.services->store.write(Settings::ShowTipsAtStartup, true);
    app.window->start();
    QTRY_VERIFY(app.window->isShown());
    QVERIFY(app.window->isVisible() && !app.window->isMinimized());
    // FirstRun stays true when the autostart step failed, so the next start tries the step again.
    QCOMPARE(Autostart::exists(), autostartWritable);
    QCOMPARE(app.services->store.read(Settings::FirstRun), !autostartWritable);
    if (autostartWritable)
        return;
    // The failure message names the unusable folder, and the same text is written to the error
    // log.
    const QString shown = app.dialogs->lastText();
    QVERIFY2(shown.startsWith(u"Quillory cannot start itself at log-in: "_s) &&
                 shown.contains(autostartFolder),
             qPrintable(shown));
    QVERIFY(readText(app.home.folders().errorLogPath()).contains(shown));
}

// The close box and Exit work when the layout file cannot be saved; the failure is told once.
void TestMainWindow::unsavableLayoutStillLetsCloseAndExit() {
    AppFixture app;
    app.services->store.write(Settings::ConfirmTerminate, false);
    app.restart();
    TFrmMDIMain& window = *app.window;
    window.start();
    QTRY_VERIFY(window.isShown());
    // A folder where the layout file is to be written: it cannot be replaced.
    QVERIFY(QDir().mkpath(app.home.folders().layoutIniPath()));
    QSignalSpy ended(&window, &TFrmMDIMain::ended);

    // One warning is queued for the failed save at the first close. The second close and Exit add
    // no message, which the count of 1 at the end confirms.
    app.dialogs->expectWarn();
    window.close();
    QVERIFY(!window.isShown());
    QCOMPARE(app.dialogs->asked().size(), 1);
    QVERIFY2(app.dialogs->lastText().contains(app.home.folders().layoutIniPath()),
             qPrintable(app.dialogs->lastText()));

    window.action(u"ShowHideEvent"_s)->trigger();
    QVERIFY(window.isShown());
    window.close();
    QVERIFY(!window.isShown());
    window.action(u"ExitEvent"_s)->trigger();
    QCOMPARE(ended.count(), 1);
    QCOMPARE(app.dialogs->asked().size(), 1);
}

void TestMainWindow::childWindowsWaitForTheStartupPassword_data() {
    QTest::addColumn<bool>("accepted");
    QTest::newRow("password accepted") << true;
    QTest::newRow("password refused") << false;
}

void TestMainWindow::childWindowsWaitForTheStartupPassword() {
    QFETCH(bool, accepted);
    AppFixture app({u"TFrmSchedule"_s, u"TFrmLauncher"_s});
    ScriptedStartup startup;
    // Assigned before restart(): the fixture passes startup to windows built from then on.
    app.startup = &startup;
    SettingsStore& store = app.services->store;
    store.write(Settings::ShowTipsAtStartup, false);
    store.write(Settings::StartMinimized, false);
    store.write(Settings::FloatLeftX, u"1"_s);
    app.recordOpenWindows({u"TFrmLauncher"_s, u"TFrmSchedule"_s});
    app.restart();

    TFrmMDIMain& window = *app.window;
    bool asked = false;
    // The answer runs while start() waits at the prompt, so the checks inside it see the window
    // before anything else has started.
    startup.answerPassword = [&] {
        asked = true;
        // Behind the prompt: no child window, no birthday check however many ticks pass, no
        // main window.
        [&] {
            QVERIFY(window.children().windows().isEmpty());
            // Twenty ticks would have run the birthday check had its timer been running.
            app.tickSeconds(20);
            QVERIFY(!app.services->store.exists(Settings::LastBirthdayCheck));
            QVERIFY(!window.isVisible());
            QVERIFY(!window.hasStarted());
            QVERIFY(!window.syncService());
            QVERIFY(!window.action(u"SyncNowEvent"_s)->isEnabled());
            QVERIFY(!window.action(u"SyncAccountEvent"_s)->isEnabled());
        }();
        return accepted;
    };
    QSignalSpy ended(&window, &TFrmMDIMain::ended);
    window.start();
    QVERIFY(asked);
    // Stops here if any check inside the prompt failed.
    if (QTest::currentTestFailed())
        return;
    if (accepted) {
        QVERIFY(window.hasStarted());
        QCOMPARE(window.children().windows().size(), 2);
        // Ten ticks after acceptance are enough for the birthday check to record its date.
        app.tickSeconds(10);
        QVERIFY(app.services->store.exists(Settings::LastBirthdayCheck));
        return;
    }
    // A refused password ends the program; ended is polled because it may come after start()
    // returns.
    QTRY_COMPARE(ended.count(), 1);
    QVERIFY(window.children().windows().isEmpty());
    // The windows of the last exit were never re-created: they stay recorded.
    LayoutIni written(app.home.folders().layoutIniPath());
    QCOMPARE(written.intValue(u"MDI Children"_s, u"Count"_s, 0), 2);
    QCOMPARE(written.value(u"MDI Children"_s, u"Item1"_s), u"TFrmSchedule"_s);
}

void TestMainWindow::failingTimerSlotReachesTheErrorHandler() {
    AppFixture app;
    // Text where the birthday check reads a date: its tick fails.
    app.services->store.write(StringValue{u"Last Birthday Check"_s}, u"yesterday"_s);
    app.window->start();
    app.dialogs->expectWarn();
    app.dialogs->answerNo(); // "Terminate Quillory?"
    // The ticks are emitted from a timer slot rather than directly, so the failure leaves an event
    // handler and reaches the error handler through the application.
    QTimer::singleShot(0, app.window.get(), [&app] { app.tickSeconds(10); });
    QTRY_VERIFY(app.dialogs->allAnswered());
    // The last text is the question that follows the warning; answering No keeps the program
    // running.
    QCOMPARE(app.dialogs->lastText(), u"Terminate Quillory?"_s);
    QVERIFY(readText(app.home.folders().errorLogPath()).contains(u"'Last Birthday Check'"_s));
    QCOMPARE(app.terminateCalls, 0);
}

void TestMainWindow::statusPanels() {
    AppFixture app;
    TFrmMDIMain& window = *app.window;
    window.start();
    QTRY_VERIFY(window.isShown());
    MainStatusBar& status = window.statusPanels();
    QCOMPARE(status.panelText(0), u"Ready."_s);
    QCOMPARE(status.panelText(1), u"Status: Offline"_s);
    // The connection panel follows the detector, which looks on every tick of the second.
    QString address;
    // The detector's address source is replaced: at the next tick an empty string means offline
    // and any address means online.
    window.internetDetect().setAddressSource([&address] { return address; });
    Q_EMIT app.services->tick.ticked();
    QCOMPARE(status.panelText(1), u"Status: Offline"_s);
    address = u"10.0.0.5"_s;
    Q_EMIT app.services->tick.ticked();
    QCOMPARE(status.panelText(1), u"Status: Online"_s);
    address.clear();
    Q_EMIT app.services->tick.ticked();
    QCOMPARE(status.panelText(1), u"Status: Offline"_s);
    address = u"10.0.0.6"_s;
    Q_EMIT app.services->tick.ticked();
    QCOMPARE(status.panelText(1), u"Status: Online"_s);
    // Windows read the same verdict from the context.
    QVERIFY(window.context().connection.isConnected());
    address.clear();
    Q_EMIT app.services->tick.ticked();
    QVERIFY(!window.context().connection.isConnected());

    app.clock.set(QDateTime(QDate(2001, 10, 30), QTime(14, 5, 9)));
    // ClockTimerTimer() is called directly, so panel 2 shows the clock's set time without waiting
    // for a tick.
    window.ClockTimerTimer();
    QCOMPARE(status.panelText(2), u"Date : 10.30.2001  Time : 14:05:09"_s);

    // A hint goes to panel 0 and is replaced by "Ready." within 13 seconds.
    QStatusTipEvent tip(u"Launcher"_s);
    QApplication::sendEvent(&window, &tip);
    QCOMPARE(status.panelText(0), u"Launcher"_s);
    // The ticks are emitted directly, so no real time passes while the hint expires.
    app.tickSeconds(13);
    QCOMPARE(status.panelText(0), u"Ready."_s);
}

void TestMainWindow::failureAChildHandledIsOnlyLogged() {
    // A window that shows a failure itself (a reminder whose sound is broken) has it logged:
    // no beep, no question, the program goes on.
    AppFixture app;
    app.clock.set(QDateTime(QDate(2001, 10, 30), QTime(14, 5, 9)));
    // Reached through the MainWindowActions base that TFrmMDIMain implements.
    MainWindowActions& actions = *app.window;
    actions.logError(u"Unable to play 'Reminder.wav'"_s);
    actions.logError(u"second"_s);
    // Each call appends one line with the clock's time. The whole file is compared, so nothing
    // else may have been written.
    QCOMPARE(readText(app.home.folders().errorLogPath()),
             u"10.30.2001 - 14:05:09: Unable to play 'Reminder.wav'\n10.30.2001 - 14:05:09: second\n"_s);
    QVERIFY(app.dialogs->asked().isEmpty());
    QCOMPARE(app.dialogs->beeps(), 0);
    QCOMPARE(app.terminateCalls, 0);
}

void TestMainWindow::hints_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("Show Hints on") << true;
    QTest::newRow("Show Hints off") << false;
}

void TestMainWindow::hints() {
    QFETCH(bool, shown);
    AppFixture app;
    app.services->store.write(Settings::ShowHints, shown);
    app.restart();
    TFrmMDIMain& window = *app.window;
    window.start();
    QTRY_VERIFY(window.isShown());
    // Any widget of the program, here a toolbar button, and one made after the start.
    const QToolBar* toolbar = window.findChild<QToolBar*>(u"MainToolbar"_s);
    // The first action's button on the main toolbar, a widget made before start().
    QWidget* button = toolbar->widgetForAction(toolbar->actions().first());
    auto* later = new QPushButton(u"Later"_s, &window);
    later->setToolTip(u"A later hint"_s);
    later->show();
    for (QWidget* widget : {button, static_cast<QWidget*>(later)}) {
        QVERIFY(!widget->toolTip().isEmpty());
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(widget, &help);
        QCOMPARE(QToolTip::isVisible(), shown);
        // With hints on, each tip lasts 2500 ms; with hints off, the duration stays at the widget
        // default of -1 and no tip shows.
        QCOMPARE(widget->toolTipDuration(), shown ? 2500 : -1);
        // Hidden so that the next widget's check starts with no tip visible.
        QToolTip::hideText();
    }
}

void TestMainWindow::birthdayTimer() {
    AppFixture app({u"TFrmBirthDayReminder"_s});
    SettingsStore& store = app.services->store;
    TFrmMDIMain& window = *app.window;
    const QDate today = app.clock.today();

    // The first call, with no stored check date, stores yesterday's date and opens nothing; the
    // second call then finds a date before today and opens the reminder.
    window.BirthdayTimerTimer();
    QCOMPARE(store.read(Settings::LastBirthdayCheck), today.addDays(-1));
    QVERIFY(!window.children().find(u"TFrmBirthDayReminder"_s));

    window.BirthdayTimerTimer();
    QVERIFY(window.children().find(u"TFrmBirthDayReminder"_s));
    window.children().find(u"TFrmBirthDayReminder"_s)->closeForExit();
    // Polled, because the window leaves the children list after closeForExit() returns, not at
    // once.
    QTRY_VERIFY(!window.children().find(u"TFrmBirthDayReminder"_s));

    // A check already done today opens nothing.
    store.write(Settings::LastBirthdayCheck, today);
    window.BirthdayTimerTimer();
    QVERIFY(!window.children().find(u"TFrmBirthDayReminder"_s));

    // "Remind Birthdays" off (read at start): the timer does nothing.
    store.write(Settings::RemindBirthdays, false);
    // Removed so that any write by the timer would show up in the exists() check below.
    store.remove(Settings::LastBirthdayCheck);
    app.restart();
    app.window->BirthdayTimerTimer();
    QVERIFY(!app.services->store.exists(Settings::LastBirthdayCheck));
}

void TestMainWindow::textFilesInHelpMenus() {
    AppFixture app;
    // While no text file exists, the last Help entry is hidden.
    QCOMPARE(app.window->findChild<QMenu*>(u"HelpMenu"_s)->actions().last()->isVisible(), false);
    for (const QString& name : {u"Readme.txt"_s, u"License.txt"_s}) {
        QFile file(app.home.folders().userDir() + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A folder named like a text file gets no menu item, which the count of 2 below confirms.
    QDir(app.home.folders().userDir()).mkdir(u"folder.txt"_s);
    app.restart();
    for (const QString& menuName : {u"HelpMenu"_s, u"TrayHelpMenu"_s}) {
        const QMenu* menu = app.window->findChild<QMenu*>(menuName);
        QList<QAction*> items;
        for (QAction* action : menu->actions()) {
            if (action->objectName() == u"TextFileItem"_s)
                items.append(action);
        }
        QCOMPARE(items.size(), 2);
        QStringList captions{items[0]->text(), items[1]->text()};
        // Sorted, because this test does not fix the order of the items.
        captions.sort();
        QCOMPARE(captions, (QStringList{u"License.txt"_s, u"Readme.txt"_s}));
        QCOMPARE(items[0]->statusTip(), u"View "_s + items[0]->text());
        // With files present, the entry just above the first file item is visible.
        QVERIFY(menu->actions().at(menu->actions().indexOf(items[0]) - 1)->isVisible());
    }
    // The last Help action is now one of the two file items.
    QAction* first = app.window->findChild<QMenu*>(u"HelpMenu"_s)->actions().last();
    first->trigger();
    // The shell opens the file with the user folder as its working directory.
    QCOMPARE(app.shell.files, QStringList{app.home.folders().userDir() + first->text()});
    QCOMPARE(app.shell.workingDirs, QStringList{app.home.folders().userDir()});
}

void TestMainWindow::webPagesUseConfiguredHost() {
    AppFixture app;
    app.window->action(u"HomePageEvent"_s)->trigger();
    // The host is read each time a command runs: the home page before the change uses the default
    // host, and the FAQ after it uses the configured one.
    app.services->store.write(Settings::WebHost, u"127.0.0.1:8080"_s);
    app.window->action(u"FAQEvent"_s)->trigger();
    QCOMPARE(app.shell.urls, (QList<QUrl>{QUrl(u"http://www.quillory.example/quillory/"_s),
                                          QUrl(u"http://127.0.0.1:8080/quillory/faq/"_s)}));
}

void TestMainWindow::failureToOpenAnAddressIsReported_data() {
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<QString>("aboutControl");
    QTest::addColumn<QString>("expected");
    const QString homePage =
        u"Cannot open http://www.quillory.example/quillory/: no web browser could be started."_s;
    QTest::newRow("home page") << u"HomePageEvent"_s << QString() << homePage;
    QTest::newRow("FAQ")
        << u"FAQEvent"_s << QString()
        << u"Cannot open http://www.quillory.example/quillory/faq/: no web browser could be started."_s;
    QTest::newRow("About, home page") << QString() << u"HomePageButton"_s << homePage;
    QTest::newRow("About, mail to the author")
        << QString() << u"ContactAuthorLink"_s
        << u"Cannot write to "_s + Settings::DefaultSupportAddress + u": no mail program could be started."_s;
}

// Without a browser or mail program, the web and mail commands say so in the status bar and
// in the error log.
void TestMainWindow::failureToOpenAnAddressIsReported() {
    QFETCH(QString, actionName);
    QFETCH(QString, aboutControl);
    QFETCH(QString, expected);
    AppFixture app;
    // Every URL the shell is asked to open fails.
    app.shell.urlsFail = true;
    if (aboutControl.isEmpty()) {
        app.window->action(actionName)->trigger();
    } else {
        // The About box as the About command shows it, on the main window's web shell.
        TFrmAbout about(app.window->webShell(), QUrl(u"http://www.quillory.example/quillory/"_s),
                        Settings::DefaultSupportAddress, [](int) {}, app.window.get());
        whenModal<TFrmAbout>([aboutControl](TFrmAbout* shown) {
            QWidget* control = child<QWidget>(shown, aboutControl);
            // Push buttons are clicked; any other control gets a left mouse click.
            if (auto* pushButton = qobject_cast<QPushButton*>(control))
                pushButton->click();
            else
                QTest::mouseClick(control, Qt::LeftButton);
            // reject() ends exec() once the control has been used.
            shown->reject();
        });
        about.exec();
    }
    // One URL was attempted, the failure text is in panel 0, and the same text is in the log.
    QCOMPARE(app.shell.urls.size(), 1);
    QCOMPARE(app.window->statusPanels().panelText(0), expected);
    QVERIFY(readText(app.home.folders().errorLogPath()).contains(expected));
}

// Ctrl+Q quits as Exit does; F10 opens the menu bar.
void TestMainWindow::linuxKeys() {
    AppFixture app;
    app.services->store.write(Settings::ConfirmTerminate, false);
    app.restart();
    TFrmMDIMain& window = *app.window;
    window.start();
    QTRY_VERIFY(window.isShown());
    // Key clicks reach the window only once it is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_F10);
    // F10 activates the first menu of the bar, which opens it as a popup; Escape then closes that
    // popup.
    QTRY_COMPARE(window.menuBar()->activeAction(), window.menuBar()->actions().constFirst());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());

    QSignalSpy ended(&window, &TFrmMDIMain::ended);
    // Ctrl+Q is one of Exit's shortcuts, alongside Alt+F4.
    QVERIFY(window.action(u"ExitEvent"_s)->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    // Polled, because the shortcut is delivered through the event loop.
    QTRY_COMPARE(ended.count(), 1);
}

void TestMainWindow::picturesComeFromTheIconTheme_data() {
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<QString>("iconName");
    QTest::newRow("Schedule") << u"ScheduleEvent"_s << u"appointment-new"_s;
    QTest::newRow("Contact Manager") << u"ContactManagerEvent"_s << u"contact-new"_s;
    QTest::newRow("E-mail Client") << u"EmailClientEvent"_s << u"mail-message-new"_s;
    QTest::newRow("Send E-mail") << u"SendMailEvent"_s << u"mail-send"_s;
    QTest::newRow("Help Contents") << u"HelpContentsEvent"_s << u"help-contents"_s;
    QTest::newRow("Exit") << u"ExitEvent"_s << u"application-exit"_s;
}

// Without a desktop theme (as here) the pictures come from the fallback theme by their
// freedesktop names, not from the style's generic set.
void TestMainWindow::picturesComeFromTheIconTheme() {
    QFETCH(QString, actionName);
    QFETCH(QString, iconName);
    AppFixture app;
    const QIcon icon = app.window->action(actionName)->icon();
    QVERIFY(!icon.isNull());
    // name() is the theme name the icon was made from, and a non-null 22-pixel pixmap shows the
    // theme really has a picture for it.
    QCOMPARE(icon.name(), iconName);
    QVERIFY(!icon.pixmap(22, 22).isNull());
}

void TestMainWindow::menusInOrder() {
    AppFixture app;
    const QMenu* stuff = app.window->findChild<QMenu*>(u"StuffMenu"_s);
    // The whole Stuff menu in the order the user sees it, separators included.
    QCOMPARE(menuTexts(stuff),
             (QStringList{u"&Schedule"_s, u"&Launcher"_s, u"-"_s, u"&Contact Manager"_s, u"-"_s, u"&Diary"_s,
                          u"-"_s, u"&Preferences..."_s, u"-"_s, u"&Minimize to Tray"_s, u"E&xit Quillory"_s,
                          u"-"_s, u"Shut Do&wn Computer"_s}));
    const QMenu* tray = app.window->trayIcon().menu();
    QCOMPARE(menuTexts(tray),
             (QStringList{u"&Help"_s, u"-"_s, u"Shut Do&wn Computer"_s, u"-"_s, u"&Tools"_s, u"Stu&ff"_s,
                          u"&Shortcuts"_s, u"-"_s, u"E&xit Quillory"_s, u"-"_s, u"Show/Hide &Quillory"_s}));
    QCOMPARE(menuTexts(app.window->findChild<QMenu*>(u"TrayToolsMenu"_s)),
             (QStringList{u"&E-mail Client"_s, u"-"_s, u"&Quick Dial"_s, u"Quick &Note"_s, u"-"_s,
                          u"&Backup Wizard"_s, u"-"_s, u"S&ync Now"_s}));
    // Only the entries after the first six are compared: the sync commands at the end of Tools.
    QCOMPARE(menuTexts(app.window->findChild<QMenu*>(u"ToolsMenu"_s)).mid(6),
             (QStringList{u"-"_s, u"S&ync Now"_s, u"Sync &Account..."_s}));
    QCOMPARE(app.window->windowTitle(), u"Quillory v1.0"_s);
    QCOMPARE(app.window->trayIcon().hint(), u"Quillory"_s);
}

void TestMainWindow::trayMenuMargin() {
    // A menu on its own, so the margin can be checked without the tray.
    TrayMenu menu;
    menu.addAction(u"&Help"_s);
    menu.addAction(u"Show/Hide &Quillory"_s);
    menu.addAction(u"E&xit Quillory"_s);
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    const QImage image = menu.grab().toImage();
    QVERIFY(image.height() > 20);
    // Blue at the top of the margin, dark blue at the bottom, the menu's own colours beyond it.
    const QColor top = image.pixelColor(TrayMenu::MarginWidth - 2, 1);
    const QColor bottom = image.pixelColor(TrayMenu::MarginWidth - 2, image.height() - 1);
    // The top is blue with no red; the bottom's blue between 50 and 90 is the darker end of the
    // gradient.
    QCOMPARE(top.red(), 0);
    QVERIFY(top.blue() > 240);
    QVERIFY(bottom.blue() < 90 && bottom.blue() > 50);
    // Beyond the margin, either channel above 150 accepts the style's light background.
    QVERIFY(image.pixelColor(TrayMenu::MarginWidth + 4, image.height() / 2).blue() > 150 ||
            image.pixelColor(TrayMenu::MarginWidth + 4, image.height() / 2).red() > 150);
    // The text is white and inside the margin.
    bool white = false;
    // At least one pixel inside the margin must be bright: the white caption.
    for (int y = 0; y < image.height() && !white; ++y) {
        for (int x = 0; x < TrayMenu::MarginWidth; ++x)
            white = white || image.pixelColor(x, y).lightness() > 200;
    }
    QVERIFY(white);
    // The menu items start to the right of the margin.
    QVERIFY(menu.actionGeometry(menu.actions().first()).left() >= TrayMenu::MarginWidth);
}

void TestMainWindow::helpTopicOfChildOnF1() {
    AppFixture app({u"TFrmSchedule"_s});
    TFrmMDIMain& window = *app.window;
    window.start();
    QTRY_VERIFY(window.isShown());
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.runAction(u"ScheduleEvent"_s);
    ChildWindow* child = window.children().find(u"TFrmSchedule"_s);
    // The label is given a focus policy, so that F1 is pressed in the child window's own widget.
    child->centralWidget()->setFocusPolicy(Qt::StrongFocus);
    child->centralWidget()->setFocus();
    QTRY_VERIFY(child->centralWidget()->hasFocus());
    QTest::keyClick(child->centralWidget(), Qt::Key_F1);
    QTRY_VERIFY(window.helpViewer() && window.helpViewer()->isVisible());
    // The child's topic 6, or the contents where the topic has no page.
    const QUrl topic6 = HelpViewer::topicPage(6);
    QCOMPARE(window.helpViewer()->currentPage(), topic6.isEmpty() ? HelpViewer::contentsPage() : topic6);

    // showHelp() with topic 15 opens that topic's page, whose text is checked below.
    window.showHelp(15);
    QCOMPARE(window.helpViewer()->currentPage(), HelpViewer::topicPage(15));
    QVERIFY(window.helpViewer()->findChild<QTextBrowser*>()->toPlainText().contains(u"Minimize to Tray"_s));
    window.action(u"HelpContentsEvent"_s)->trigger();
    QCOMPARE(window.helpViewer()->currentPage(), HelpViewer::contentsPage());
    // Unlike topic 6 above, topic 1 must have a page of its own.
    QVERIFY(!HelpViewer::topicPage(1).isEmpty());
}

void TestMainWindow::helpFromModalDialogs_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("topic");
    // Columns: the dialog's name in modalDialogs(), a button to press instead of F1, and the topic
    // expected.
    QTest::newRow("F1 in the tip of the day") << u"tip of the day"_s << QString() << 1;
    QTest::newRow("F1 in About") << u"About"_s << QString() << 1;
    QTest::newRow("Author in About") << u"About"_s << u"AuthorButton"_s << 5;
    QTest::newRow("F1 in the start-up password") << u"start-up password"_s << QString() << 1;
    QTest::newRow("F1 in the Diary password") << u"Diary password"_s << QString() << 9;
    QTest::newRow("F1 in Add Shortcut") << u"Add Shortcut"_s << QString() << 14;
    QTest::newRow("F1 in Remove Shortcut") << u"Remove Shortcut"_s << QString() << 14;
    QTest::newRow("F1 in the Add Schedule Event wizard") << u"Add Schedule Event wizard"_s << QString() << 6;
    QTest::newRow("F1 in the Add Launcher Event wizard") << u"Add Launcher Event wizard"_s << QString() << 7;
    QTest::newRow("F1 in the Backup wizard") << u"Backup wizard"_s << QString() << 13;
    QTest::newRow("F1 in the sync account") << u"Sync account"_s << QString() << 16;
    QTest::newRow("Help in the sync account") << u"Sync account"_s << u"HelpButton"_s << 16;
}

// Help asked for from a modal dialog opens over it and can be used: not blocked by the dialog,
// fitted on the screen, Back and Forward, the contents list in step, closed by Esc.
void TestMainWindow::helpFromModalDialogs() {
    QFETCH(QString, dialog);
    QFETCH(QString, button);
    QFETCH(int, topic);
    AppFixture app;
    TFrmMDIMain& window = *app.window;
    window.start();
    QTRY_VERIFY(window.isShown());
    // Built here and opened by exec() below, so the check runs inside the dialog's own event loop.
    const std::unique_ptr<QDialog> asking = modalDialogs().value(dialog)(app);

    bool checked = false;
    whenModal<QDialog>([&](QDialog* shown) {
        QVERIFY(QTest::qWaitForWindowActive(shown));
        if (button.isEmpty())
            QTest::keyClick(shown, Qt::Key_F1);
        else
            child<QPushButton>(shown, button)->click();
        QTRY_VERIFY(window.helpViewer() && window.helpViewer()->isVisible());
        HelpViewer* viewer = window.helpViewer();
        // The help viewer, not the asking dialog, is now the active modal widget, so the dialog
        // does not block it.
        QCOMPARE(QApplication::activeModalWidget(), viewer);
        QCOMPARE(viewer->currentPage(), HelpViewer::topicPage(topic));
        QVERIFY(!viewer->currentIndexEntry().isEmpty());
        QVERIFY(viewer->screen()->availableGeometry().contains(viewer->geometry()));
        QVERIFY(!viewer->findChild<QTextBrowser*>()->accessibleName().isEmpty());

        // Back from the topic goes to the contents page, so help has the contents in its history
        // before the topic.
        child<QPushButton>(viewer, u"BackButton"_s)->click();
        QCOMPARE(viewer->currentPage(), HelpViewer::contentsPage());
        QCOMPARE(viewer->currentIndexEntry(), u"Contents"_s);
        child<QPushButton>(viewer, u"ForwardButton"_s)->click();
        QCOMPARE(viewer->currentPage(), HelpViewer::topicPage(topic));

        QTRY_VERIFY(viewer->isActiveWindow());
        // Escape closes the viewer, and the asking dialog becomes the active modal widget again.
        QTest::keyClick(viewer, Qt::Key_Escape);
        QTRY_VERIFY(!viewer->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), shown);
        checked = true;
        // reject() ends exec(), so the test goes on to check that the callback ran.
        shown->reject();
    });
    asking->exec();
    QVERIFY(checked);
}

// The command opens the dialog modally with the tray icon off (the program cannot be hidden
// or ended from under it); Cancel closes it, brings the icon back and writes no file.
void TestMainWindow::preferencesCancelledWritesNothing() {
    AppFixture app;
    TFrmMDIMain& window = *app.window;
    window.start();
    QTRY_VERIFY(window.isShown());
    QAction* command = window.action(u"PreferencesEvent"_s);
    QCOMPARE(command->text(), u"&Preferences..."_s);
    QVERIFY(command->isEnabled());
    QVERIFY(window.trayIcon().isActive());
    // A snapshot of every file under the home, compared after Cancel to show that nothing was
    // written.
    const QMap<QString, QByteArray> before = filesUnder(app.home.root());

    bool checked = false;
    whenModal<TFrmPreferences>([&](TFrmPreferences* dialog) {
        QCOMPARE(dialog->windowTitle(), u"Preferences"_s);
        QCOMPARE(dialog->parentWidget(), &window);
        QCOMPARE(QApplication::activeModalWidget(), dialog);
        // The tray icon is off while the dialog is open.
        QVERIFY(!window.trayIcon().isActive());
        button(dialog, u"CancelButton"_s)->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        checked = true;
    });
    command->trigger();
    QVERIFY(checked);
    // Closing the dialog brings the tray icon back and leaves no modal widget.
    QVERIFY(window.trayIcon().isActive());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(filesUnder(app.home.root()), before);
}

// Once started, "Sync Now" runs the service and its status shows in the status bar; the
// account dialog's OK writes the account and the service takes it up.
void TestMainWindow::syncCommandsReachTheService() {
    AppFixture app;
    TFrmMDIMain& window = *app.window;
    window.start();
    QTRY_VERIFY(window.isShown());
    SyncService* service = window.syncService();
    QVERIFY(service);
    QSignalSpy changed(service, &SyncService::statusChanged);
    window.action(u"SyncNowEvent"_s)->trigger();
    // Polled, because the status may change only after trigger() returns.
    QTRY_VERIFY(!changed.isEmpty());
    QCOMPARE(window.statusPanels().panelText(0), service->status());

    bool checked = false;
    whenModal<TFrmSyncAccount>([&](TFrmSyncAccount* dialog) {
        QCOMPARE(dialog->parentWidget(), &window);
        QVERIFY(!window.trayIcon().isActive());
        // A bare host name is typed; the server stored below is that name as an https URL with a
        // trailing slash.
        child<QLineEdit>(dialog, u"ServerEdit"_s)->setText(u"dav.example.org"_s);
        child<QSpinBox>(dialog, u"MinutesSpin"_s)->setValue(20);
        button(dialog, u"OKButton"_s)->click();
        checked = true;
    });
    window.action(u"SyncAccountEvent"_s)->trigger();
    QVERIFY(checked);
    QVERIFY(window.trayIcon().isActive());
    QCOMPARE(app.services->store.read(Settings::SyncServer), u"https://dav.example.org/"_s);
    QCOMPARE(app.services->store.read(Settings::SyncMinutes), 20);
    // Still no collection chosen: the service, restarted with the account, has none to sync.
    changed.clear();
    window.action(u"SyncNowEvent"_s)->trigger();
    QTRY_VERIFY(!changed.isEmpty());
    QCOMPARE(window.statusPanels().panelText(0), service->status());
}

// Contacts a sync wrote to the address book's file appear in the open Contact Manager.
void TestMainWindow::contactManagerShowsWhatASyncWrote() {
    AppFixture app;
    TFrmMDIMain& window = *app.window;
    window.start();
    QTRY_VERIFY(window.isShown());
    // The real Contact Manager in place of the fixture's empty entry, over the ready data folder.
    for (const ChildWindowEntry& entry : contactsWindows()) {
        if (entry.className == TFrmContactManager::className())
            app.registry->add(entry);
    }
    const QString dataDir = app.home.folders().dataDir();
    // Polled, because the contact tables are made after the window is up.
    QTRY_VERIFY(QFile::exists(dataDir + u'/' + ContactTables::contactsFile));
    // open() gives null when the window fails, and the last dialog text then says why.
    auto* manager = qobject_cast<TFrmContactManager*>(window.children().open(TFrmContactManager::className()));
    QVERIFY2(manager, qPrintable(app.dialogs->lastText()));
    const int before = manager->contacts().recordCount();
    {
        // A second handle on the contacts file; its scope closes it before the manager is checked.
        auto written = ContactTables::openContacts(dataDir);
        written->insert();
        written->setText(u"SurName"_s, u"Synced"_s);
        written->post();
    }
    // The write alone does not reach the open manager; only contactsChanged makes it read the file
    // again.
    QCOMPARE(manager->contacts().recordCount(), before);
    Q_EMIT window.syncService()->contactsChanged();
    QCOMPARE(manager->contacts().recordCount(), before + 1);
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
