#pragma once

#include "app/app_services.h"
#include "app/child_window_classes.h"
#include "app/frm_mdi_main.h"
#include "app/startup_dialogs.h"
#include "manual_clock.h"
#include "core/app_error.h"
#include "recording_shell.h"
#include "widgets/child_window.h"
#include "widgets/child_window_registry.h"
#include "scripted_dialogs.h"
#include "temp_home.h"

#include <QLabel>
#include <functional>
#include <memory>

// A child window class of the test's own, registered under a real class name.
class TestChild : public ChildWindow {
    Q_OBJECT
public:
    TestChild(AppContext& context, const QString& className)
        : ChildWindow(context, className, 6) {
        setWindowTitle(className);
        setCentralWidget(new QLabel(className, this));
        resize(240, 160);
    }
    bool canClose() override {
        ++closeQueries;
        return allowClose;
    }
    QString load() override {
        if (!loadFailure.isEmpty())
            throw AppError(loadFailure);
        return loadNotice;
    }
    static inline bool allowClose = true;
    static inline int closeQueries = 0;
    // What load() says about part of the data, or raises for all of it.
    static inline QString loadNotice;
    static inline QString loadFailure;
};

// The start-up password prompt and the tip of the day as a test answers them.
struct ScriptedStartup final : StartupDialogs {
    std::function<bool()> answerPassword = [] { return true; };
    int tipsShown = 0;
    bool askStartupPassword(QWidget*) override { return answerPassword(); }
    void showTips(QWidget*) override { ++tipsShown; }
};

// One whole program in the test process: a fresh home, the services, the registry with test
// children for the classes given, and the main window. restart() ends the window (not the
// home) and builds a new one, as the next start of the program would.
class AppFixture {
public:
    explicit AppFixture(QStringList childClasses = {})
        : m_childClasses(std::move(childClasses)) {
        TestChild::allowClose = true;
        TestChild::closeQueries = 0;
        TestChild::loadNotice.clear();
        TestChild::loadFailure.clear();
        build();
    }
    ~AppFixture() { tearDown(); }

    void build() {
        dialogs = std::make_unique<ScriptedDialogs>();
        services = std::make_unique<AppServices>(home.folders(), *dialogs, shell, clock,
                                                 [this] { ++terminateCalls; });
        // The program's own table, with test windows for the classes given and none for the rest.
        registry = std::make_unique<ChildWindowRegistry>();
        for (ChildWindowEntry entry : programWindows()) {
            const QString name = entry.className;
            entry.factory = nullptr;
            if (m_childClasses.contains(name))
                entry.factory = [name](AppContext& context) { return new TestChild(context, name); };
            registry->add(entry);
        }
        window = std::make_unique<TFrmMDIMain>(*services, *registry, startup);
    }
    void tearDown() {
        window.reset();
        registry.reset();
        services.reset();
        dialogs.reset();
    }
    void restart() {
        tearDown();
        build();
    }
    // Seconds of the shared tick, as they pass in the running program.
    void tickSeconds(int seconds) {
        for (int i = 0; i < seconds; ++i)
            Q_EMIT services->tick.ticked();
    }
    // The child windows open at the last exit, topmost first, as the layout file records them.
    void recordOpenWindows(const QStringList& topmostFirst) {
        LayoutIni& layout = services->layout;
        layout.setIntValue(QStringLiteral("MDI Children"), QStringLiteral("Count"), int(topmostFirst.size()));
        for (int i = 0; i < topmostFirst.size(); ++i)
            layout.setValue(QStringLiteral("MDI Children"), QStringLiteral("Item") + QString::number(i),
                            topmostFirst.at(i));
        layout.save();
    }

    TempHome home;
    ManualClock clock;
    RecordingShell shell;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<ChildWindowRegistry> registry;
    std::unique_ptr<TFrmMDIMain> window;
    // The start-up password and tips of the windows built from now on (none: neither is asked).
    StartupDialogs* startup = nullptr;
    int terminateCalls = 0;

private:
    QStringList m_childClasses;
};
