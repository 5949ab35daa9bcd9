/*
 * Builds the main window's command set from one fixed table. Each row becomes a QAction owned by
 * the given object, carrying its caption, hint, key and check mode. Each action is indexed twice:
 * by name in a hash, which is how menus, toolbars and the tray menu find it through get, and in
 * table order, which all hands out. The Exit command's keys are replaced after the loop so that it
 * answers to two keys.
 */
#include "main_actions.h"

#include <QAction>
#include <QKeySequence>

using namespace Qt::StringLiterals;

namespace {
// One row of the command table. name becomes both the action's objectName and its lookup key, hint
// serves as status tip and tool tip alike, and an empty key means no shortcut is set at all. Rows
// that give no fifth value are not checkable.
struct ActionSpec {
    QString name;
    QString caption;
    QString hint;
    QKeySequence key;
    bool checkable = false;
};

// The table is rebuilt on each call, and its row order is the order all() returns. Only the View
// rows (the V names) are checkable, so their check mark can follow a bar's visibility. none is an
// empty key sequence, which the constructor skips.
QList<ActionSpec> actionSpecs() {
    const QKeySequence none;
    return {
        {u"ScheduleEvent"_s, u"&Schedule"_s, u"Schedule"_s, QKeySequence(Qt::Key_F2)},
        {u"LauncherEvent"_s, u"&Launcher"_s, u"Launcher"_s, QKeySequence(Qt::Key_F3)},
        {u"ContactManagerEvent"_s, u"&Contact Manager"_s, u"Contact Manager"_s, QKeySequence(Qt::Key_F4)},
        {u"DiaryEvent"_s, u"&Diary"_s, u"Diary"_s, QKeySequence(Qt::Key_F5)},
        {u"EmailClientEvent"_s, u"&E-mail Client"_s, u"E-mail Client"_s, QKeySequence(Qt::Key_F6)},
        {u"QuickDialEvent"_s, u"&Quick Dial"_s, u"Quick Dial"_s, QKeySequence(Qt::Key_F7)},
        {u"QuickNoteEvent"_s, u"Quick &Note"_s, u"Quick Note"_s, QKeySequence(Qt::Key_F8)},
        {u"BackupEvent"_s, u"&Backup && Restore"_s, u"Backup & Restore Wizard"_s, QKeySequence(Qt::Key_F9)},
        {u"PreferencesEvent"_s, u"&Preferences..."_s, u"Preferences..."_s, none},
        {u"SyncNowEvent"_s, u"S&ync Now"_s, u"Sync contacts and schedule with your server now"_s, none},
        {u"SyncAccountEvent"_s, u"Sync &Account..."_s, u"Sync account..."_s, none},
        {u"ExitEvent"_s, u"E&xit Quillory"_s, u"Exit Quillory"_s, QKeySequence(Qt::ALT | Qt::Key_F4)},
        {u"ShutDownEvent"_s, u"Shut Do&wn Computer"_s, u"Shut Down Computer"_s,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F4)},
        {u"MinimizeToTrayEvent"_s, u"&Minimize to Tray"_s, u"Minimize to tray"_s, none},
        {u"ShowHideEvent"_s, u"Show/Hide &Quillory"_s, u"Show/Hide Quillory"_s, none},
        {u"VMainToolbar"_s, u"&Main Toolbar"_s, u"Show/Hide main toolbar"_s, none, true},
        {u"VToolsToolbar"_s, u"&Tools Toolbar"_s, u"Show/Hide tools toolbar"_s, none, true},
        {u"VShortcutsToolbar"_s, u"Short&cuts Toolbar"_s, u"Show/Hide shortcuts toolbar"_s, none, true},
        {u"VWindowToolbar"_s, u"&Window Toolbar"_s, u"Show/Hide window toolbar"_s, none, true},
        {u"VHelpToolbar"_s, u"&Help Toolbar"_s, u"Show/Hide help toolbar"_s, none, true},
        {u"VStatusBar"_s, u"&Status Bar"_s, u"Show/Hide the status bar"_s, none, true},
        {u"TileHorizontallyEvent"_s, u"Tile &Horizontally"_s, u"Tile Horizontally"_s, none},
        {u"TileVerticallyEvent"_s, u"&Tile Vertically"_s, u"Tile Vertically"_s, none},
        {u"CascadeEvent"_s, u"&Cascade"_s, u"Cascade"_s, none},
        {u"MinimizeAllEvent"_s, u"&Minimize All"_s, u"Minimize All"_s, none},
        {u"CheckMailboxEvent"_s, u"&Check Mailbox"_s, u"Check Mailbox"_s,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
        {u"SendMailEvent"_s, u"&Send E-Mail"_s, u"Send E-mail"_s,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)},
        {u"AddShortcutEvent"_s, u"&Add..."_s, u"Add Shortcut..."_s, none},
        {u"RemoveShortcutEvent"_s, u"&Remove..."_s, u"Remove Shortcut..."_s, none},
        {u"HelpContentsEvent"_s, u"&Contents"_s, u"Help Contents"_s, QKeySequence(Qt::Key_F1)},
        {u"IndexEvent"_s, u"&Index"_s, u"Help Index"_s, none},
        {u"TipsEvent"_s, u"&Tip of the Day"_s, u"Tip of the Day"_s, none},
        {u"UpdateEvent"_s, u"Check for &New Version"_s, u"Update Quillory"_s, none},
        {u"FAQEvent"_s, u"&FAQ"_s, u"Frequently asked questions about Quillory"_s, none},
        {u"HomePageEvent"_s, u"&Quillory Home Page"_s, u"Quillory Home Page"_s, none},
        {u"AboutEvent"_s, u"&About..."_s, u"About Quillory..."_s, none},
    };
}
} // namespace

MainActions::MainActions(QObject* owner) {
    for (const ActionSpec& spec : actionSpecs()) {
        // Each action is a child of owner, so owner deletes them; MainActions only keeps pointers
        // and never frees them.
        auto* action = new QAction(spec.caption, owner);
        action->setObjectName(spec.name);
        action->setStatusTip(spec.hint);
        action->setToolTip(spec.hint);
        action->setCheckable(spec.checkable);
        // Rows without a key get neither a shortcut nor a shortcut context, so they keep QAction's
        // defaults.
        if (!spec.key.isEmpty()) {
            action->setShortcut(spec.key);
            // The keys work wherever the focus is in the frame, child windows included.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // Every name in the table is distinct, so the hash and the ordered list hold the same
        // actions.
        m_byName.insert(spec.name, action);
        m_ordered.append(action);
    }
    // The desktop's own quit key (Ctrl+Q) beside Alt+F4.
    QAction* exitAction = m_byName.value(u"ExitEvent"_s);
    // setShortcuts replaces the single Alt+F4 set in the loop. Alt+F4 stays first, so it remains
    // the primary key that shortcut() returns, and the Window context set in the loop still
    // applies.
    exitAction->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_Q)});
}

// Unknown names give nullptr, so callers that call straight through the result depend on the name
// being spelled exactly as in actionSpecs.
QAction* MainActions::get(const QString& name) const {
    return m_byName.value(name);
}
