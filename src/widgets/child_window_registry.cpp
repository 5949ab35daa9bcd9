/*
 * Keeps the registered entries in one list in registration order and answers each lookup with a
 * linear scan by class name or command name. add replaces an entry of the same class in place, so
 * a class name appears at most once. create calls the entry's factory only when one is set, so a
 * class known only by name yields nullptr.
 */
#include "child_window_registry.h"

void ChildWindowRegistry::add(const ChildWindowEntry& entry) {
    for (ChildWindowEntry& known : m_entries) {
        if (known.className == entry.className) {
            // The whole entry is replaced and keeps its index: a class first added without a
            // factory and later with one stays at its first place.
            known = entry;
            return;
        }
    }
    m_entries.append(entry);
}

void ChildWindowRegistry::add(const ChildWindowTable& table) {
    for (const ChildWindowEntry& entry : table)
        add(entry);
}

const ChildWindowEntry* ChildWindowRegistry::find(const QString& className) const {
    for (const ChildWindowEntry& entry : m_entries) {
        // The first match is the only one, because add never appends a class name twice.
        if (entry.className == className)
            return &entry;
    }
    return nullptr;
}

bool ChildWindowRegistry::isRegistered(const QString& className) const {
    return find(className) != nullptr;
}

bool ChildWindowRegistry::isAvailable(const QString& className) const {
    const ChildWindowEntry* entry = find(className);
    // A registered entry whose std::function is empty is known to the layout restore but not
    // available.
    return entry && entry->factory;
}

QStringList ChildWindowRegistry::classNames() const {
    QStringList names;
    for (const ChildWindowEntry& entry : m_entries)
        names.append(entry.className);
    return names;
}

QStringList ChildWindowRegistry::actionNames() const {
    QStringList names;
    for (const ChildWindowEntry& entry : m_entries) {
        if (!entry.actionName.isEmpty())
            names.append(entry.actionName);
    }
    return names;
}

QString ChildWindowRegistry::classOfAction(const QString& actionName) const {
    for (const ChildWindowEntry& entry : m_entries) {
        // An empty command name never matches, so entries without a command are not returned for
        // an empty query.
        if (!actionName.isEmpty() && entry.actionName == actionName)
            return entry.className;
    }
    return {};
}

ChildWindow* ChildWindowRegistry::create(const QString& className, AppContext& context) const {
    const ChildWindowEntry* entry = find(className);
    return entry && entry->factory ? entry->factory(context) : nullptr;
}
