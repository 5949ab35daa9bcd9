/*
 * Tests SettingsStore on its own: typed values that survive a reopen, names that ignore case while
 * keys stay apart, errors for missing values or a value of another type, renames, and families of
 * numbered records whose deletion and insertion renumber them. The helpers write each schedule
 * record so that every field carries the id it was written as; scheduleRow(id) builds the row
 * expected for that id, so comparing it with familyRows shows which record ended up at which
 * number. Most checks are repeated after reopen() and after a transaction undone by a throw, so
 * they cover what the file keeps as well as what the open store holds.
 */
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "settings_test_util.h"

#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Values in the main key, each with one fixed type; some tests read the same name through another
// type via its .name.
const StringValue Text{u"Some Text"_s};
const BoolValue Flag{u"Some Flag"_s};
const IntValue Number{u"Some Number"_s};
const DateValue Day{u"Some Day"_s};

// Selects the typed value class used for a write or read; the class, not what the QVariant holds,
// decides the stored type.
enum class Kind { String, Bool, Integer, Date };

// Writes a value of the kind under `name` (the stored type is what matters).
void writeAs(SettingsStore& store, Kind kind, const QString& name, const QVariant& data) {
    // Converts data to the kind's C++ type before writing, so each row of data must already hold a
    // value of that kind.
    switch (kind) {
    case Kind::String:
        return store.write(StringValue{name}, data.toString());
    case Kind::Bool:
        return store.write(BoolValue{name}, data.toBool());
    case Kind::Integer:
        return store.write(IntValue{name}, data.toInt());
    case Kind::Date:
        return store.write(DateValue{name}, data.toDate());
    }
}

// Wraps the typed result back in a QVariant so it can be compared directly with the row's data
// column.
QVariant readAs(const SettingsStore& store, Kind kind, const QString& name) {
    switch (kind) {
    case Kind::String:
        return store.read(StringValue{name});
    case Kind::Bool:
        return store.read(BoolValue{name});
    case Kind::Integer:
        return store.read(IntValue{name});
    case Kind::Date:
        return store.read(DateValue{name});
    }
    // Reached only for a Kind outside the four cases; it keeps the function from ending without a
    // return value.
    return {};
}

// A record whose fields say which record it was written as: "name3", "kind3", day 3 of 2027...
void writeScheduleEvent(SettingsStore& store, int number, int id) {
    using namespace Settings;
    // The date is QDate(2027, 1, id), so id must stay within 1 to 31. An invalid date is refused
    // on write, and the largest id used here is 31.
    const QString text = QString::number(id);
    store.write(ScheduleName.at(number), u"name"_s + text);
    store.write(ScheduleKind.at(number), u"kind"_s + text);
    store.write(ScheduleDate.at(number), QDate(2027, 1, id));
    store.write(ScheduleTime.at(number), u"time"_s + text);
    store.write(ScheduleSound.at(number), u"sound"_s + text);
}

// Records 1 to count, each written as its own number.
void writeScheduleEvents(SettingsStore& store, int count) {
    // All five fields of every record and the count are committed in one transaction, with the
    // count written last.
    store.transaction([&] {
        for (int n = 1; n <= count; ++n)
            writeScheduleEvent(store, n, n);
        store.write(Settings::ScheduleEventCount, count);
    });
}

// The date field appears in the rows as yyyy-MM-dd, the form scheduleRow builds; a missing field
// appears as "-", as recordWithMissingField expects.
QStringList scheduleRows(const SettingsStore& store) {
    return familyRows(store, Settings::ScheduleEvents, {Settings::ScheduleDate.prefix});
}

// For example, scheduleRow(3) is "name3|kind3|2027-01-03|time3|sound3": %1 is the plain number and
// %2 the same number padded to two digits to match the date.
QString scheduleRow(int id) {
    const QString n = QString::number(id);
    return u"name%1|kind%1|2027-01-%2|time%1|sound%1"_s.arg(n, n.rightJustified(2, u'0'));
}
} // namespace

