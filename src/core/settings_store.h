#pragma once

#include "settings_load_report.h"
#include "settings_value.h"

#include <QDate>
#include <QString>
#include <memory>

// The named-value store that stands in for the registry key of the current user: typed
// values under three keys, names compared without regard to case, one SQLite file.
// Every write is committed at once, so a value written is visible to every reader and
// survives a crash. Failures raise AppError with the texts the rest of the program expects:
// "Failed to get data for '%s'", "Invalid data type for '%s'", "Failed to set data for '%s'".
class SettingsStore {
public:
    // Opens (creating when missing, readable by the user only) the database at path and
    // holds it for the store's life: reads come from memory, and a second store on the same
    // file, in this process or another, fails to open ("in use by another program"). The
    // records of the numbered families are read when one of them is first asked for.
    // A damaged file is never simply replaced: what can be read of it, row by row, goes into
    // a fresh file, the damaged one is kept as "<path>.corrupt-<time>", the families are made
    // whole again, and loadReport() says what happened and what could not be recovered.
    explicit SettingsStore(const QString& databasePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Empty when the file was sound.
    const SettingsLoadReport& loadReport() const { return m_report; }
    // The damaged file kept aside; empty when the file was sound.
    QString recoveredFrom() const { return m_report.damagedCopy; }

    // A missing string reads as empty text; a missing bool, integer or date raises.
    QString read(const StringValue& value) const;
    bool read(const BoolValue& value) const;
    int read(const IntValue& value) const;
    QDate read(const DateValue& value) const;

    void write(const StringValue& value, const QString& data);
    void write(const BoolValue& value, bool data);
    void write(const IntValue& value, int data);
    void write(const DateValue& value, const QDate& data);

    bool exists(SettingsKey key, const QString& name) const;
    template <typename T>
    bool exists(const SettingValue<T>& value) const { return exists(value.key, value.name); }
    void remove(SettingsKey key, const QString& name);
    template <typename T>
    void remove(const SettingValue<T>& value) { remove(value.key, value.name); }
    // Moves data and type to newName; nothing happens when oldName is missing or newName exists.
    void rename(SettingsKey key, const QString& oldName, const QString& newName);

    // Deletes record `number` of the family, moves every later record down by one and lowers
    // the count, all in one transaction. Its cost does not grow with the records that follow.
    void deleteFamilyRecord(const Family& family, int number);
    // Makes room for a new record `number` of the family: it and every later record answer
    // to one number more, and the count rises, all in one transaction; the new record has no
    // fields yet. `number` may be one past the last record. Like a deletion, its cost does
    // not grow with the records that follow.
    void insertFamilyRecord(const Family& family, int number);
    // The number of the family's last record that has a field (firstNumber - 1 when none).
    int lastRecordNumber(const Family& family) const;

    // How a transaction's commit reaches the disk. A deferred one is not flushed on its
    // own: the next flushed commit or the close carries it, and a power cut before then loses
    // it whole (never part of it). Only for writes that are simply made again when lost,
    // like the defaults written at every start.
    enum class Sync { Full, Deferred };

    // Runs several writes as one transaction (a record written with its count). Transactions
    // nest; an inner one that fails is undone alone. Only the outermost one's sync counts.
    template <typename F>
    void transaction(F&& writes, Sync sync = Sync::Full)
    {
        begin(sync);
        try {
            writes();
        } catch (...) {
            rollback();
            throw;
        }
        commit();
    }

private:
    struct Impl;
    void begin(Sync sync);
    void commit();
    void rollback();
    void endTransaction();

    void repairAfterRecovery();

    std::unique_ptr<Impl> d;
    SettingsLoadReport m_report;
};
