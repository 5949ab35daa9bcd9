#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ChildWindow;
struct AppContext;

// One child window a subsystem offers the main window: the main-window command that opens
// it (empty when only the program opens it), its class name (what the layout file records),
// the factory that builds it (empty while the window is not built yet: the name is known to
// the layout restore, but nothing opens) and its help topic.
struct ChildWindowEntry {
    using Factory = std::function<ChildWindow*(AppContext&)>;
    QString actionName;
    QString className;
    Factory factory;
    int helpTopic = 0;
};

// Each subsystem exports one table of its child windows; the program registers them all.
using ChildWindowTable = QList<ChildWindowEntry>;

// The child window classes the program knows by name, in registration order, with the
// commands that open them and the factories that build them.
class ChildWindowRegistry {
public:
    using Factory = ChildWindowEntry::Factory;

    ChildWindowRegistry() = default;
    explicit ChildWindowRegistry(const ChildWindowTable& table) { add(table); }

    // Registering a class again replaces its entry and keeps its place in the order.
    void add(const ChildWindowEntry& entry);
    void add(const ChildWindowTable& table);

    bool isRegistered(const QString& className) const;
    // Registered with a factory: a window of the class can be opened.
    bool isAvailable(const QString& className) const;
    QStringList classNames() const;
    // The entry of a class, or nullptr.
    const ChildWindowEntry* find(const QString& className) const;

    // The commands that open a child window, in registration order.
    QStringList actionNames() const;
    // The class a command opens ("ScheduleEvent" -> "TFrmSchedule"); empty for another command.
    QString classOfAction(const QString& actionName) const;

    // A new window of the class, or nullptr when the class has no factory.
    ChildWindow* create(const QString& className, AppContext& context) const;

private:
    QList<ChildWindowEntry> m_entries;
};
