/*
 * Tests the shell commands end to end in the running main window. Program builds the services, the
 * commands and the window in one process, with scripted message dialogs and a manual clock. Each
 * test writes settings before starting, as a previous run would have left them. The password
 * prompt, the tips and the add-shortcut dialog are answered through whenModal, which is registered
 * before the call that opens them. Results are read back from the settings store, the autostart
 * entry, the menus, the recorded URLs and the scripted dialogs' record of what was asked.
 */
#include "app/app_services.h"
#include "app/frm_about.h"
#include "app/frm_add_shortcut.h"
#include "app/frm_mdi_main.h"
#include "app/frm_password.h"
#include "app/frm_tips.h"
#include "app/shell_commands.h"
#include "app/shortcuts.h"
#include "app/tray_icon.h"
#include "app/version_check.h"
#include "file_contents.h"
#include "http_test_server.h"
#include "manual_clock.h"
#include "modal_driver.h"
#include "core/autostart.h"
#include "widgets/child_window_registry.h"
#include "widgets/help_viewer.h"
#include "core/password_store.h"
#include "core/settings_names.h"
#include "core/shell.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "url_recorder.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The whole program in the test process with the shell's dialogs attached, as main() builds it.
// Settings can be written between the services and the window, as a previous run left them.
struct Program {
    TempHome home;
    ScriptedDialogs dialogs;
    DesktopShell shell;
    ManualClock clock;
    ChildWindowRegistry registry;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<ShellCommands> commands;
    std::unique_ptr<TFrmMDIMain> window;
    int terminateCalls = 0;

    Program() {
        // The callback passed last only counts its calls in terminateCalls, so a test can look at
        // that count instead of losing its process.
        services = std::make_unique<AppServices>(home.folders(), dialogs, shell, clock,
                                                 [this] { ++terminateCalls; });
    }
    ~Program() {
        // The window goes first because it holds a pointer to the commands, and both go before the
        // services they were built on.
        window.reset();
        commands.reset();
    }
    SettingsStore& store() { return services->store; }
    void open() {
        commands = std::make_unique<ShellCommands>(*services);
        window = std::make_unique<TFrmMDIMain>(*services, registry, commands.get());
        // attach needs the finished window, so it comes after the window's construction. The
        // window and the commands then refer to each other.
        commands->attach(*window);
    }
    void start() {
        open();
        window->start();
    }
    // Neither tips nor the tray at start: the window is simply shown.
    void plainStart() {
        store().write(Settings::ShowTipsAtStartup, false);
        store().write(Settings::StartMinimized, false);
    }
    void setStartupPassword(const QString& password) {
        PasswordStore(store(), Settings::StartupPassword).set(password);
        // Writes FloatLeftX along with the password. switchWithoutPasswordDoesNotLockOut writes
        // FloatLeftX alone and checks that the window still opens.
        store().write(Settings::FloatLeftX, u"1"_s);
    }
};

// All entries go into the same prompt, each followed by OK. The prompt must stay open after a
// wrong entry for the next one to land. whenModal rejects the prompt if it is still open after the
// last entry.
void enterPasswords(const QStringList& entries) {
    whenModal<TFrmPassword>([entries](TFrmPassword* prompt) {
        for (const QString& entry : entries) {
            QTest::keyClicks(child<QLineEdit>(prompt, u"PasswordEdit"_s), entry);
            QTest::mouseClick(child<QPushButton>(prompt, u"OKButton"_s), Qt::LeftButton);
        }
    });
}
} // namespace

// The shell's dialogs at their places in the running main window: the start-up choice, the
// first run, the Shortcuts, About and Check for New Version commands.
class TestShellCommands : public QObject {
    Q_OBJECT
private slots:
    void passwordThenStart_data();
    void passwordThenStart();
    void refusedPasswordEndsTheProgram();
    void switchWithoutPasswordDoesNotLockOut();
    void firstRunWritesTheAutostartEntryOnce();
    void shortcutCommands();
    void aboutCommand();
    void updateCommandAsksTheWebHost();
};

void TestShellCommands::passwordThenStart_data() {
    QTest::addColumn<bool>("tips");
    QTest::addColumn<bool>("minimized");
    QTest::newRow("shown") << false << false;
    QTest::newRow("to the tray") << false << true;
    QTest::newRow("tips first") << true << true;
}

