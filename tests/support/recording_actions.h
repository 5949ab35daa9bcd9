#pragma once

#include "core/app_context.h"

#include <QStringList>
#include <functional>

// The main window's side as a child window sees it, recorded for the test.
struct RecordingActions : MainWindowActions {
    QStringList actions;
    QStringList reported;
    QStringList logged;
    QList<int> helpTopics;
    int modalsRun = 0;
    void runAction(const QString& name) override { actions.append(name); }
    void reportError(const QString& message) override { reported.append(message); }
    void logError(const QString& message) override { logged.append(message); }
    void showHelp(int topic) override { helpTopics.append(topic); }
    void runModal(const std::function<void()>& dialog) override {
        ++modalsRun;
        dialog();
    }
};
