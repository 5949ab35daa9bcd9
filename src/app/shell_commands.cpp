/*
 * Connects the main window's shortcut menus and its Add Shortcut, Remove Shortcut, About and Check
 * for New Version actions to their handlers. It also supplies the start-up password prompt and the
 * tip dialog. The Shortcuts object exists from construction, but the VersionCheck is created only
 * in attach, so versionCheck() returns null until attach has run.
 */
#include "shell_commands.h"

#include "app_services.h"
#include "frm_about.h"
#include "frm_mdi_main.h"
#include "frm_password.h"
#include "frm_tips.h"
#include "core/guarded_slot.h"
#include "core/password_store.h"
#include "core/settings_names.h"
#include "shortcuts.h"
#include "version_check.h"

#include <QAction>
#include <QMenu>
#include <QUrl>

using namespace Qt::StringLiterals;

ShellCommands::ShellCommands(AppServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_shortcuts(std::make_unique<Shortcuts>(services.store, services.dialogs, services.shell)) {}

ShellCommands::~ShellCommands() = default;

void ShellCommands::attach(TFrmMDIMain& main) {
    QList<QMenu*> menus;
    // A menu the window does not have is skipped, so shortcut items go only into the menus that
    // were found.
    for (const QString& name : {u"ShortcutsMenu"_s, u"TrayShortcutsMenu"_s, u"ShortcutsDropDownMenu"_s}) {
        if (auto* menu = main.findChild<QMenu*>(name))
            menus.append(menu);
    }
    m_shortcuts->setMenus(menus);

    // The check is a child of this object, shows its messages over the main window, and opens
    // pages through the window's web shell.
    m_versionCheck = new VersionCheck(m_services.dialogs, main.webShell(),
                                      m_services.folders.versionFilePath(), &main, this);

    // Each named action is enabled and connected here. main.action(name) must return an action,
    // because its result is used without a check.
    const auto command = [&main, this](const QString& name, auto handler) {
        QAction* action = main.action(name);
        action->setEnabled(true);
        guardedConnect(action, &QAction::triggered, this, handler, main);
    };
    TFrmMDIMain* window = &main;
    command(u"AddShortcutEvent"_s, [this, window] {
        window->runModal([this, window] { m_shortcuts->AddShortcutEventExecute(window); });
    });
    command(u"RemoveShortcutEvent"_s, [this, window] {
        window->runModal([this, window] { m_shortcuts->RemoveShortcutEventExecute(window); });
    });
    command(u"AboutEvent"_s, [this, window] { showAbout(*window); });
    command(u"UpdateEvent"_s, [this] { m_versionCheck->start(m_services.webHost()); });
}

bool ShellCommands::askStartupPassword(QWidget* parent) {
    const PasswordStore password(m_services.store, Settings::StartupPassword);
    // The switch alone, without a password behind it, would lock the user out for good.
    if (!password.isSet())
        return true;
    TFrmPassword prompt([&password](const QString& entry) { return password.verify(entry); },
                        m_services.dialogs, parent);
    // Closing the prompt any way other than accepting it returns false.
    return prompt.exec() == QDialog::Accepted;
}

void ShellCommands::showTips(QWidget* parent) {
    TFrmTips tips(m_services.store, parent);
    tips.exec();
}

void ShellCommands::showAbout(TFrmMDIMain& main) {
    main.runModal([this, &main] {
        TFrmAbout about(
            main.webShell(), QUrl(u"http://"_s + m_services.webHost() + u"/quillory/"_s),
            m_services.supportAddress(), [&main](int topic) { main.showHelp(topic); }, &main);
        about.exec();
    });
}