void TestShellCommands::passwordThenStart() {
    QFETCH(bool, tips);
    QFETCH(bool, minimized);
    Program p;
    p.store().write(Settings::ShowTipsAtStartup, tips);
    p.store().write(Settings::StartMinimized, minimized);
    p.store().write(Settings::FirstRun, false);
    p.setStartupPassword(u"Secret1"_s);
    p.open();

    // Two warnings, one for each wrong entry: "secret1" differs only in case and "Secret" is too
    // short. The third entry, Secret1, is accepted.
    p.dialogs.expectWarn();
    p.dialogs.expectWarn();
    bool tipsBeforePassword = false;
    enterPasswords({u"secret1"_s, u"Secret"_s, u"Secret1"_s});
    if (tips)
        whenModal<TFrmTips>([&](TFrmTips*) { tipsBeforePassword = p.dialogs.asked().size() < 2; });
    p.window->start();
    QCOMPARE(p.dialogs.asked().size(), 2);
    QCOMPARE(p.dialogs.lastText(), u"Invalid Password!"_s);
    QVERIFY(!p.window->isTerminating());
    if (tips)
        QTRY_VERIFY(p.store().read(Settings::TipNo) == 1);
    QVERIFY(!tipsBeforePassword);
    // Where minimized is true, the window stays hidden and only the tray icon shows. The icon is
    // active in every row.
    QTRY_COMPARE(p.window->isShown(), !minimized);
    QVERIFY(p.window->trayIcon().isActive());
}

void TestShellCommands::refusedPasswordEndsTheProgram() {
    Program p;
    p.plainStart();
    p.setStartupPassword(u"Secret1"_s);
    p.open();
    QSignalSpy ended(p.window.get(), &TFrmMDIMain::ended);
    // Three wrong entries use up the prompt, so three warnings are expected, and the window emits
    // ended once without ever being shown.
    for (int i = 0; i < 3; ++i)
        p.dialogs.expectWarn();
    enterPasswords({u"a"_s, u"b"_s, u"c"_s});
    p.window->start();
    QTRY_COMPARE(ended.size(), 1);
    QVERIFY(!p.window->isShown());
}

void TestShellCommands::switchWithoutPasswordDoesNotLockOut() {
    Program p;
    p.plainStart();
    // FloatLeftX with no stored password must neither end the program nor keep the window from
    // showing.
    p.store().write(Settings::FloatLeftX, u"1"_s);
    p.start();
    QTRY_VERIFY(p.window->isShown());
    QVERIFY(!p.window->isTerminating());
}

void TestShellCommands::firstRunWritesTheAutostartEntryOnce() {
    {
        Program p;
        p.open();
        // A fresh home starts with FirstRun set and no autostart entry. Its defaults show the
        // tips, which is why whenModal waits for them.
        QVERIFY(p.store().read(Settings::FirstRun));
        QVERIFY(!Autostart::exists());
        bool tipsShown = false;
        whenModal<TFrmTips>([&](TFrmTips* tips) {
            tipsShown = true;
            QTest::keyClick(tips, Qt::Key_Escape);
        });
        p.window->start();
        QTRY_VERIFY(tipsShown);
        QTRY_VERIFY(!p.store().read(Settings::FirstRun));
        QVERIFY(Autostart::exists());
        // The Exec line must name the running test executable, because the entry is written for
        // the path the program was started from.
        QVERIFY(readText(Autostart::entryPath())
                    .contains(Autostart::execLine(QCoreApplication::applicationFilePath())));
        // The first run never goes to the tray, though "Start Minimized" is on by default.
        QTRY_VERIFY(p.window->isShown());
    }
    {
        // An entry the user already has is left as it is.
        Program p;
        const QByteArray own = "[Desktop Entry]\nType=Application\nName=Mine\nExec=/opt/quillory/quillory\n";
        // Written before the window starts, so the first run finds an entry already there. It must
        // clear FirstRun while leaving these bytes unchanged.
        writeFile(Autostart::entryPath(), own);
        p.open();
        whenModal<TFrmTips>([](TFrmTips* tips) { QTest::keyClick(tips, Qt::Key_Escape); });
        p.window->start();
        QTRY_VERIFY(!p.store().read(Settings::FirstRun));
        QCOMPARE(readFile(Autostart::entryPath()), own);
    }
}

