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
const EventRecord weekly{u"Report\nweekly"_s, day.addDays(3), u"17:30"_s, u"Weekly"_s, u"/opt/report"_s};
const QStringList captions{u"Event"_s, u"Date"_s, u"Time"_s, u"Period"_s, u"Program to Launch"_s};

// The store is generic: these cases run it on the Launcher's family, whose date is its
// second field (the Schedule's tests cover the Schedule's family).
class Launcher : public EventListStore {
public:
    explicit Launcher(SettingsStore& settings)
        : EventListStore(settings, Settings::LauncherEventFamily, captions) {}
};

QList<EventRecord> stored(const SettingsStore& settings) {
    QList<EventRecord> records;
    for (int n = 1; n <= settings.read(Settings::LauncherEventCount); ++n)
        records.append(EventListStore::readRecord(settings, Settings::LauncherEventFamily, n));
    return records;
}

void writeStored(SettingsStore& settings, const QList<EventRecord>& records) {
    Launcher writer(settings);
    settings.write(Settings::LauncherEventCount, 0);
    writer.load();
    for (const EventRecord& record : records)
        writer.append(record);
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
        QCOMPARE(events.record(0).at(1).metaType(), QMetaType::fromType<QDate>());
        QCOMPARE(events.columnCount(), 5);
        QCOMPARE(events.index(0, 1).data().toString(), u"12.02.2026"_s);
        QCOMPARE(events.index(2, 0).data().toString(), u"Report weekly"_s);
        QCOMPARE(events.index(2, 0).data(Qt::ToolTipRole).toString(), u"Report\nweekly"_s);
        QCOMPARE(events.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), u"Program to Launch"_s);
        QCOMPARE(events.name(1), u"Mail"_s);
    }

    void aMistypedValueStopsTheLoadKeepingTheRowsBefore_data() {
        QTest::addColumn<bool>("missing");
        QTest::newRow("date missing") << true;
        QTest::newRow("date stored as text") << false;
    }
    void aMistypedValueStopsTheLoadKeepingTheRowsBefore() {
        QFETCH(bool, missing);
        writeStored(store(), {daily, atStart, weekly});
        if (missing)
            store().remove(Settings::LauncherDate.at(2));
        else
            store().write(StringValue{Settings::LauncherDate.prefix + u"2"_s}, u"12.02.2026"_s);
        Launcher events(store());
        QVERIFY(!errorOf([&] { events.load(); }).isEmpty());
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.record(0), daily);
    }

    void removeRenumbersAndKeepsIds() {
        writeStored(store(), {daily, atStart, weekly});
        Launcher events(store());
        events.load();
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
        events.change(1, {{1, day.addDays(10)}});
        EventRecord moved = weekly;
        moved[1] = day.addDays(10);
        QCOMPARE(events.record(1), moved);
        QCOMPARE(stored(store()), (QList{daily, moved}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().column(), 1);
    }

    void handOffsAddAndModifyClearingTheirFlags() {
        writeStored(store(), {daily, atStart});
        store().write(Settings::NewLauncherEvent.waiting, false);
        store().write(Settings::ModifyLauncherEvent.waiting, false);
        Launcher events(store());
        events.load();
        QCOMPARE(events.addHandedOver(), std::nullopt);
        QCOMPARE(events.modifyHandedOver(events.idAt(0)), EventListStore::ModifyResult::NothingWaiting);

        EventListStore::writeHandOff(store(), Settings::LauncherEventFamily, Settings::NewLauncherEvent, weekly);
        QCOMPARE(store().read(DateValue{Settings::NewLauncherEvent.fieldNames.at(1)}), weekly.at(1).toDate());
        QCOMPARE(events.addHandedOver(), std::optional<int>(2));
        QCOMPARE(store().read(Settings::NewLauncherEvent.waiting), false);

        const EventListStore::Id opened = events.idAt(1);
        events.remove(0);
        EventListStore::writeHandOff(store(), Settings::LauncherEventFamily, Settings::ModifyLauncherEvent, daily);
        QCOMPARE(events.modifyHandedOver(opened), EventListStore::ModifyResult::Modified);
        QCOMPARE(stored(store()), (QList{daily, weekly}));
        QCOMPARE(store().read(Settings::ModifyLauncherEvent.waiting), false);

        events.remove(0);
        EventListStore::writeHandOff(store(), Settings::LauncherEventFamily, Settings::ModifyLauncherEvent, atStart);
        QCOMPARE(events.modifyHandedOver(opened), EventListStore::ModifyResult::EventGone);
        QCOMPARE(stored(store()), QList<EventRecord>{weekly});
        QCOMPARE(store().read(Settings::ModifyLauncherEvent.waiting), false);
    }
};

QTEST_GUILESS_MAIN(TestEventListStore)
#include "tst_event_list_store.moc"