// Each slot works on store(); reopen() is called between checks so that what was written is read
// again after the store is opened anew.
class TestSettingsStore : public StoreTest {
    Q_OBJECT

private Q_SLOTS:
    void valuesRoundTripAndPersist_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QVariant>("data");
        QTest::newRow("text") << Kind::String << QVariant(u"C:\\Sounds\\Ä ß €.wav"_s);
        QTest::newRow("empty text") << Kind::String << QVariant(QString());
        QTest::newRow("true") << Kind::Bool << QVariant(true);
        QTest::newRow("false") << Kind::Bool << QVariant(false);
        // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an
        // int, so negating it would not produce an int.
        QTest::newRow("negative") << Kind::Integer << QVariant(-2147483647 - 1);
        QTest::newRow("largest") << Kind::Integer << QVariant(2147483647);
        QTest::newRow("date") << Kind::Date << QVariant(QDate(2026, 12, 13));
        QTest::newRow("before day zero") << Kind::Date << QVariant(QDate(1899, 1, 1));
    }
    // The value is read back twice, from the open store and after a reopen. The last check, on
    // "VALUE", shows that a lookup by name ignores case.
    void valuesRoundTripAndPersist() {
        QFETCH(Kind, kind);
        QFETCH(QVariant, data);
        writeAs(store(), kind, u"Value"_s, data);
        QCOMPARE(readAs(store(), kind, u"Value"_s), data);
        reopen();
        QCOMPARE(readAs(store(), kind, u"Value"_s), data);
        QVERIFY(store().exists(SettingsKey::Main, u"VALUE"_s));
    }

    // The same name in three spellings reaches one value, and the written spelling does not matter
    // for a read.
    void namesIgnoreCaseButKeysAreSeparate() {
        store().write(BoolValue{u"Use Default E-Mail Program"_s}, true);
        QCOMPARE(store().read(Settings::UseDefaultEmailProgram), true);
        store().write(Settings::UseDefaultEmailProgram, false);
        QCOMPARE(store().read(BoolValue{u"USE DEFAULT E-MAIL PROGRAM"_s}), false);

        // FloatLeftX belongs to the MainToolbar key, so a plain "FloatLeftX" in Main is a separate
        // value, and writing it leaves the toolbar value at "1".
        store().write(Settings::FloatLeftX, u"1"_s);
        QVERIFY(!store().exists(SettingsKey::Main, u"floatleftx"_s));
        QVERIFY(store().exists(SettingsKey::MainToolbar, u"floatleftx"_s));
        store().write(StringValue{u"FloatLeftX"_s}, u"main"_s);
        QCOMPARE(store().read(Settings::FloatLeftX), u"1"_s);

        // remove() also matches the name whatever its case, so a mixed-case spelling deletes the
        // value.
        store().remove(SettingsKey::Main, u"use default e-mail PROGRAM"_s);
        QVERIFY(!store().exists(Settings::UseDefaultEmailProgram));
    }

    // A missing string reads as empty, but a missing bool, integer or date throws "Failed to get
    // data"; DiaryPassword is a string value and so reads empty.
    void missingValues() {
        QCOMPARE(store().read(Text), QString());
        QCOMPARE(errorOf([&] { store().read(Flag); }), u"Failed to get data for 'Some Flag'"_s);
        QCOMPARE(errorOf([&] { store().read(Number); }), u"Failed to get data for 'Some Number'"_s);
        QCOMPARE(errorOf([&] { store().read(Day); }), u"Failed to get data for 'Some Day'"_s);
        QCOMPARE(store().read(Settings::DiaryPassword), QString());
        QVERIFY(!store().exists(Text));
    }

    // A value stored with one type and read as another; a type larger than the reader's
    // buffer fails to read, a smaller one is the wrong type. Strings count as UTF-16 with
    // their terminator, as the registry stores them.
    void readsOfAnotherType_data() {
        QTest::addColumn<Kind>("stored");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<Kind>("asked");
        QTest::addColumn<QString>("error");
        const QString invalid = u"Invalid data type for 'Value'"_s;
        const QString failed = u"Failed to get data for 'Value'"_s;
        QTest::newRow("integer as text") << Kind::Integer << QVariant(7) << Kind::String << invalid;
        QTest::newRow("date as text") << Kind::Date << QVariant(QDate(2026, 1, 1)) << Kind::String << invalid;
        // By the byte sizes: "1" with its terminator is 2 UTF-16 units, 4 bytes, the size of an
        // int, so it is the wrong type; "12" is 6 bytes, more than 4, so the read fails.
        QTest::newRow("one letter as integer")
            << Kind::String << QVariant(u"1"_s) << Kind::Integer << invalid;
        QTest::newRow("text as integer") << Kind::String << QVariant(u"12"_s) << Kind::Integer << failed;
        QTest::newRow("text as bool") << Kind::String << QVariant(u"true"_s) << Kind::Bool << failed;
        QTest::newRow("date as integer")
            << Kind::Date << QVariant(QDate(2026, 1, 1)) << Kind::Integer << failed;
        QTest::newRow("date as bool") << Kind::Date << QVariant(QDate(2026, 1, 1)) << Kind::Bool << failed;
        QTest::newRow("integer as date") << Kind::Integer << QVariant(3) << Kind::Date << invalid;
        // "abc" with its terminator is 8 bytes and is the wrong type, while "01.01.2026" is 22
        // bytes and fails to read, so a date's buffer holds at least 8 bytes and fewer than 22.
        QTest::newRow("short text as date") << Kind::String << QVariant(u"abc"_s) << Kind::Date << invalid;
        QTest::newRow("long text as date")
            << Kind::String << QVariant(u"01.01.2026"_s) << Kind::Date << failed;
    }
    // After the failed read the value still reads with its own type, so a read of the wrong type
    // leaves the stored value as it was.
    void readsOfAnotherType() {
        QFETCH(Kind, stored);
        QFETCH(QVariant, data);
        QFETCH(Kind, asked);
        QFETCH(QString, error);
        writeAs(store(), stored, u"Value"_s, data);
        QCOMPARE(errorOf([&] { readAs(store(), asked, u"Value"_s); }), error);
        QCOMPARE(readAs(store(), stored, u"Value"_s), data);
    }

    // A stored 5 reads as true and a stored true reads as 1, so any nonzero integer counts as
    // true.
    void boolAndIntegerShareTheirType() {
        store().write(Number, 5);
        QCOMPARE(store().read(BoolValue{Number.name}), true);
        store().write(Flag, true);
        QCOMPARE(store().read(IntValue{Flag.name}), 1);
        // Writing another type replaces the value's type, as the registry does.
        store().write(StringValue{Number.name}, u"five"_s);
        QCOMPARE(store().read(StringValue{Number.name}), u"five"_s);
    }

    // Writing an invalid QDate throws "Failed to set data", and the earlier date stays in place.
    void invalidDateIsNotWritten() {
        store().write(Day, QDate(2026, 5, 1));
        QCOMPARE(errorOf([&] { store().write(Day, QDate()); }), u"Failed to set data for 'Some Day'"_s);
        QCOMPARE(store().read(Day), QDate(2026, 5, 1));
    }

    // The source name is matched whatever its case ("some day" finds "Some Day"), and the value
    // keeps the target spelling "Other Day", which a read in capitals still finds.
    void rename() {
        store().write(Day, QDate(2026, 2, 3));
        store().rename(SettingsKey::Main, u"some day"_s, u"Other Day"_s);
        QVERIFY(!store().exists(Day));
        QCOMPARE(store().read(DateValue{u"OTHER DAY"_s}), QDate(2026, 2, 3));

        // Missing source: nothing happens.
        store().rename(SettingsKey::Main, u"Nothing"_s, u"Something"_s);
        QVERIFY(!store().exists(SettingsKey::Main, u"Something"_s));

        // Existing target: both stay as they were.
        store().write(Text, u"kept"_s);
        // The target "Some Text" already exists, so the rename does nothing: the date is not moved
        // and the text is not overwritten.
        store().rename(SettingsKey::Main, u"Other Day"_s, u"Some Text"_s);
        QCOMPARE(store().read(Text), u"kept"_s);
        QCOMPARE(store().read(DateValue{u"Other Day"_s}), QDate(2026, 2, 3));

        reopen();
        QCOMPARE(store().read(DateValue{u"Other Day"_s}), QDate(2026, 2, 3));
        QVERIFY(!store().exists(Day));
    }

    // Each row gives how many records to write, which one to delete, and the ids left, in order.
    void deleteFamilyRecord_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QList<int>>("remaining");
        QTest::newRow("the only record") << 1 << 1 << QList<int>{};
        QTest::newRow("record 2 of 3") << 3 << 2 << QList<int>{1, 3};
        QTest::newRow("the first") << 4 << 1 << QList<int>{2, 3, 4};
        QTest::newRow("the last") << 3 << 3 << QList<int>{1, 2};
    }
    // Deletion shifts every later record down by one number. For example, with 3 records, deleting
    // record 2 leaves ids 1 and 3 as records 1 and 2, so no ScheduleName3 or ScheduleSound3
    // remains.
    void deleteFamilyRecord() {
        QFETCH(int, count);
        QFETCH(int, deleted);
        QFETCH(QList<int>, remaining);
        writeScheduleEvents(store(), count);
        store().deleteFamilyRecord(Settings::ScheduleEvents, deleted);

        QStringList expected;
        for (int id : remaining)
            expected << scheduleRow(id);
        // The first pass checks the open store and the second checks it after a reopen; the reopen
        // that ends the second pass is not checked.
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(store().read(Settings::ScheduleEventCount), count - 1);
            QCOMPARE(scheduleRows(store()), expected);
            QVERIFY(!store().exists(Settings::ScheduleName.at(count)));
            QVERIFY(!store().exists(Settings::ScheduleSound.at(count)));
            reopen();
        }
    }

    // Steps on five records: "i3" inserts a new record as record 3 (and writes it), "d3"
    // deletes record 3. The store must list the records as a plain list would, after every
    // step, after a reopen, and after an insertion that was undone.
    void insertFamilyRecord_data() {
        // A step's number may be one past the current count, which appends a record: "i6" on five
        // records appends, and "i7" then appends again.
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("before the first") << QStringList{u"i1"_s};
        QTest::newRow("in the middle") << QStringList{u"i3"_s};
        QTest::newRow("one past the last") << QStringList{u"i6"_s, u"i7"_s};
        QTest::newRow("one after another at one place") << QStringList{u"i3"_s, u"i4"_s, u"i5"_s};
        QTest::newRow("before records inserted earlier")
            << QStringList{u"i3"_s, u"i4"_s, u"i3"_s, u"i5"_s, u"i4"_s};
        QTest::newRow("after deletions") << QStringList{u"d1"_s, u"d3"_s, u"i2"_s, u"i3"_s, u"i4"_s};
        QTest::newRow("inserted records deleted") << QStringList{u"i2"_s, u"i2"_s, u"d2"_s, u"d3"_s, u"i3"_s, u"d2"_s};
        QTest::newRow("the record an insertion sits before deleted") << QStringList{u"i3"_s, u"d4"_s, u"d2"_s, u"i3"_s};
        QTest::newRow("appended after an insertion") << QStringList{u"i2"_s, u"i7"_s, u"d1"_s, u"i7"_s};
        QTest::newRow("emptied and filled again")
            << QStringList{u"i2"_s, u"d1"_s, u"d1"_s, u"d1"_s, u"d1"_s, u"d1"_s, u"d1"_s, u"i1"_s, u"i1"_s, u"i2"_s};
    }
    void insertFamilyRecord() {
        QFETCH(QStringList, steps);
        writeScheduleEvents(store(), 5);
        // ids models the family as a plain list; each step is applied to both the list and the
        // store, and then the two are compared.
        QList<int> ids{1, 2, 3, 4, 5};
        const auto expectedRows = [&ids] {
            QStringList rows;
            for (int id : ids)
                rows << scheduleRow(id);
            return rows;
        };
        int nextId = 6;
        for (const QString& step : steps) {
            // The digits after the step's letter are the 1-based record number; the list is
            // changed at index number - 1.
            const int number = step.mid(1).toInt();
            if (step.startsWith(u'i')) {
                // The new record's number and its fields are committed together in one
                // transaction.
                store().transaction([&] {
                    store().insertFamilyRecord(Settings::ScheduleEvents, number);
                    writeScheduleEvent(store(), number, nextId);
                });
                // Each insertion gets the next id, starting at 6, so a row shows which insertion
                // ended up at which place.
                ids.insert(number - 1, nextId++);
            } else {
                store().deleteFamilyRecord(Settings::ScheduleEvents, number);
                ids.removeAt(number - 1);
            }
            QCOMPARE(store().read(Settings::ScheduleEventCount), ids.size());
            // QVERIFY2 prints the step after which the rows first stopped matching the model.
            QVERIFY2(scheduleRows(store()) == expectedRows(), qPrintable(step));
        }
        reopen();
        QCOMPARE(scheduleRows(store()), expectedRows());
        // After the reopen, the last record number equals the count of records in the model.
        QCOMPARE(store().lastRecordNumber(Settings::ScheduleEvents), ids.size());

        // The insertion and its fields are thrown away together with the transaction; the rows
        // stay as they were, both in the open store and after a reopen.
        QCOMPARE(errorOf([&] {
                     store().transaction([&] {
                         store().insertFamilyRecord(Settings::ScheduleEvents, 2);
                         writeScheduleEvent(store(), 2, 31);
                         throw AppError(u"stop"_s);
                     });
                 }),
                 u"stop"_s);
        QCOMPARE(scheduleRows(store()), expectedRows());
        reopen();
        QCOMPARE(scheduleRows(store()), expectedRows());
    }

    // This family numbers its records from 0. Deleting filter 0 moves filters 1 and 2 down to 0
    // and 1, so no FilterCaption2 remains.
    void contactFiltersCountFromZero() {
        using namespace Settings;
        store().transaction([&] {
            for (int n = 0; n < 3; ++n) {
                store().write(FilterCaption.at(n), u"caption"_s + QString::number(n));
                store().write(FilterData.at(n), u"data"_s + QString::number(n));
            }
            store().write(FilterCount, 3);
        });
        store().deleteFamilyRecord(ContactFilters, 0);
        QCOMPARE(familyRows(store(), ContactFilters),
                 (QStringList{u"caption1|data1"_s, u"caption2|data2"_s}));
        QVERIFY(!store().exists(FilterCaption.at(2)));
    }

    // Each bad call throws, and none changes the rows or the count. With 2 records, deleting
    // record 3 or record 0 fails on reading that name; LauncherEvents has no count in this store;
    // inserting at 4 (past count + 1) or at 0 fails on writing.
    void badFamilyDeletesAndInsertsChangeNothing() {
        writeScheduleEvents(store(), 2);
        const QStringList before = scheduleRows(store());
        QCOMPARE(errorOf([&] { store().deleteFamilyRecord(Settings::ScheduleEvents, 3); }),
                 u"Failed to get data for 'ScheduleName3'"_s);
        QCOMPARE(errorOf([&] { store().deleteFamilyRecord(Settings::ScheduleEvents, 0); }),
                 u"Failed to get data for 'ScheduleName0'"_s);
        QCOMPARE(errorOf([&] { store().deleteFamilyRecord(Settings::LauncherEvents, 1); }),
                 u"Failed to get data for 'Launcher Event Count'"_s);
        QCOMPARE(errorOf([&] { store().insertFamilyRecord(Settings::ScheduleEvents, 4); }),
                 u"Failed to set data for 'ScheduleName4'"_s);
        QCOMPARE(errorOf([&] { store().insertFamilyRecord(Settings::ScheduleEvents, 0); }),
                 u"Failed to set data for 'ScheduleName0'"_s);
        QCOMPARE(scheduleRows(store()), before);
        QCOMPARE(store().read(Settings::ScheduleEventCount), 2);
    }

    // A record with a missing field reads as the registry would, and renumbering carries
    // the gap along with the record instead of shifting fields between records.
    void recordWithMissingField() {
        // With its date removed, record 3 throws when its date is read, while its removed sound
        // reads as an empty string.
        writeScheduleEvents(store(), 3);
        store().remove(Settings::ScheduleDate.at(3));
        QCOMPARE(errorOf([&] { store().read(Settings::ScheduleDate.at(3)); }),
                 u"Failed to get data for 'ScheduleDate3'"_s);
        store().remove(Settings::ScheduleSound.at(3));
        QCOMPARE(store().read(Settings::ScheduleSound.at(3)), QString());

        // After record 1 is deleted, the old record 3 becomes record 2 and takes both of its gaps
        // along, shown as "-".
        store().deleteFamilyRecord(Settings::ScheduleEvents, 1);
        QCOMPARE(scheduleRows(store()), (QStringList{scheduleRow(2), u"name3|kind3|-|time3|-"_s}));
    }

    // Deleted records leave gaps in the file's own numbering; numbers as the program sees them
    // stay without gaps, across a reopen, an undone transaction and an emptied family.
    void deletionsKeepNumberingAcrossReopenAndUndo() {
        // After record 1 is deleted, the records hold ids 2 to 6, so deleting record 3 then
        // removes id 4.
        writeScheduleEvents(store(), 6);
        store().deleteFamilyRecord(Settings::ScheduleEvents, 1);
        store().deleteFamilyRecord(Settings::ScheduleEvents, 3);
        const QStringList kept{scheduleRow(2), scheduleRow(3), scheduleRow(5), scheduleRow(6)};
        QCOMPARE(scheduleRows(store()), kept);
        reopen();
        QCOMPARE(scheduleRows(store()), kept);

        // Both the deletion and the write beyond the count are undone by the throw, in the open
        // store and after a reopen.
        QCOMPARE(errorOf([&] {
                     store().transaction([&] {
                         store().deleteFamilyRecord(Settings::ScheduleEvents, 2);
                         store().write(Settings::ScheduleName.at(4), u"appended"_s);
                         throw AppError(u"stop"_s);
                     });
                 }),
                 u"stop"_s);
        QCOMPARE(scheduleRows(store()), kept);
        reopen();
        QCOMPARE(scheduleRows(store()), kept);

        // A record appended after deletions is the next number, and an emptied family starts
        // its numbering afresh.
        store().transaction([&] {
            // With four records kept, writing record 5 and a count of 5 appends a record; reading
            // it back by number 5 finds it.
            store().write(Settings::ScheduleName.at(5), u"five"_s);
            store().write(Settings::ScheduleEventCount, 5);
        });
        QCOMPARE(store().read(Settings::ScheduleName.at(5)), u"five"_s);
        // Deleting record 1 five times empties the family, after which writing two records starts
        // their numbers again at 1.
        for (int n = 5; n >= 1; --n)
            store().deleteFamilyRecord(Settings::ScheduleEvents, 1);
        QCOMPARE(store().read(Settings::ScheduleEventCount), 0);
        writeScheduleEvents(store(), 2);
        reopen();
        QCOMPARE(scheduleRows(store()), (QStringList{scheduleRow(1), scheduleRow(2)}));
    }

    // Names that begin like a family's fields but name no record are values like any other.
    void namesBesideFamilyRecords() {
        // A zero, a leading zero, a non-digit or no number after the field name marks no record,
        // so deleting records neither shifts nor removes these values; each one holds its own name
        // in lower case so a read shows which value it is.
        const QStringList others{u"ScheduleName0"_s, u"ScheduleName01"_s, u"ScheduleNameX"_s, u"ScheduleName"_s};
        for (const QString& name : others)
            store().write(StringValue{name}, name.toLower());
        writeScheduleEvents(store(), 3);
        store().deleteFamilyRecord(Settings::ScheduleEvents, 1);
        for (int pass = 0; pass < 2; ++pass) {
            for (const QString& name : others)
                QCOMPARE(store().read(StringValue{name}), name.toLower());
            QCOMPARE(scheduleRows(store()), (QStringList{scheduleRow(2), scheduleRow(3)}));
            reopen();
        }
        // A plain value renamed to a record field's name is read as that field afterwards.
        store().rename(SettingsKey::Main, u"ScheduleNameX"_s, u"ScheduleName3"_s);
        QCOMPARE(store().read(Settings::ScheduleName.at(3)), u"schedulenamex"_s);
        QVERIFY(!store().exists(SettingsKey::Main, u"ScheduleNameX"_s));
        // After the deletion, record 1 holds id 2, so renaming ScheduleName1 moves "name2" to the
        // new name and leaves no ScheduleName1.
        store().rename(SettingsKey::Main, u"ScheduleName1"_s, u"Moved Name"_s);
        QCOMPARE(store().read(StringValue{u"Moved Name"_s}), u"name2"_s);
        QVERIFY(!store().exists(Settings::ScheduleName.at(1)));
    }

    // The throw undoes all three changes in the transaction: the Text write, the new Number and
    // the removal of Text.
    void transactionsAreAllOrNothing() {
        store().write(Text, u"before"_s);
        const QString error = errorOf([&] {
            store().transaction([&] {
                store().write(Text, u"inside"_s);
                store().write(Number, 1);
                store().remove(Text);
                throw AppError(u"stop"_s);
            });
        });
        QCOMPARE(error, u"stop"_s);
        QCOMPARE(store().read(Text), u"before"_s);
        QVERIFY(!store().exists(Number));

        // An inner failure the outer block handles undoes only the inner writes.
        store().transaction([&] {
            // Day is missing, so read(Day) throws inside the inner transaction. errorOf catches it
            // within the outer block, which then goes on with Number back at 1 and Flag never
            // written.
            store().write(Number, 1);
            errorOf([&] {
                store().transaction([&] {
                    store().write(Number, 2);
                    store().write(Flag, true);
                    store().read(Day);
                });
            });
            QCOMPARE(store().read(Number), 1);
            store().write(Text, u"outer"_s);
        });
        // After the reopen, the outer writes are kept and the inner ones are gone.
        reopen();
        QCOMPARE(store().read(Number), 1);
        QCOMPARE(store().read(Text), u"outer"_s);
        QVERIFY(!store().exists(Flag));

        // A deferred commit is a commit like any other, only flushed later.
        store().transaction([&] { store().write(Number, 8); }, SettingsStore::Sync::Deferred);
        // A plain write after a deferred commit; the reopen shows both values kept.
        store().write(Day, QDate(2026, 1, 2));
        reopen();
        QCOMPARE(store().read(Number), 8);
        QCOMPARE(store().read(Day), QDate(2026, 1, 2));
    }
};

// QTEST_GUILESS_MAIN runs the test slots without a GUI application, and the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
