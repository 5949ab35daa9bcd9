// What the main window's commands do.
#include "app_services.h"
#include "backup/wizard/frm_backup.h"
#include "prefs/frm_preferences.h"
#include "frm_mdi_main.h"
#include "help_key_filter.h"
#include "main_status_bar.h"
#include "widgets/child_window.h"
#include "core/dialogs.h"
#include "core/guarded_slot.h"
#include "widgets/help_viewer.h"
#include "core/shell.h"
#include "session_shutdown.h"
#include "startup_dialogs.h"
#include "sync/sync_service.h"
#include "tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QToolBar>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// Places the visible, not minimized child windows one under the other (horizontal) or side
// by side (vertical), each taking an equal share of the client area.
void tile(QMdiArea* area, Qt::Orientation orientation) {
    // Hidden and minimized frames are left where they are and take no share of the area.
    QList<QMdiSubWindow*> frames;
    for (QMdiSubWindow* frame : area->subWindowList()) {
        if (frame->isVisible() && !frame->isMinimized())
            frames.append(frame);
    }
    // Returning here also keeps count from being zero in the divisions below.
    if (frames.isEmpty())
        return;
    // Geometry is set relative to the viewport, whose rect starts at 0,0.
    const QRect client = area->viewport()->rect();
    const int count = int(frames.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* frame = frames[i];
        // A maximized frame is brought back to normal first, so that the geometry set next applies
        // to a normal frame.
        if (frame->isMaximized())
            frame->showNormal();
        if (orientation == Qt::Horizontal) {
            // Integer division: a 500-pixel-high area and 3 frames gives each frame 166 pixels,
            // and the last 2 pixels stay empty.
            const int height = client.height() / count;
            frame->setGeometry(0, i * height, client.width(), height);
        } else {
            const int width = client.width() / count;
            frame->setGeometry(i * width, 0, width, client.height());
        }
    }
}
} // namespace

// Wires the commands in four groups. First come the registry's child-window commands, each greyed
// when its class is not available. Then come the fixed commands, then the View toggles, and last
// the dialogs and the items kept greyed. This must run after buildToolbars, because the toggles
// look the bars up by name.
void TFrmMDIMain::connectActions() {
    for (const QString& name : m_registry.actionNames()) {
        QAction* command = m_actions.get(name);
        if (!command)
            continue; // a registered command the main window has no action for opens nothing
        command->setEnabled(m_registry.isAvailable(m_registry.classOfAction(name)));
        guardedConnect(command, &QAction::triggered, this, [this, name] { openChildFromAction(name); }, *this);
    }
    // Shorthand for a guarded connection to a named action. The name must exist, since get returns
    // nullptr for an unknown one.
    auto on = [this](const QString& name, auto handler) {
        guardedConnect(m_actions.get(name), &QAction::triggered, this, handler, *this);
    };
    on(u"ExitEvent"_s, [this] { ExitEventExecute(); });
    on(u"CheckMailboxEvent"_s, [this] { m_mailCheck->CheckMailboxEventExecute(); });
    on(u"SendMailEvent"_s, [this] { m_mailCheck->SendMailEventExecute(); });
    on(u"ShutDownEvent"_s, [this] { requestSystemShutDown(); });
    on(u"MinimizeToTrayEvent"_s, [this] { minimizeToTray(); });
    on(u"ShowHideEvent"_s, [this] { showHide(); });
    on(u"TileHorizontallyEvent"_s, [this] { tile(m_mdiArea, Qt::Horizontal); });
    on(u"TileVerticallyEvent"_s, [this] { tile(m_mdiArea, Qt::Vertical); });
    on(u"CascadeEvent"_s, [this] { m_mdiArea->cascadeSubWindows(); });
    on(u"MinimizeAllEvent"_s, [this] {
        for (QMdiSubWindow* frame : m_mdiArea->subWindowList())
            frame->showMinimized();
    });
    on(u"HelpContentsEvent"_s, [this] { showHelp(0); });
    // Showing the contents first creates the viewer if needed, so m_help is set before its index
    // is shown.
    on(u"IndexEvent"_s, [this] {
        showHelp(0);
        m_help->showIndex();
    });
    on(u"FAQEvent"_s, [this] { openWebPage(u"/quillory/faq/"_s); });
    on(u"HomePageEvent"_s, [this] { openWebPage(u"/quillory/"_s); });

    // Each View item is paired with the widget it shows or hides. toolbar() gives nullptr for a
    // name that buildToolbars did not create.
    const QList<std::pair<QString, QWidget*>> bars{
        {u"VMainToolbar"_s, toolbar(u"MainToolbar"_s)},
        {u"VToolsToolbar"_s, toolbar(u"ToolsToolbar"_s)},
        {u"VShortcutsToolbar"_s, toolbar(u"ShortcutsToolbar"_s)},
        {u"VWindowToolbar"_s, toolbar(u"WindowToolbar"_s)},
        {u"VHelpToolbar"_s, toolbar(u"HelpToolbar"_s)},
        {u"VStatusBar"_s, m_status},
    };
    for (const auto& [name, bar] : bars) {
        QAction* toggle = m_actions.get(name);
        // Every bar starts out checked and visible. The placement stored for these items and bars
        // can change both when it is restored.
        toggle->setChecked(true);
        connect(toggle, &QAction::triggered, this, [this, toggle, bar] { toggleBar(toggle, bar); });
        // A floating toolbar closed by its own button takes its menu item's check mark along.
        if (auto* toolbarWidget = qobject_cast<QToolBar*>(bar))
            connect(toolbarWidget, &QToolBar::visibilityChanged, toggle, &QAction::setChecked);
    }

    // Without start-up dialogs there is nothing to show tips from, so the command is greyed
    // instead of wired.
    if (m_startup)
        on(u"TipsEvent"_s, [this] { runModal([this] { m_startup->showTips(this); }); });
    else
        m_actions.get(u"TipsEvent"_s)->setEnabled(false);
    // Like the child-window commands, this first brings the window back from the tray and makes
    // sure the data folder exists. It then runs the wizard modally, with the tray icon off.
    on(u"BackupEvent"_s, [this] {
        restoreFromTray();
        ensureDataFolder();
        runModal([this] {
            TFrmBackup wizard(m_context, this);
            wizard.exec();
        });
    });
    on(u"PreferencesEvent"_s, [this] {
        runModal([this] {
            TFrmPreferences preferences(m_context, this);
            preferences.exec();
        });
    });
    // The sync commands wait for the user's session (startSync).
    on(u"SyncNowEvent"_s, [this] { m_sync->syncNow(); });
    on(u"SyncAccountEvent"_s, [this] { openSyncAccount(); });
    for (const QString& name : {u"SyncNowEvent"_s, u"SyncAccountEvent"_s})
        m_actions.get(name)->setEnabled(false);
    // The commands whose dialogs and windows this build has not got yet stay greyed.
    for (const QString& name :
         {u"AddShortcutEvent"_s, u"RemoveShortcutEvent"_s, u"UpdateEvent"_s,
          u"AboutEvent"_s})
        m_actions.get(name)->setEnabled(false);

    // The filter is installed on the whole application, so it sees the events of every object, and
    // the topic it reports goes to showHelp.
    qApp->installEventFilter(new HelpKeyFilter(
        this, [this](int topic) { showHelp(topic); }, this));
}

