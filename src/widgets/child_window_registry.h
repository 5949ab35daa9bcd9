#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ChildWindow;
struct AppContext;

// The child window classes the program knows by name, in registration order, each with
// the factory that builds its window. A class may be registered before its window exists
// in this build (no factory): its name is known to the layout restore, but nothing opens.
class ChildWindowRegistry {
public:
    using Factory = std::function<ChildWindow*(AppContext&)>;

    // Registering a name again replaces its factory and keeps its place in the order.
    void add(const QString& className, Factory factory = {});

    bool isRegistered(const QString& className) const;
    // Registered with a factory: a window of the class can be opened.
    bool isAvailable(const QString& className) const;
    QStringList classNames() const;

    // A new window of the class, or nullptr when the class has no factory.
    ChildWindow* create(const QString& className, AppContext& context) const;

private:
    struct Entry {
        QString className;
        Factory factory;
    };
    const Entry* find(const QString& className) const;

    QList<Entry> m_entries;
};
