// The main window's menus, toolbars and tray menu.
#include "app_services.h"
#include "frm_mdi_main.h"
#include "tray_menu.h"
#include "widgets/theme_icon.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A separator is written "-" in the lists below.
void addItems(QMenu* menu, const MainActions& actions, const QStringList& names) {
    // Every name other than the separator must exist in MainActions, because get gives nullptr
    // otherwise.
    for (const QString& name : names) {
        if (name == u"-"_s)
            menu->addSeparator();
        else
            menu->addAction(actions.get(name));
    }
}

// The new menu goes into the menu into when one is given, otherwise into the menu bar; so one of
// the two must not be null.
QMenu* addMenu(QWidget* parent, QMenu* into, QMenuBar* bar, const QString& title, const QString& objectName) {
    auto* menu = new QMenu(title, parent);
    menu->setObjectName(objectName);
    if (into)
        into->addMenu(menu);
    else
        bar->addMenu(menu);
    return menu;
}

// One toolbar: its object name, its caption and the command names it shows, in order.
struct ToolbarSpec {
    QString name;
    QString caption;
    QStringList actions;
};

// Freedesktop icon names that fit each command; the arrangement of child windows has no
// standard name, so those keep the style's pictures.
QIcon actionIcon(const QString& name) {
    struct Choice {
        QString action;
        QString themeName;
        QStyle::StandardPixmap stylePicture;
    };
    static const QList<Choice> choices{
        {u"ScheduleEvent"_s, u"appointment-new"_s, QStyle::SP_FileDialogInfoView},
        {u"LauncherEvent"_s, u"system-run"_s, QStyle::SP_MediaPlay},
        {u"ContactManagerEvent"_s, u"contact-new"_s, QStyle::SP_DirHomeIcon},
        {u"DiaryEvent"_s, u"x-office-document"_s, QStyle::SP_FileIcon},
        {u"PreferencesEvent"_s, u"preferences-system"_s, QStyle::SP_FileDialogDetailedView},
        {u"ExitEvent"_s, u"application-exit"_s, QStyle::SP_DialogCloseButton},
        {u"EmailClientEvent"_s, u"mail-message-new"_s, QStyle::SP_CommandLink},
        {u"QuickDialEvent"_s, u"call-start"_s, QStyle::SP_DriveNetIcon},
        {u"QuickNoteEvent"_s, u"accessories-text-editor"_s, QStyle::SP_FileDialogContentsView},
        {u"BackupEvent"_s, u"document-save"_s, QStyle::SP_DialogSaveButton},
        {u"AddShortcutEvent"_s, u"list-add"_s, QStyle::SP_FileDialogNewFolder},
        {u"RemoveShortcutEvent"_s, u"list-remove"_s, QStyle::SP_TrashIcon},
        {u"CheckMailboxEvent"_s, u"mail-send-receive"_s, QStyle::SP_BrowserReload},
        {u"SyncNowEvent"_s, u"view-refresh"_s, QStyle::SP_BrowserReload},
        {u"SendMailEvent"_s, u"mail-send"_s, QStyle::SP_CommandLink},
        {u"TileHorizontallyEvent"_s, QString(), QStyle::SP_TitleBarShadeButton},
        {u"TileVerticallyEvent"_s, QString(), QStyle::SP_TitleBarUnshadeButton},
        {u"CascadeEvent"_s, QString(), QStyle::SP_TitleBarNormalButton},
        {u"MinimizeAllEvent"_s, QString(), QStyle::SP_TitleBarMinButton},
        {u"HelpContentsEvent"_s, u"help-contents"_s, QStyle::SP_DialogHelpButton},
        {u"TipsEvent"_s, u"dialog-information"_s, QStyle::SP_MessageBoxInformation},
        {u"HomePageEvent"_s, u"go-home"_s, QStyle::SP_ComputerIcon},
        {u"AboutEvent"_s, u"help-about"_s, QStyle::SP_MessageBoxQuestion},
        {u"ShortcutsButton"_s, u"document-open"_s, QStyle::SP_DirLinkIcon},
    };
    // A linear search over the 24 rows. A name with no row, such as the View toggles, gets a null
    // icon, and the caller then leaves its icon unset.
    for (const Choice& choice : choices) {
        if (choice.action == name)
            return ThemeIcon::get(choice.themeName, choice.stylePicture);
    }
    return {};
}
} // namespace

// Built twice, once for the menu bar and once inside the tray menu. Each copy records its trailing
// separator and itself, so that buildTextFileItems can append the text files to both copies.
QMenu* TFrmMDIMain::buildHelpMenu(QWidget* parent, const QString& objectName) {
    auto* menu = new QMenu(u"&Help"_s, parent);
    menu->setObjectName(objectName);
    addItems(menu, m_actions,
             {u"HelpContentsEvent"_s, u"IndexEvent"_s, u"TipsEvent"_s, u"-"_s, u"UpdateEvent"_s, u"-"_s,
              u"FAQEvent"_s, u"HomePageEvent"_s, u"-"_s, u"AboutEvent"_s});
    m_textFileSeparators.append(menu->addSeparator());
    m_helpMenus.append(menu);
    return menu;
}

