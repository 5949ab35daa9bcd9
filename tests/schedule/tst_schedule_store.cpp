/*
 * Each test treats ScheduleStore as an item model over numbered event records kept in the settings
 * store. Every call that changes it writes the records at once, and tests check this through
 * storedRecords. Events handed over from a wizard arrive through writeHandOff, and a waiting flag
 * is cleared once they have been taken. A modification is matched by an Id rather than a row, so
 * it still finds its event after the rows shift.
 */
#include "schedule/schedule_store.h"
#include "schedule_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// a and b fall on the same day. c is three days later, b is a Call with sound on, and c is a
// Business event.
const QDate day(2026, 12, 2);
const ScheduleEvent a = makeEvent(u"Buy bread"_s, day, u"09:00"_s);
const ScheduleEvent b = makeEvent(u"John Smith"_s, day, u"10:30"_s, ScheduleKinds::call(), u"Yes"_s);
const ScheduleEvent c = makeEvent(u"Anna Berg"_s, day.addDays(3), u"16:45"_s, ScheduleKinds::business());
} // namespace

// The event list as the working copy of the store: every change is in the store at once.
class TestScheduleStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The Event column shows the name on one line, with each CRLF or LF turned into a single
    // space. The tooltip keeps the full text. Dates are shown month first, as 12.02.2026, and
    // header column 4 reads "Play Sound".
    void loadsRecordsAsRows() {
        ScheduleFixture f;
        const ScheduleEvent note = makeEvent(u"Line one\r\nLine two\nand a third"_s, day, u"23:59"_s);
        f.writeRecords({a, b, note});
        ScheduleStore store(*f.settings);
        store.load();
        QCOMPARE(store.events(), (QList{a, b, note}));
        QCOMPARE(store.rowCount(), 3);
        QCOMPARE(store.index(1, ScheduleStore::DateColumn).data().toString(), u"12.02.2026"_s);
        QCOMPARE(store.index(1, ScheduleStore::SoundColumn).data().toString(), u"Yes"_s);
        QCOMPARE(store.index(2, ScheduleStore::EventColumn).data().toString(),
                 u"Line one Line two and a third"_s);
        QCOMPARE(store.index(2, ScheduleStore::EventColumn).data(Qt::ToolTipRole).toString(), note.name);
        QCOMPARE(store.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), u"Play Sound"_s);
    }

    // append returns the new row, and the same event appended twice stays two records.
    void appendWritesTheRecordWithItsCount() {
        ScheduleFixture f;
        ScheduleStore store(*f.settings);
        store.load();
        QCOMPARE(store.append(a), 0);
        QCOMPARE(store.append(a), 1); // the same event twice stays two records
        QCOMPARE(store.append(c), 2);
        QCOMPARE(f.storedRecords(), (QList{a, a, c}));
    }

    void removeRenumbers_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<ScheduleEvent>>("left");
        QTest::newRow("first of three") << 0 << QList{b, c};
        QTest::newRow("middle") << 1 << QList{a, c};
        QTest::newRow("last: no renumbering") << 2 << QList{a, b};
    }
    // Each removal emits rowsRemoved exactly once. The rows after the removed one move up, both in
    // the model and in the stored records.
    void removeRenumbers() {
        QFETCH(int, row);
        QFETCH(QList<ScheduleEvent>, left);
        ScheduleFixture f;
        f.writeRecords({a, b, c});
        ScheduleStore store(*f.settings);
        store.load();
        QSignalSpy removed(&store, &QAbstractItemModel::rowsRemoved);
        store.remove(row);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(store.events(), left);
        QCOMPARE(f.storedRecords(), left);
    }

    // Removing the last event sets the count to 0 and deletes record 1's keys, which shows that
    // records are numbered from 1.
    void removingTheOnlyEventEmptiesTheFamily() {
        ScheduleFixture f;
        f.writeRecords({a});
        ScheduleStore store(*f.settings);
        store.load();
        store.remove(0);
        QCOMPARE(store.count(), 0);
        QCOMPARE(f.settings->read(Settings::ScheduleEventCount), 0);
        QVERIFY(!f.settings->exists(Settings::ScheduleName.at(1)));
    }

    // Only the date and time change. The name, kind and sound of b are kept.
    void rescheduleChangesOnlyDayAndTime() {
        ScheduleFixture f;
        f.writeRecords({a, b});
        ScheduleStore store(*f.settings);
        store.load();
        store.reschedule(1, day.addDays(1), u"00:03"_s);
        ScheduleEvent moved = b;
        moved.date = day.addDays(1);
        moved.time = u"00:03"_s;
        QCOMPARE(store.at(1), moved);
        QCOMPARE(f.storedRecords(), (QList{a, moved}));
    }

    // While the waiting flag is false, addHandedOver adds nothing. A 5000-character note handed
    // over is stored whole as row 1, and the flag is cleared, so a second call adds nothing more.
    void addsTheHandedOverEventOnce() {
        ScheduleFixture f;
        f.writeRecords({a});
        f.settings->write(Settings::NewScheduleEvent.waiting, false);
        ScheduleStore store(*f.settings);
        store.load();
        QCOMPARE(store.addHandedOver(), std::nullopt);

        const ScheduleEvent note =
            makeEvent(u"Whole\nnote, however long: "_s + QString(5000, u'x'), day, u"08:00"_s);
        ScheduleStore::writeHandOff(*f.settings, Settings::NewScheduleEvent, note);
        QCOMPARE(store.addHandedOver(), std::optional<int>(1));
        QCOMPARE(f.storedRecords(), (QList{a, note}));
        QCOMPARE(f.settings->read(Settings::NewScheduleEvent.waiting), false);
        QCOMPARE(store.addHandedOver(), std::nullopt);
        QCOMPARE(store.count(), 2);
    }

    // The Id of c is taken while c is at row 2. After row 0 is removed, that Id still finds c at
    // row 1 and replaces it. A second call finds nothing waiting because the flag was cleared.
    void modifiesTheEventOpenedInTheWizard() {
        ScheduleFixture f;
        f.writeRecords({a, b, c});
        ScheduleStore store(*f.settings);
        store.load();
        const ScheduleStore::Id opened = store.idAt(2); // c was opened for modifying
        store.remove(0);                                // the due check removed a meanwhile
        const ScheduleEvent changed = makeEvent(u"Anna Berg-Olsen"_s, day.addDays(4), u"17:00"_s);
        ScheduleStore::writeHandOff(*f.settings, Settings::ModifyScheduleEvent, changed);
        QCOMPARE(store.modifyHandedOver(opened), ScheduleStore::ModifyResult::Modified);
        QCOMPARE(f.storedRecords(), (QList{b, changed}));
        QCOMPARE(store.modifyHandedOver(opened), ScheduleStore::ModifyResult::NothingWaiting);
    }

    // When the event behind the Id has been removed, the modification reports EventGone and leaves
    // the records unchanged. The waiting flag is cleared even so.
    void aModificationOfARemovedEventChangesNothing() {
        ScheduleFixture f;
        f.writeRecords({a, b});
        ScheduleStore store(*f.settings);
        store.load();
        const ScheduleStore::Id opened = store.idAt(0);
        store.remove(0);
        ScheduleStore::writeHandOff(*f.settings, Settings::ModifyScheduleEvent, c);
        QCOMPARE(store.modifyHandedOver(opened), ScheduleStore::ModifyResult::EventGone);
        QCOMPARE(f.storedRecords(), QList{b});
        QCOMPARE(f.settings->read(Settings::ModifyScheduleEvent.waiting), false);
    }

    // readRecord is static and numbers records from 1, so record 2 is b.
    void readsARecordForTheWizard() {
        ScheduleFixture f;
        f.writeRecords({a, b});
        QCOMPARE(ScheduleStore::readRecord(*f.settings, 2), b);
    }
};

QTEST_GUILESS_MAIN(TestScheduleStore)
#include "tst_schedule_store.moc"