void TFrmMDIMain::toggleBar(QAction* toggle, QWidget* bar) {
    // The action already flipped its check mark: that is the new visibility.
    bar->setVisible(toggle->isChecked());
}

// Runs for every registry command that has an action. The window comes back from the tray and the
// data folder is checked before the child window for the action's class is opened.
void TFrmMDIMain::openChildFromAction(const QString& actionName) {
    restoreFromTray();
    ensureDataFolder();
    m_children.open(m_registry.classOfAction(actionName));
}

// Fires a command by name. An unknown or greyed command does nothing, so a disabled item cannot be
// reached this way either.
void TFrmMDIMain::runAction(const QString& actionName) {
    if (QAction* command = m_actions.get(actionName); command && command->isEnabled())
        command->trigger();
}

void TFrmMDIMain::runModal(const std::function<void()>& dialog) {
    // The tray icon is off while a modal dialog is open, so the program cannot be hidden or
    // exited from under it.
    m_tray->setActive(false);
    // The local object's destructor turns the tray back on when dialog() returns and also when it
    // throws, because the stack unwinds through it.
    struct TrayBack {
        TrayIcon* tray;
        ~TrayBack() { tray->setActive(true); }
    } back{m_tray};
    qCInfo(lcWindow, "modal dialog open");
    // Declared after back, so it is destroyed first: the closed message is logged before the tray
    // comes back.
    const auto closed = qScopeGuard([] { qCInfo(lcWindow, "modal dialog closed"); });
    dialog();
}

// The viewer is created on first use and then kept; a topic of 0 or below shows the contents page.
void TFrmMDIMain::showHelp(int topic) {
    if (!m_help)
        m_help = new HelpViewer(this);
    if (topic > 0)
        m_help->showTopic(topic);
    else
        m_help->showContents();
}

void TFrmMDIMain::openWebPage(const QString& path) {
    // The address is always http, with the host from the services followed by the given path, for
    // example /quillory/faq/.
    m_webShell.openUrl(QUrl(u"http://"_s + m_services.webHost() + path));
}

void TFrmMDIMain::openTextFile(const QString& dir, const QString& fileName) {
    // What the shell makes of the file is its own business; nothing is reported.
    m_services.shell.openFile(dir + fileName, dir);
}

// The callback passed here shows a message saying the desktop offers no shut-down dialog.
void TFrmMDIMain::requestSystemShutDown() {
    SessionShutdown::request(this, [this] {
        m_services.dialogs.inform(this, u"Quillory"_s, u"This desktop offers no shut-down dialog."_s);
    });
}

// Rebuilt from scratch before each showing. It lists the four arrangement commands, then a
// separator and one checkable item per child window, with only the active window checked.
void TFrmMDIMain::updateWindowMenu() {
    m_windowMenu->clear();
    for (const QString& name :
         {u"TileHorizontallyEvent"_s, u"TileVerticallyEvent"_s, u"CascadeEvent"_s, u"MinimizeAllEvent"_s})
        m_windowMenu->addAction(m_actions.get(name));
    const QList<QMdiSubWindow*> frames = m_mdiArea->subWindowList();
    if (!frames.isEmpty())
        m_windowMenu->addSeparator();
    for (QMdiSubWindow* frame : frames) {
        QAction* item = m_windowMenu->addAction(frame->windowTitle());
        item->setCheckable(true);
        item->setChecked(frame == m_mdiArea->activeSubWindow());
        // The item holds a QPointer, so a window that closed while the menu was open is skipped
        // instead of touched.
        connect(item, &QAction::triggered, this, [this, frame = QPointer<QMdiSubWindow>(frame)] {
            if (!frame)
                return;
            // A minimized frame is restored first, so that activating it also makes it visible.
            if (frame->isMinimized())
                frame->showNormal();
            m_mdiArea->setActiveSubWindow(frame);
        });
    }
}