// The menu bar gets Stuff, View, Tools, Shortcuts, Window and Help in that order. The Window
// menu's contents come from updateWindowMenu: once now, and again before each showing, so the list
// of child windows is always current.
void TFrmMDIMain::buildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* stuff = addMenu(this, nullptr, bar, u"&Stuff"_s, u"StuffMenu"_s);
    addItems(stuff, m_actions,
             {u"ScheduleEvent"_s, u"LauncherEvent"_s, u"-"_s, u"ContactManagerEvent"_s, u"-"_s,
              u"DiaryEvent"_s, u"-"_s, u"PreferencesEvent"_s, u"-"_s, u"MinimizeToTrayEvent"_s,
              u"ExitEvent"_s, u"-"_s, u"ShutDownEvent"_s});
    QMenu* view = addMenu(this, nullptr, bar, u"&View"_s, u"ViewMenu"_s);
    addItems(view, m_actions,
             {u"VMainToolbar"_s, u"VToolsToolbar"_s, u"VShortcutsToolbar"_s, u"VWindowToolbar"_s,
              u"VHelpToolbar"_s, u"-"_s, u"VStatusBar"_s});
    QMenu* tools = addMenu(this, nullptr, bar, u"&Tools"_s, u"ToolsMenu"_s);
    addItems(
        tools, m_actions,
        {u"EmailClientEvent"_s, u"-"_s, u"QuickDialEvent"_s, u"QuickNoteEvent"_s, u"-"_s, u"BackupEvent"_s, u"-"_s,
         u"SyncNowEvent"_s, u"SyncAccountEvent"_s});
    QMenu* shortcuts = addMenu(this, nullptr, bar, u"Short&cuts"_s, u"ShortcutsMenu"_s);
    addItems(shortcuts, m_actions,
             {u"AddShortcutEvent"_s, u"RemoveShortcutEvent"_s, u"-"_s, u"CheckMailboxEvent"_s,
              u"SendMailEvent"_s});
    m_windowMenu = addMenu(this, nullptr, bar, u"&Window"_s, u"WindowMenu"_s);
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TFrmMDIMain::updateWindowMenu);
    updateWindowMenu();
    bar->addMenu(buildHelpMenu(this, u"HelpMenu"_s));

    // F10 opens the menu bar, as on the Linux desktops.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setObjectName(u"MenuBarKey"_s);
    // F10 makes the first menu of the bar active, which is the Stuff menu.
    connect(menuKey, &QShortcut::activated, bar,
            [bar] { bar->setActiveAction(bar->actions().constFirst()); });
}

// Sets the icons on all actions first, so every toolbar and menu built afterwards shows them. It
// then adds one toolbar per spec, keeping each in m_toolbars for toolbar() to find, and last adds
// the Shortcuts drop-down button.
void TFrmMDIMain::buildToolbars() {
    const QList<ToolbarSpec> specs{
        {u"MainToolbar"_s,
         u"Main"_s,
         {u"ScheduleEvent"_s, u"LauncherEvent"_s, u"ContactManagerEvent"_s, u"DiaryEvent"_s,
          u"PreferencesEvent"_s, u"ExitEvent"_s}},
        {u"ToolsToolbar"_s,
         u"Tools"_s,
         {u"EmailClientEvent"_s, u"QuickDialEvent"_s, u"QuickNoteEvent"_s, u"BackupEvent"_s}},
        {u"ShortcutsToolbar"_s, u"Shortcuts"_s, {u"AddShortcutEvent"_s, u"RemoveShortcutEvent"_s}},
        {u"WindowToolbar"_s,
         u"Window"_s,
         {u"TileHorizontallyEvent"_s, u"TileVerticallyEvent"_s, u"CascadeEvent"_s, u"MinimizeAllEvent"_s}},
        {u"HelpToolbar"_s,
         u"Help"_s,
         {u"HelpContentsEvent"_s, u"TipsEvent"_s, u"HomePageEvent"_s, u"AboutEvent"_s}},
    };
    for (QAction* action : m_actions.all()) {
        if (QIcon icon = actionIcon(action->objectName()); !icon.isNull())
            action->setIcon(icon);
    }
    for (const ToolbarSpec& spec : specs) {
        QToolBar* bar = addToolBar(spec.caption);
        // The object name is how toolbar(), the kept placement entries and the saved dock state
        // all identify a bar, so it must stay stable.
        bar->setObjectName(spec.name);
        bar->setAccessibleName(spec.caption + u" toolbar"_s);
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        bar->setFloatable(true);
        for (const QString& name : spec.actions)
            bar->addAction(m_actions.get(name));
        m_toolbars.append(bar);
    }

    // The Shortcuts toolbar's drop-down: the mail commands, then the user's shortcuts.
    auto* dropDown = new QMenu(this);
    dropDown->setObjectName(u"ShortcutsDropDownMenu"_s);
    addItems(dropDown, m_actions, {u"CheckMailboxEvent"_s, u"SendMailEvent"_s});
    auto* button = new QToolButton(this);
    button->setObjectName(u"ShortcutsButton"_s);
    button->setAccessibleName(u"Shortcuts"_s);
    button->setIcon(actionIcon(u"ShortcutsButton"_s));
    button->setToolTip(u"Shortcuts..."_s);
    button->setStatusTip(u"Shortcuts..."_s);
    button->setMenu(dropDown);
    // InstantPopup opens the menu on any click, because the button itself has no command of its
    // own.
    button->setPopupMode(QToolButton::InstantPopup);
    // This needs the ShortcutsToolbar that the loop above created.
    toolbar(u"ShortcutsToolbar"_s)->addWidget(button);
}

