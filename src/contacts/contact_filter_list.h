#pragma once

#include <QList>
#include <QString>

class SettingsStore;

// The advanced filter list: rows of (field display name, value) kept in the settings store
// as "Filter Count" with "FilterCaption" n and "FilterData" n, numbered from 0.
class ContactFilterList {
public:
    struct Row {
        QString caption;
        QString data;
        bool operator==(const Row&) const = default;
    };

    explicit ContactFilterList(SettingsStore& store);

    // Reads the rows; a missing count is written as 0.
    void load();
    const QList<Row>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }

    // Appends a row and stores it with the new count in one transaction.
    void add(const QString& caption, const QString& data);
    // Deletes row index; the later rows move down by one, all in one transaction.
    void remove(int index);

    // The rows as filter conditions in list order, joined by "  AND  "; rows whose caption
    // names no filterable field are left out. Values are quoted, so O'Brien filters too.
    QString expression() const;

private:
    SettingsStore& m_store;
    QList<Row> m_rows;
};
