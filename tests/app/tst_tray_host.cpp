#include "app/tray_icon.h"
#include "app_fixture.h"
#include "core/settings_names.h"

#include <QAction>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// On a real X display (Xvfb), first without a notification area, then with a tray host
// (trayer), then without again: every command that hides in the tray asks whether there is
// one when it runs, and without one the window is minimized to the task bar, never out of reach.
class TestTrayHost : public QObject {
    Q_OBJECT
private slots:
    void hidesInTheTrayOnlyWhileThereIsOne();

private:
    // Each command that puts the program in the tray, from the shown window.
    static void checkEveryWayToTheTray(AppFixture& app, bool trayHost);
};

void TestTrayHost::checkEveryWayToTheTray(AppFixture& app, bool trayHost) {
    TFrmMDIMain& window = *app.window;
    const QList<std::pair<QString, std::function<void()>>> commands{
        {u"close box"_s,
         [&window] {
             window.close();
         }},
        {u"Minimize to Tray"_s,
         [&window] {
             window.action(u"MinimizeToTrayEvent"_s)->trigger();
         }},
        {u"Show/Hide"_s,
         [&window] {
             window.action(u"ShowHideEvent"_s)->trigger();
         }},
        {u"start-up choice"_s,
         [&app] {
             // A start with "Start Minimized".
             app.services->store.write(Settings::FirstRun, false);
             app.services->store.write(Settings::ShowTipsAtStartup, false);
             app.services->store.write(Settings::StartMinimized, true);
             app.restart();
             app.window->start();
         }},
    };
    for (const auto& [name, command] : commands) {
        app.window->restoreFromTray();
        QTRY_VERIFY(app.window->isVisible() && !app.window->isMinimized());
        command();
        TFrmMDIMain& now = *app.window;
        QTRY_VERIFY2(!now.isShown(), qPrintable(name));
        QVERIFY2(now.trayIcon().isActive(), qPrintable(name));
        if (trayHost) {
            QTRY_VERIFY2(!now.isVisible(), qPrintable(name));
        } else {
            QTRY_VERIFY2(now.isVisible() && now.isMinimized(), qPrintable(name));
        }
    }
}

void TestTrayHost::hidesInTheTrayOnlyWhileThereIsOne() {
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    AppFixture app;
    app.window->start();
    QTRY_VERIFY(app.window->isShown());

    QVERIFY(!TrayIcon::canHideInTray());
    checkEveryWayToTheTray(app, false);

    QProcess trayer;
    trayer.start(u"trayer"_s, {u"--edge"_s, u"top"_s, u"--align"_s, u"right"_s});
    QVERIFY(trayer.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(TrayIcon::canHideInTray(), 20000);
    checkEveryWayToTheTray(app, true);

    trayer.terminate();
    QVERIFY(trayer.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!TrayIcon::canHideInTray(), 20000);
    checkEveryWayToTheTray(app, false);
}

QTEST_MAIN(TestTrayHost)
#include "tst_tray_host.moc"
