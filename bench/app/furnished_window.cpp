// The yardstick for the whole-program start: a Qt Widgets program with the same furniture as
// Quillory's main window and nothing else: an MDI area, a menu bar with five menus, five
// toolbars with the style's icons, a status bar with three panels and a one-second clock, a
// tray icon with a menu, and a local socket listening in $XDG_RUNTIME_DIR. It reports
// "shown" the way Quillory does and then waits to be ended.
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLocalServer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Furnished"));
    window.setCentralWidget(new QMdiArea(&window));

    QStyle* style = QApplication::style();
    int icon = QStyle::SP_TitleBarMenuButton;
    for (const char* name : {"&File", "&View", "&Tools", "&Window", "&Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(name));
        QToolBar* bar = window.addToolBar(QString::fromLatin1(name).remove(QLatin1Char('&')));
        for (int i = 0; i < 5; ++i) {
            auto* action = new QAction(style->standardIcon(QStyle::StandardPixmap(icon++ % QStyle::SP_LineEditClearButton)),
                                       QStringLiteral("Command %1").arg(i), &window);
            menu->addAction(action);
            bar->addAction(action);
        }
    }

    QLabel* panels[3];
    for (QLabel*& panel : panels) {
        panel = new QLabel(&window);
        window.statusBar()->addWidget(panel, 1);
    }
    panels[0]->setText(QStringLiteral("Ready."));
    panels[1]->setText(QStringLiteral("Status: Offline"));
    QTimer clock;
    auto showTime = [&] { panels[2]->setText(QDateTime::currentDateTime().toString(QStringLiteral("MM.dd.yyyy hh:mm:ss"))); };
    QObject::connect(&clock, &QTimer::timeout, &window, showTime);
    showTime();
    clock.start(1000);

    QMenu trayMenu;
    trayMenu.addAction(QStringLiteral("Show"));
    trayMenu.addAction(QStringLiteral("Exit"), &app, &QApplication::quit);
    QSystemTrayIcon tray(style->standardIcon(QStyle::SP_ComputerIcon));
    tray.setContextMenu(&trayMenu);
    tray.show();

    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    server.listen(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath())).filePath(QStringLiteral("furnished")));

    window.show();
    fprintf(stderr, "quillory.window: shown\n");
    return QApplication::exec();
}