// Finds a bar by a linear search on object name; nullptr when no bar has that name.
QToolBar* TFrmMDIMain::toolbar(const QString& name) const {
    for (QToolBar* bar : m_toolbars) {
        if (bar->objectName() == name)
            return bar;
    }
    return nullptr;
}

// The tray menu reuses the shared actions, so their enabled states and check marks always match
// the main menus. The Backup Wizard item is its own action.
void TFrmMDIMain::buildTrayMenu() {
    m_trayMenu = new TrayMenu(this);
    m_trayMenu->addMenu(buildHelpMenu(m_trayMenu, u"TrayHelpMenu"_s));
    addItems(m_trayMenu, m_actions, {u"-"_s, u"ShutDownEvent"_s, u"-"_s});

    QMenu* tools = addMenu(m_trayMenu, m_trayMenu, nullptr, u"&Tools"_s, u"TrayToolsMenu"_s);
    addItems(tools, m_actions,
             {u"EmailClientEvent"_s, u"-"_s, u"QuickDialEvent"_s, u"QuickNoteEvent"_s, u"-"_s});
    // The same command as "&Backup && Restore" under the caption this menu gives it.
    QAction* backup = m_actions.get(u"BackupEvent"_s);
    // The separate item forwards its trigger to the Backup action and follows that action's
    // enabled state through enabledChanged. Its status tip is copied only once, here.
    QAction* backupWizard = tools->addAction(u"&Backup Wizard"_s);
    backupWizard->setObjectName(u"BackupWizardItem"_s);
    backupWizard->setStatusTip(backup->statusTip());
    backupWizard->setEnabled(backup->isEnabled());
    connect(backupWizard, &QAction::triggered, backup, &QAction::trigger);
    connect(backup, &QAction::enabledChanged, backupWizard, &QAction::setEnabled);
    addItems(tools, m_actions, {u"-"_s, u"SyncNowEvent"_s});

    QMenu* stuff = addMenu(m_trayMenu, m_trayMenu, nullptr, u"Stu&ff"_s, u"TrayStuffMenu"_s);
    addItems(stuff, m_actions,
             {u"PreferencesEvent"_s, u"-"_s, u"DiaryEvent"_s, u"-"_s, u"ContactManagerEvent"_s, u"-"_s,
              u"LauncherEvent"_s, u"ScheduleEvent"_s});
    QMenu* shortcuts = addMenu(m_trayMenu, m_trayMenu, nullptr, u"&Shortcuts"_s, u"TrayShortcutsMenu"_s);
    addItems(shortcuts, m_actions,
             {u"AddShortcutEvent"_s, u"RemoveShortcutEvent"_s, u"-"_s, u"CheckMailboxEvent"_s,
              u"SendMailEvent"_s});
    addItems(m_trayMenu, m_actions, {u"-"_s, u"ExitEvent"_s, u"-"_s, u"ShowHideEvent"_s});
}

void TFrmMDIMain::buildTextFileItems() {
    // The user's own files first; a shipped file of the same name is hidden behind it.
    QList<std::pair<QString, QString>> files;
    QStringList names;
    // Folders are scanned in the order textFileDirs gives them. A file name already taken from an
    // earlier folder is skipped, so if readme.txt is in the first and second folders, the first
    // folder's copy is listed.
    for (const QString& dir : m_services.folders.textFileDirs()) {
        for (const QString& file :
             QDir(dir).entryList({u"*.txt"_s}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
            if (names.contains(file))
                continue;
            names.append(file);
            files.append({dir, file});
        }
    }
    // Each help menu from buildHelpMenu gets its own items, added after its trailing separator.
    for (QMenu* menu : std::as_const(m_helpMenus)) {
        for (const auto& [dir, file] : std::as_const(files)) {
            QAction* item = menu->addAction(file);
            item->setObjectName(u"TextFileItem"_s);
            item->setStatusTip(u"View "_s + file);
            // dir and file are captured by value, so each item opens its own file.
            connect(item, &QAction::triggered, this, [this, dir, file] { openTextFile(dir, file); });
        }
    }
    // The separator before the file items shows only when at least one file was found.
    for (QAction* separator : std::as_const(m_textFileSeparators))
        separator->setVisible(!files.isEmpty());
}
