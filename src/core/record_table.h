#pragma once

#include "record_table_schema.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class RecordGridPages;
class RecordQuery;
namespace RecordTableDb {
class Connection;
class Statement;
} // namespace RecordTableDb

// A handle on one record table file: a cursor over the visible records in the order of the
// active index, with the edit states, events, filters and master/detail link the windows
// use. Every handle has its own connection; handles on one file see each other's posted
// changes the next time they move or refresh. Failures raise AppError and change nothing.
class RecordTable : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    struct Bookmark {
        qint64 rowId = 0;
    };

    explicit RecordTable(QObject* parent = nullptr);
    ~RecordTable() override;

    // Opening: the folder (absolute) and the file name ("Contacts.dat").
    void setDatabaseName(const QString& folder) { m_folder = folder; }
    QString databaseName() const { return m_folder; }
    void setTableName(const QString& fileName) { m_fileName = fileName; }
    QString tableName() const { return m_fileName; }
    // How long a write waits for another program's lock before it fails.
    void setBusyTimeout(int ms);
    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    const TableSchema& schema() const;
    int fieldIndex(const QString& name) const; // raises AppError for an unknown name

    // Fields of the current record by name, without regard to case.
    QString text(const QString& field) const;
    void setText(const QString& field, const QString& text);
    bool boolean(const QString& field) const;
    void setBoolean(const QString& field, bool value);
    qint64 integer(const QString& field) const;
    void setInteger(const QString& field, qint64 value);
    QDate date(const QString& field) const; // invalid when blank
    void setDate(const QString& field, const QDate& date);
    bool isBlank(const QString& field) const;
    QVariant value(int field) const; // typed: QString, bool, qint64, QDate; invalid when blank
    void setValue(int field, const QVariant& value);
    QString fieldText(int field) const;

    // States.
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool isModified() const { return m_modified; }
    void insert();
    void edit();         // no effect while editing; on an empty table it inserts
    void post();         // no effect while browsing
    void cancel();       // no effect while browsing
    void deleteRecord(); // moves to the next record
    // Ends an open edit: posts when modified, else cancels.
    void checkBrowseMode();

    // Moving; each first ends an open edit.
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // 1-based position in the active order; 0 on an empty table. Setting clamps to the records.
    int recordNumber() const;
    void setRecordNumber(int number);
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    void refresh();

    // The active index by name; "" is the primary index. Switching keeps the current record.
    QString indexName() const;
    void setIndexName(const QString& name);
    // To the first record whose first index field is not less than text (without case on a
    // case-insensitive index), or to the last record when none is.
    void findNearest(const QString& text);
    // To a record whose first index field equals value; false (not moving) when none does.
    bool findKey(const QVariant& value);
    // To the first record in the active order whose field begins with text, without case.
    bool locatePrefix(const QString& field, const QString& text);

    // Filter: Field='value' conditions joined by "  AND  ". A text that does not parse, or
    // names an unknown field, raises AppError and leaves the previous filter in force.
    void setFilter(const QString& expression);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    void setFilterCaseInsensitive(bool on);

    // Shows only records whose linkField equals the master's current value of the field of
    // that name; a record inserted here takes that value. nullptr unlinks.
    void setMaster(RecordTable* master, const QString& linkField);

    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark& bookmark); // AppError when the record is gone
    bool bookmarkValid(const Bookmark& bookmark) const;

    // While disabled, views get no notices; enabling them again refreshes them once.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }
    class ControlsDisabled {
    public:
        explicit ControlsDisabled(RecordTable& table);
        ~ControlsDisabled();
        ControlsDisabled(const ControlsDisabled&) = delete;
        ControlsDisabled& operator=(const ControlsDisabled&) = delete;

    private:
        RecordTable& m_table;
    };

    // Rows as a grid shows them: the visible records plus, while inserting, the new one.
    int gridRowCount() const;
    int gridCurrentRow() const;
    QString gridText(int row, int field) const;
    void setGridCurrentRow(int row);

Q_SIGNALS:
    void afterInsert();
    void afterEdit();
    void beforePost();
    void afterPost();
    void afterCancel();
    void beforeDelete();
    void afterDelete();
    void afterScroll();
    // A move or refresh (field empty) or a field change of the current record.
    void dataChanged(const QString& field);
    // The visible rows or their order changed.
    void recordsChanged();
    void stateChanged();

private:
    const FieldDef& fieldDef(int field) const;
    void requireOpen() const;
    void requireEditing() const;
    void setStored(int field, const QVariant& stored);
    void syncWithFile();
    void reloadRows(std::optional<qint64> keep);
    void placeWrittenRow(qint64 rowId, bool inserted);
    void moveToPosition(int position);
    void moveToRow(qint64 rowId);
    void loadCurrent();
    std::vector<QVariant> readRow(qint64 rowId) const;
    qint64 writeRecord();
    void refreshSortKeys();
    void addPrefixIndexes();
    void applyFilter();
    std::vector<std::pair<int, QVariant>> resolveFilter(const QString& expression) const;
    void reapplyKeepingRecord();
    void masterChanged(const QString& field);
    QVariant masterValue() const;
    void notifyData(const QString& field);
    void notifyRecords();
    int positionOf(qint64 rowId) const;

    QString m_folder;
    QString m_fileName;
    int m_busyTimeoutMs = 5000;
    std::unique_ptr<RecordTableDb::Connection> m_db;
    std::unique_ptr<TableSchema> m_schema;
    std::unique_ptr<RecordQuery> m_query;
    mutable std::unique_ptr<RecordTableDb::Statement> m_selectRow;
    qint64 m_dataVersion = 0;

    State m_state = State::Inactive;
    std::vector<qint64> m_rows;
    int m_pos = -1;
    int m_insertPos = 0;
    std::vector<QVariant> m_record; // stored values of the current record or the edit buffer
    bool m_modified = false;
    bool m_eof = true;
    bool m_bof = true;

    QString m_filterText;
    std::vector<std::pair<int, QVariant>> m_filterConditions;
    bool m_filtered = false;
    bool m_filterCaseInsensitive = false;

    QPointer<RecordTable> m_master;
    QString m_linkField;
    QMetaObject::Connection m_masterConnection;
    QVariant m_linkValue;

    int m_controlsDisabled = 0;
    std::unique_ptr<RecordGridPages> m_grid;
};
