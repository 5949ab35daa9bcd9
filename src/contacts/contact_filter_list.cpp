/*
 * Keeps the advanced filter rows in memory, mirrored in the settings store. load rebuilds them
 * from the store, add and remove change both, and expression turns the rows into one filter text.
 */
#include "contact_filter_list.h"

#include "contact_search_fields.h"
#include "core/record_table_filter.h"
#include "core/settings_names.h"
#include "core/settings_store.h"

ContactFilterList::ContactFilterList(SettingsStore& store)
    : m_store(store) {}

void ContactFilterList::load() {
    m_rows.clear();
    if (!m_store.exists(Settings::FilterCount))
        m_store.write(Settings::FilterCount, 0);
    const int count = m_store.read(Settings::FilterCount);
    for (int i = 0; i < count; ++i)
        m_rows.append({m_store.read(Settings::FilterCaption.at(i)), m_store.read(Settings::FilterData.at(i))});
}

void ContactFilterList::add(const QString& caption, const QString& data) {
    // The new row's index is the count before it, e.g. with 2 rows it is stored as number 2 and
    // the count becomes 3.
    const int index = count();
    m_store.transaction([&] {
        m_store.write(Settings::FilterCount, index + 1);
        m_store.write(Settings::FilterCaption.at(index), caption);
        m_store.write(Settings::FilterData.at(index), data);
    });
    m_rows.append({caption, data});
}

void ContactFilterList::remove(int index) {
    if (index < 0 || index >= count())
        return;
    // Out-of-range indexes return above, so the store and the list only ever lose the same row.
    m_store.deleteFamilyRecord(Settings::ContactFilters, index);
    m_rows.removeAt(index);
}

QString ContactFilterList::expression() const {
    QStringList conditions;
    for (const Row& row : m_rows) {
        const QString field = ContactSearchFields::fieldOf(row.caption);
        if (!field.isEmpty())
            conditions << RecordFilter::condition(field, row.data);
    }
    return RecordFilter::join(conditions);
}
