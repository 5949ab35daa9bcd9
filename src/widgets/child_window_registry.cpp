#include "child_window_registry.h"

void ChildWindowRegistry::add(const QString& className, Factory factory) {
    for (Entry& entry : m_entries) {
        if (entry.className == className) {
            entry.factory = std::move(factory);
            return;
        }
    }
    m_entries.append({className, std::move(factory)});
}

const ChildWindowRegistry::Entry* ChildWindowRegistry::find(const QString& className) const {
    for (const Entry& entry : m_entries) {
        if (entry.className == className)
            return &entry;
    }
    return nullptr;
}

bool ChildWindowRegistry::isRegistered(const QString& className) const {
    return find(className) != nullptr;
}

bool ChildWindowRegistry::isAvailable(const QString& className) const {
    const Entry* entry = find(className);
    return entry && entry->factory;
}

QStringList ChildWindowRegistry::classNames() const {
    QStringList names;
    for (const Entry& entry : m_entries)
        names.append(entry.className);
    return names;
}

ChildWindow* ChildWindowRegistry::create(const QString& className, AppContext& context) const {
    const Entry* entry = find(className);
    return entry && entry->factory ? entry->factory(context) : nullptr;
}
