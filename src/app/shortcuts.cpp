/*
 * Keeps the user's file shortcuts as a numbered record family in the settings store and mirrors
 * them as actions in a set of menus. stored reads records 1 up to the stored count, and append
 * writes the next record and the new count inside one transaction. Each shortcut gets one action
 * per live menu, and every action is tracked in m_items, so rebuild can delete them all and create
 * them again from the store. Adding a shortcut appends items for that shortcut only, while
 * removing rebuilds everything after the dialog has changed the store.
 */
#include "shortcuts.h"

#include "frm_add_shortcut.h"
#include "frm_remove_shortcut.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/shell.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

QList<Shortcut> Shortcuts::stored(const SettingsStore& store) {
    QList<Shortcut> shortcuts;
    const int count = store.read(Settings::ShortcutCount);
    // A count of 0 or less gives an empty list; a count of 3 reads records 1, 2 and 3.
    for (int n = 1; n <= count; ++n)
        shortcuts.append(
            {store.read(Settings::ShortcutName.at(n)), store.read(Settings::ShortcutFile.at(n))});
    return shortcuts;
}

void Shortcuts::append(SettingsStore& store, const Shortcut& shortcut) {
    store.transaction([&] {
        // The count is read inside the transaction and the new record takes the next number: with
        // 2 stored, the record becomes 3 and the count becomes 3.
        const int n = store.read(Settings::ShortcutCount) + 1;
        store.write(Settings::ShortcutName.at(n), shortcut.name);
        store.write(Settings::ShortcutFile.at(n), shortcut.file);
        store.write(Settings::ShortcutCount, n);
    });
}

void Shortcuts::remove(SettingsStore& store, int number) {
    store.deleteFamilyRecord(Settings::Shortcuts, number);
}

Shortcuts::Shortcuts(SettingsStore& store, Dialogs& dialogs, Shell& shell, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_shell(shell) {}

void Shortcuts::setMenus(const QList<QMenu*>& menus) {
    m_menus.clear();
    for (QMenu* menu : menus)
        m_menus.append(menu);
    rebuild();
}

void Shortcuts::rebuild() {
    // An action already destroyed with its menu shows as null through QPointer, and deleting null
    // does nothing.
    for (const QPointer<QAction>& item : std::as_const(m_items))
        delete item.data();
    m_items.clear();
    for (const Shortcut& shortcut : stored(m_store))
        appendItems(shortcut);
}

void Shortcuts::appendItems(const Shortcut& shortcut) {
    // A menu destroyed since setMenus is null here and gets no item.
    for (const QPointer<QMenu>& menu : std::as_const(m_menus)) {
        if (!menu)
            continue;
        auto* item = new QAction(shortcut.name, menu);
        item->setStatusTip(shortcut.file);
        item->setToolTip(shortcut.file);
        const QString file = shortcut.file;
        // The path is captured by value, so the action can still open it after the Shortcut passed
        // in is gone.
        connect(item, &QAction::triggered, this, [this, file] { open(file); });
        menu->addAction(item);
        m_items.append(item);
    }
}

QList<QAction*> Shortcuts::items(const QMenu* menu) const {
    QList<QAction*> found;
    for (const QPointer<QAction>& item : m_items) {
        if (item && item->parent() == menu)
            found.append(item);
    }
    return found;
}

void Shortcuts::AddShortcutEventExecute(QWidget* parent) {
    TFrmAddShortcut dialog(m_dialogs, parent);
    // A cancelled dialog or an empty shortcut name adds nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.shortcutName().isEmpty())
        return;
    const Shortcut shortcut{dialog.shortcutName(), dialog.fileName()};
    append(m_store, shortcut);
    appendItems(shortcut);
}

void Shortcuts::RemoveShortcutEventExecute(QWidget* parent) {
    {
        TFrmRemoveShortcut dialog(m_store, m_dialogs, parent);
        dialog.exec();
    }
    rebuild();
}

void Shortcuts::open(const QString& file) {
    m_shell.openFile(file, QFileInfo(file).absolutePath());
}
