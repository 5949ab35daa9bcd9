#pragma once

#include "startup_dialogs.h"

#include <QObject>
#include <memory>

class AppServices;
class Shortcuts;
class TFrmMDIMain;
class VersionCheck;

// The shell's small dialogs and commands on the main window: the start-up password and the
// tip of the day (asked by the main window's start-up choice), the shortcut menus with Add and
// Remove, the About box and the new-version check.
class ShellCommands : public QObject, public StartupDialogs {
    Q_OBJECT
public:
    explicit ShellCommands(AppServices& services, QObject* parent = nullptr);
    ~ShellCommands() override;

    // Builds the shortcut items of the main window's three shortcut menus and connects its
    // Add Shortcut, Remove Shortcut, About and Check for New Version commands.
    void attach(TFrmMDIMain& main);

    // StartupDialogs
    bool askStartupPassword(QWidget* parent) override;
    void showTips(QWidget* parent) override;

    Shortcuts& shortcuts() const { return *m_shortcuts; }
    VersionCheck* versionCheck() const { return m_versionCheck; }

private:
    void showAbout(TFrmMDIMain& main);

    AppServices& m_services;
    std::unique_ptr<Shortcuts> m_shortcuts;
    VersionCheck* m_versionCheck = nullptr;
};