void TestShellCommands::shortcutCommands() {
    Program p;
    p.plainStart();
    p.start();
    bool trayOffWhileOpen = false;
    whenModal<TFrmAddShortcut>([&](TFrmAddShortcut* add) {
        // Captures the tray state while the dialog is open. After the dialog closes the icon is
        // expected to be active again.
        trayOffWhileOpen = !p.window->trayIcon().isActive();
        QTest::keyClicks(child<QLineEdit>(add, u"FileNameEdit"_s), u"/opt/tools/Editor.exe"_s);
        QTest::mouseClick(child<QPushButton>(add, u"AddShortcutButton"_s), Qt::LeftButton);
    });
    p.window->action(u"AddShortcutEvent"_s)->trigger();
    QVERIFY(trayOffWhileOpen);
    QVERIFY(p.window->trayIcon().isActive());
    // The one shortcut must appear in the main menu, the tray menu and the drop-down menu. Its
    // name is the file name without .exe, and its status tip is the full path.
    for (const QString& name : {u"ShortcutsMenu"_s, u"TrayShortcutsMenu"_s, u"ShortcutsDropDownMenu"_s}) {
        const QList<QAction*> items = p.commands->shortcuts().items(p.window->findChild<QMenu*>(name));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->text(), u"Editor"_s);
        QCOMPARE(items.first()->statusTip(), u"/opt/tools/Editor.exe"_s);
    }

    // Menus built at start show what the store holds.
    p.window.reset();
    p.commands.reset();
    // A new window and new commands rebuild the menus from the store, so finding one item shows
    // the shortcut was saved.
    p.open();
    QCOMPARE(p.commands->shortcuts().items(p.window->findChild<QMenu*>(u"TrayShortcutsMenu"_s)).size(), 1);
}

void TestShellCommands::aboutCommand() {
    Program p;
    p.plainStart();
    p.store().write(Settings::WebHost, u"127.0.0.1:8123"_s);
    p.start();
    UrlRecorder browser(u"http"_s);
    QVERIFY(p.window->action(u"AboutEvent"_s)->isEnabled());
    whenModal<TFrmAbout>([&](TFrmAbout* about) {
        QTest::mouseClick(child<QPushButton>(about, u"HomePageButton"_s), Qt::LeftButton);
        // AuthorButton opens no URL. It asks for help topic 5, which the help viewer then shows.
        QTest::mouseClick(child<QPushButton>(about, u"AuthorButton"_s), Qt::LeftButton);
    });
    p.window->action(u"AboutEvent"_s)->trigger();
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(u"http://127.0.0.1:8123/quillory/"_s)});
    QVERIFY(p.window->helpViewer());
    QCOMPARE(p.window->helpViewer()->currentPage(), HelpViewer::topicPage(5));
    QVERIFY(!HelpViewer::topicPage(5).isEmpty());
}

void TestShellCommands::updateCommandAsksTheWebHost() {
    Program p;
    p.plainStart();
    HttpTestServer server;
    // The version file holds 1.0 followed by CR LF. The expected answer is that no update is
    // needed, so the line ending must not make the versions differ.
    QVERIFY(server.serveVersion(p.home.root() + u"/site"_s, "1.0\r\n"));
    p.store().write(Settings::WebHost, server.host());
    p.start();

    p.dialogs.expectInform();
    // The spy exists before the first trigger, so a check that ends quickly is still caught.
    QSignalSpy finished(p.commands->versionCheck(), &VersionCheck::finished);
    p.window->action(u"UpdateEvent"_s)->trigger();
    p.window->action(u"UpdateEvent"_s)->trigger(); // a second start while one runs does nothing
    QVERIFY(finished.wait(40000));
    QCOMPARE(p.dialogs.lastText(), u"You have the latest version. No need to update."_s);
    // Exactly one message was shown, so the second trigger started no second check.
    QCOMPARE(p.dialogs.asked().size(), 1);
}

QTEST_MAIN(TestShellCommands)
#include "tst_shell_commands.moc"
