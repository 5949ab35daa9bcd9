#pragma once

#include <QHash>
#include <QList>
#include <QString>

class QAction;
class QObject;

// The main window's commands: one QAction per command, named as the command (objectName),
// with its caption, its hint (status tip and tool tip) and its key. Menus, toolbars and the
// tray menu all show these same actions.
class MainActions {
public:
    explicit MainActions(QObject* owner);

    QAction* get(const QString& name) const; // nullptr for an unknown name
    QList<QAction*> all() const { return m_ordered; }

private:
    QHash<QString, QAction*> m_byName;
    QList<QAction*> m_ordered;
};
