/*
 * Checks LauncherStore, the table model over the launcher events kept in the settings store. Each
 * test writes events through LauncherApp, loads a fresh store from the same settings, and then
 * compares three things after each change: the store's cells, its cached event list and the
 * settings keys. Load must come before any read. Every change the store makes is expected to
 * appear in the settings at once.
 */
#include "launcher_app.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The day the tests use as "today"; the second event of the first test stores it as its date.
const QDate today(2026, 12, 2);
} // namespace

// The launcher family through the shared event-list store: what the list shows, what the
// wizard hands over, and deleting with renumbering.
class TestLauncherStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadShowsEventsWithoutAMomentWithoutDateAndTime() {
        LauncherApp app;
        // Dates display month first, so 2001-12-28 shows as 12.28.2001. The columns run name,
        // date, time, period and program.
        app.writeEvents({launcherEvent(u"Paper"_s, u"Weekly"_s, QDate(2001, 12, 28), u"09:05"_s, u"/a"_s),
                         launcherEvent(u"Mail"_s, u"When Connect to Internet"_s, today, u"31:31"_s, u"/b"_s)});
        LauncherStore store(*app.settings);
        store.load();
        const auto cell = [&store](int row, int column) { return store.data(store.index(row, column), Qt::DisplayRole).toString(); };
        QCOMPARE((QStringList{cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4)}),
                 (QStringList{u"Paper"_s, u"12.28.2001"_s, u"09:05"_s, u"Weekly"_s, u"/a"_s}));
        // The connect-period row shows no date and no time, even though both are stored.
        QCOMPARE((QStringList{cell(1, 0), cell(1, 1), cell(1, 2), cell(1, 3), cell(1, 4)}),
                 (QStringList{u"Mail"_s, QString(), QString(), u"When Connect to Internet"_s, u"/b"_s}));
        // The stored date of such an event is kept, only not shown.
        QCOMPARE(store.event(1).date, today);
        QCOMPARE(store.events().size(), 2);
    }

    void aMovedDateIsStoredAsADate() {
        LauncherApp app;
        app.writeEvents({launcherEvent(u"Daily"_s, u"Daily"_s, QDate(2001, 12, 30), u"08:00"_s, u"/a"_s)});
        LauncherStore store(*app.settings);
        store.load();
        store.moveDate(0, QDate(2002, 1, 2));
        // Settings keys number events from 1, so row 0's date lives under LauncherDate.at(1).
        QCOMPARE(app.settings->read(Settings::LauncherDate.at(1)), QDate(2002, 1, 2));
        QCOMPARE(store.data(store.index(0, LauncherStore::DateField), Qt::DisplayRole).toString(), u"01.02.2002"_s);
    }

    void theWizardsHandOffArrivesWhole() {
        LauncherApp app;
        LauncherStore store(*app.settings);
        store.load();
        const LauncherEvent event{u"Start"_s, today, u"31:31"_s, u"When Quillory Starts"_s, u"/opt/a b"_s};
        // Puts the event in the settings where the wizard leaves its hand-over; the store only
        // sees it when addHandedOver is called.
        LauncherStore::writeHandOff(*app.settings, false, event);
        // The value returned is the row the new event took: 0 in an empty list. Taking it clears
        // the waiting flag and writes the event as event 1.
        QCOMPARE(store.addHandedOver(), std::optional<int>(0));
        QCOMPARE(app.storedEvents(), QList{event});
        QVERIFY(!app.settings->read(Settings::LauncherEventFamily.added.waiting));
        QCOMPARE(LauncherStore::readEvent(*app.settings, 1), event);
    }

    void deletingTheSecondOfFourRenumbers() {
        LauncherApp app;
        QList<LauncherEvent> events;
        for (int n = 1; n <= 4; ++n)
            events.append(launcherEvent(u"e%1"_s.arg(n), u"Daily"_s, today.addDays(n), u"10:00"_s, u"/p"_s));
        app.writeEvents(events);
        LauncherStore store(*app.settings);
        store.load();
        // Removing row 1 of four leaves e1, e3 and e4 stored as events 1 to 3, with the count
        // rewritten to 3.
        store.remove(1);
        events.removeAt(1);
        QCOMPARE(app.storedEvents(), events);
        QCOMPARE(app.settings->read(Settings::LauncherEventCount), 3);
    }

    // The tick reads the rows it kept from the last change: every kind of change renews them.
    void theTicksRowsFollowEveryChange() {
        LauncherApp app;
        app.writeEvents({launcherEvent(u"a"_s, u"Daily"_s, today, u"10:00"_s, u"/a"_s),
                         launcherEvent(u"b"_s, u"Weekly"_s, today, u"11:00"_s, u"/b"_s)});
        LauncherStore store(*app.settings);
        store.load();
        QCOMPARE(store.events(), app.storedEvents());
        store.moveDate(1, today.addDays(7));
        QCOMPARE(store.events(), app.storedEvents());
        LauncherStore::writeHandOff(*app.settings, false, launcherEvent(u"c"_s, u"Just Once"_s, today, u"12:00"_s, u"/c"_s));
        QVERIFY(store.addHandedOver());
        QCOMPARE(store.events(), app.storedEvents());
        store.remove(0);
        QCOMPARE(store.events(), app.storedEvents());
        // A write that bypasses the store is only seen after the next load, which rebuilds the
        // cached rows.
        app.settings->write(Settings::LauncherName.at(1), u"renamed outside"_s);
        store.load();
        QCOMPARE(store.events(), app.storedEvents());
        QCOMPARE(store.events().first().name, u"renamed outside"_s);
    }
};

QTEST_GUILESS_MAIN(TestLauncherStore)
#include "tst_launcher_store.moc"
