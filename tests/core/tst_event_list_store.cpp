/*
 * Tests EventListStore, a list model over a numbered event family in the settings store, through
 * load, append, remove, change and the hand-offs of new and modified events. Stored data is built
 * with EventListStore itself: writeStored empties the count, loads, then appends. Most cases run
 * on the Launcher family. The load-stop case runs on both families with one damaged record, and
 * follows how later edits renumber the records that were not listed.
 */
#include "core/event_list_store.h"
#include "core/settings_names.h"
#include "settings_test_util.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QDate day(2026, 12, 2);
const EventRecord daily{u"Backup"_s, day, u"08:00"_s, u"Daily"_s, u"/usr/bin/backup"_s};
const EventRecord atStart{u"Mail"_s, day, u"31:31"_s, u"When Quillory Starts"_s, u"/usr/bin/mail"_s};
// The newline in this name shows as a space in the display text and stays in the tooltip.
const EventRecord weekly{u"Report\nweekly"_s, day.addDays(3), u"17:30"_s, u"Weekly"_s, u"/opt/report"_s};
const QStringList captions{u"Event"_s, u"Date"_s, u"Time"_s, u"Period"_s, u"Program to Launch"_s};

// The store is generic: most cases run it on the Launcher's family, whose date is its second
// field; the load's stop runs on both families.
class Launcher : public EventListStore {
public:
    // Fixes the family to the Launcher's and the header texts to captions.
    explicit Launcher(SettingsStore& settings)
        : EventListStore(settings, Settings::LauncherEventFamily, captions) {}
};

// Reads records 1 up to the stored count through the same readRecord the store uses, so the result
// shows exactly what is on file.
QList<EventRecord> stored(const SettingsStore& settings, const EventFamily& family = Settings::LauncherEventFamily) {
    QList<EventRecord> records;
    for (int n = 1; n <= settings.read(family.records.count); ++n)
        records.append(EventListStore::readRecord(settings, family, n));
    return records;
}

// The count is set to 0 before the load, so the writer starts with an empty list. Each append then
// writes the next number (1, 2, 3) and raises the count.
void writeStored(SettingsStore& settings, const QList<EventRecord>& records,
                 const EventFamily& family = Settings::LauncherEventFamily) {
    EventListStore writer(settings, family, captions);
    settings.write(family.records.count, 0);
    writer.load();
    for (const EventRecord& record : records)
        writer.append(record);
}

// Three events of a family and where its date lies.
struct FamilyEvents {
    // Points at one of the two families in Settings.
    const EventFamily* family;
    QList<EventRecord> events;
    // Index into the family's fieldPrefixes: 1 for the Launcher, 2 for the Schedule.
    int dateField;
};

// Any name other than "Schedule" gives the Launcher family.
FamilyEvents familyEvents(const QString& name) {
    if (name == u"Schedule"_s) {
        return {&Settings::ScheduleEventFamily,
                {{u"Buy bread"_s, u"Reminder"_s, day, u"09:00"_s, u"No"_s},
                 {u"John Smith"_s, u"Call"_s, day, u"10:30"_s, u"Yes"_s},
                 {u"Anna Berg"_s, u"Business"_s, day.addDays(3), u"16:45"_s, u"No"_s}},
                2};
    }
    return {&Settings::LauncherEventFamily, {daily, atStart, weekly}, 1};
}
} // namespace

