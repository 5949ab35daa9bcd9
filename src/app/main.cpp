#include "app_services.h"
#include "child_window_classes.h"
#include "frm_mdi_main.h"
#include "hint_style.h"
#include "core/app_error.h"
#include "widgets/child_window_registry.h"
#include "core/clock.h"
#include "core/guarded_slot.h"
#include "core/shell.h"
#include "core/single_instance.h"
#include "widgets/widget_dialogs.h"
#include "quillory_application.h"
#include "shell_commands.h"
#include "termination_signal.h"

#include <QTimer>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    QuilloryApplication app(argc, argv);
    // From here on SIGTERM ends the program the ordinary way, at whatever step it comes.
    TerminationSignal termination;
    QApplication::setApplicationName(u"Quillory"_s);
    QApplication::setDesktopFileName(u"quillory"_s);

    // One running copy per user: a second start brings the first forward, hands over its
    // command line, and ends.
    // (The handed-over command line carries no request the program acts on.)
    const QStringList arguments = QApplication::arguments().mid(1);
    SingleInstance instance;
    if (instance.notifyRunningCopy(arguments))
        return 0;
    if (!instance.becomeRunningCopy()) {
        // Another copy started at the same moment and won.
        if (instance.notifyRunningCopy(arguments))
            return 0;
        qWarning("Quillory cannot be reached by a second start: %s", qUtf8Printable(instance.errorString()));
    }

    // The main window hides in the tray and dialogs close while it is hidden: the program
    // ends only when the main window has closed for good.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new HintStyle);

    // Until the main window takes over, SIGTERM ends the program wherever the start stands,
    // also under the dialog that says why it cannot start.
    const QMetaObject::Connection endBeforeWindow = QObject::connect(
        &termination, &TerminationSignal::received, &app, [] { QCoreApplication::exit(1); });

    WidgetDialogs dialogs;
    DesktopShell shell;
    SystemClock clock;
    std::unique_ptr<AppServices> services;
    try {
        services = std::make_unique<AppServices>(AppFolders::fromEnvironment(), dialogs, shell, clock,
                                                 [] { QCoreApplication::exit(0); });
    } catch (const AppError& error) {
        // No error log without the user's folder: the journal keeps the standard error stream.
        std::fprintf(stderr, "Quillory: %s\n", qUtf8Printable(error.message()));
        std::fflush(stderr);
        dialogs.warn(nullptr, u"Quillory"_s, error.message());
        return 1;
    }
    app.setErrorSink([&services](const QString& message) { services->errors.handle(message); });

    ChildWindowRegistry registry;
    registerChildWindows(registry);

    ShellCommands shellCommands(*services);
    std::unique_ptr<TFrmMDIMain> window;
    try {
        window = std::make_unique<TFrmMDIMain>(*services, registry, &shellCommands);
        shellCommands.attach(*window);
        TFrmMDIMain* frame = window.get();
        guardedConnect(&instance, &SingleInstance::showRequested, frame, &TFrmMDIMain::showRequested, *frame);
        QObject::connect(frame, &TFrmMDIMain::ended, &app, &QCoreApplication::quit);
        QObject::disconnect(endBeforeWindow);
        guardedConnect(&termination, &TerminationSignal::received, frame, &TFrmMDIMain::terminate, *frame);
        // The start-up choice runs in the event loop, so that ending the program from one of
        // its dialogs ends the loop too.
        QTimer::singleShot(0, frame, [frame] { runGuarded(*frame, [frame] { frame->start(); }); });
    } catch (const AppError& error) {
        // The program could not start (the settings or the layout file are unusable).
        services->errors.handle(error.message());
        return 1;
    }
    return QApplication::exec();
}
