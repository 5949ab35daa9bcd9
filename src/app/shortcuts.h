#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class Dialogs;
class QAction;
class QMenu;
class QWidget;
class SettingsStore;
class Shell;

struct Shortcut {
    QString name; // the menu item's caption
    QString file; // full path, shown as the item's hint
};

// The user's shortcuts: files that open from the shortcut menus (the menu bar's, the tray's and
// the Shortcuts toolbar's drop-down), kept as the numbered "Shortcut Name"/"Shortcut File"
// family of the store.
class Shortcuts : public QObject {
    Q_OBJECT
public:
    static QList<Shortcut> stored(const SettingsStore& store);
    // Writes the shortcut as the new last record together with the count.
    static void append(SettingsStore& store, const Shortcut& shortcut);
    // Removes record number (from 1) and renumbers the later ones.
    static void remove(SettingsStore& store, int number);

    Shortcuts(SettingsStore& store, Dialogs& dialogs, Shell& shell, QObject* parent = nullptr);

    // The menus whose shortcut items this keeps; the items follow each menu's fixed items.
    void setMenus(const QList<QMenu*>& menus);
    // Takes every shortcut item out of the menus and builds them again from the store.
    void rebuild();
    QList<QAction*> items(const QMenu* menu) const;

    // The Add and Remove commands, each with its modal dialog.
    void AddShortcutEventExecute(QWidget* parent);
    void RemoveShortcutEventExecute(QWidget* parent);

    // Opens the file with the desktop's default handler, started in the file's own folder; a
    // program is started. A file that cannot be opened is ignored.
    void open(const QString& file);

private:
    void appendItems(const Shortcut& shortcut);

    SettingsStore& m_store;
    Dialogs& m_dialogs;
    Shell& m_shell;
    QList<QPointer<QMenu>> m_menus;
    QList<QPointer<QAction>> m_items;
};