class TestEventListStore : public StoreTest {
    Q_OBJECT
private Q_SLOTS:
    void loadsRecordsWithTheirTypes() {
        writeStored(store(), {daily, atStart, weekly});
        Launcher events(store());
        events.load();
        QCOMPARE(events.count(), 3);
        QCOMPARE(events.record(2), weekly);
        // The date field loads as a QDate, not as text.
        QCOMPARE(events.record(0).at(1).metaType(), QMetaType::fromType<QDate>());
        QCOMPARE(events.columnCount(), 5);
        // 2 December 2026 is displayed month first, as 12.02.2026.
        QCOMPARE(events.index(0, 1).data().toString(), u"12.02.2026"_s);
        QCOMPARE(events.index(2, 0).data().toString(), u"Report weekly"_s);
        QCOMPARE(events.index(2, 0).data(Qt::ToolTipRole).toString(), u"Report\nweekly"_s);
        QCOMPARE(events.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), u"Program to Launch"_s);
        QCOMPARE(events.name(1), u"Mail"_s);
    }

    // For each family, record 2's date is damaged in one of two ways: removed, or rewritten as
    // text.
    void loadStopsAtAnUnreadableRecord_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("missing");
        for (const QString& family : {u"Launcher"_s, u"Schedule"_s}) {
            QTest::addRow("%s: date missing", qPrintable(family)) << family << true;
            QTest::addRow("%s: date stored as text", qPrintable(family)) << family << false;
        }
    }
    // The rows before the record stay; the record and those after it are kept in the store as
    // they are, also when events are added and removed meanwhile, and the next load lists
    // what was added.
    void loadStopsAtAnUnreadableRecord() {
        QFETCH(QString, family);
        QFETCH(bool, missing);
        const FamilyEvents f = familyEvents(family);
        const EventRecord& first = f.events.at(0);
        const EventRecord& damagedEvent = f.events.at(1);
        const EventRecord& added = f.events.at(2);
        // Builds the date field's name for a record number, for example the Launcher's second
        // field prefix followed by "2".
        const auto dateName = [&f](int number) -> QString {
            return f.family->records.fieldPrefixes.at(f.dateField) + QString::number(number);
        };
        // The three events go in as numbers 1 to 3, then number 2 is damaged.
        writeStored(store(), f.events, *f.family);
        if (missing)
            store().remove(StringValue{dateName(2)});
        else
            store().write(StringValue{dateName(2)}, u"12.02.2026"_s);
        // Record `number` is the second event with its damage.
        const auto isDamaged = [&](int number) {
            // Matches when the record has the second event's name and its date exists exactly when
            // it was not removed.
            return store().read(StringValue{f.family->records.fieldPrefixes.at(0) + QString::number(number)}) ==
                       damagedEvent.at(0).toString() &&
                   store().exists(StringValue{dateName(number)}) != missing;
        };

        EventListStore events(store(), *f.family, captions);
        // The load stops at number 2, names the date field in quotes in its reason, and lists only
        // record 1.
        const std::optional<EventListStore::LoadStop> stop = events.load();
        QVERIFY(stop);
        QCOMPARE(stop->number, 2);
        QVERIFY2(stop->reason.contains(u"'"_s + dateName(2) + u"'"_s), qPrintable(stop->reason));
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.record(0), first);

        // The new event takes row 1 and is written as number 2, right after the listed records.
        // The damaged record and the third stored one move up to 3 and 4, and the count goes from
        // 3 to 4.
        QCOMPARE(events.append(added), 1);
        QCOMPARE(store().read(f.family->records.count), 4);
        QCOMPARE(EventListStore::readRecord(store(), *f.family, 2), added);
        QVERIFY(isDamaged(3));
        QCOMPARE(EventListStore::readRecord(store(), *f.family, 4), added);

        // Removing row 0, which is number 1, shifts everything down by one. The count drops to 3
        // and the damaged record is number 2 again.
        events.remove(0);
        QCOMPARE(store().read(f.family->records.count), 3);
        QVERIFY(isDamaged(2));
        EventListStore again(store(), *f.family, captions);
        // A fresh load stops at number 2 once more and lists only the event added in the previous
        // step.
        QCOMPARE(again.load()->number, 2);
        QCOMPARE(again.count(), 1);
        QCOMPARE(again.record(0), added);
    }

    // Without the count nothing can be listed, and adding would write over records.
    void loadRaisesWhenTheCountCannotBeRead() {
        // The count is rewritten as text, so load raises an error and lists nothing.
        writeStored(store(), {daily});
        store().write(StringValue{Settings::LauncherEventCount.name}, u"one"_s);
        Launcher events(store());
        QVERIFY(!errorOf([&] { events.load(); }).isEmpty());
        QCOMPARE(events.count(), 0);
    }

    void removeRenumbersAndKeepsIds() {
        writeStored(store(), {daily, atStart, weekly});
        Launcher events(store());
        events.load();
        // Ids are taken before the removal. The last row's id still finds its event at its new row
        // 1, and the removed event's id gives -1.
        const EventListStore::Id last = events.idAt(2);
        const EventListStore::Id first = events.idAt(0);
        QSignalSpy removed(&events, &QAbstractItemModel::rowsRemoved);
        events.remove(0);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(stored(store()), (QList{atStart, weekly}));
        QCOMPARE(events.rowOf(last), 1);
        QCOMPARE(events.rowOf(first), -1);
    }

    void changeWritesOnlyTheGivenFields() {
        writeStored(store(), {daily, weekly});
        Launcher events(store());
        events.load();
        QSignalSpy changed(&events, &QAbstractItemModel::dataChanged);
        // Only field 1 of row 1 is given. The other fields, both in the model and on file, must
        // stay as they were.
        events.change(1, {{1, day.addDays(10)}});
        EventRecord moved = weekly;
        moved[1] = day.addDays(10);
        QCOMPARE(events.record(1), moved);
        QCOMPARE(stored(store()), (QList{daily, moved}));
        QCOMPARE(changed.size(), 1);
        // One dataChanged is signalled, and it starts at the changed column.
        QCOMPARE(changed.first().at(0).toModelIndex().column(), 1);
    }

    void handOffsAddAndModifyClearingTheirFlags() {
        writeStored(store(), {daily, atStart});
        store().write(Settings::NewLauncherEvent.waiting, false);
        store().write(Settings::ModifyLauncherEvent.waiting, false);
        Launcher events(store());
        events.load();
        // With both waiting flags false, add gives no row and modify reports NothingWaiting.
        QCOMPARE(events.addHandedOver(), std::nullopt);
        QCOMPARE(events.modifyHandedOver(events.idAt(0)), EventListStore::ModifyResult::NothingWaiting);

        // The hand-off record is written under the hand-off's own field names, and the date is
        // stored as a typed date.
        EventListStore::writeHandOff(store(), Settings::LauncherEventFamily, Settings::NewLauncherEvent, weekly);
        QCOMPARE(store().read(DateValue{Settings::NewLauncherEvent.fieldNames.at(1)}), weekly.at(1).toDate());
        // The handed-over event is appended after the two rows already there, and its waiting flag
        // is cleared.
        QCOMPARE(events.addHandedOver(), std::optional<int>(2));
        QCOMPARE(store().read(Settings::NewLauncherEvent.waiting), false);

        // Keeps the id of atStart, which moves from row 1 to row 0 when row 0 is removed. Modify
        // then replaces it in place with daily.
        const EventListStore::Id opened = events.idAt(1);
        events.remove(0);
        EventListStore::writeHandOff(store(), Settings::LauncherEventFamily, Settings::ModifyLauncherEvent, daily);
        QCOMPARE(events.modifyHandedOver(opened), EventListStore::ModifyResult::Modified);
        QCOMPARE(stored(store()), (QList{daily, weekly}));
        QCOMPARE(store().read(Settings::ModifyLauncherEvent.waiting), false);

        // This removes the event whose id was kept. The modify then reports EventGone, leaves the
        // store as it is, and still clears the flag.
        events.remove(0);
        EventListStore::writeHandOff(store(), Settings::LauncherEventFamily, Settings::ModifyLauncherEvent, atStart);
        QCOMPARE(events.modifyHandedOver(opened), EventListStore::ModifyResult::EventGone);
        QCOMPARE(stored(store()), QList<EventRecord>{weekly});
        QCOMPARE(store().read(Settings::ModifyLauncherEvent.waiting), false);
    }
};

QTEST_GUILESS_MAIN(TestEventListStore)
#include "tst_event_list_store.moc"
