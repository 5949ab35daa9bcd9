/*
 * Checks that ConnectionState starts off-line, signals connectedChanged only when setConnected
 * changes the value, and ends on the last value set.
 */
#include "core/connection_state.h"

#include <QSignalSpy>
#include <QTest>

// The connection state windows read: off-line at first, and a signal only on a change.
class TestConnectionState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the values set in turn and the signal arguments expected. A repeated value
    // adds no signal, so false, false gives none and true, true gives one.
    void signalsOnlyChanges_data() {
        QTest::addColumn<QList<bool>>("looks");
        QTest::addColumn<QList<bool>>("signalled");
        QTest::newRow("still off-line") << QList{false, false} << QList<bool>{};
        QTest::newRow("on, and on again") << QList{true, true} << QList{true};
        QTest::newRow("on, off, on") << QList{true, false, true} << QList{true, false, true};
    }
    void signalsOnlyChanges() {
        QFETCH(QList<bool>, looks);
        QFETCH(QList<bool>, signalled);
        ConnectionState state;
        QVERIFY(!state.isConnected());
        QSignalSpy changed(&state, &ConnectionState::connectedChanged);
        for (bool look : looks)
            state.setConnected(look);
        QList<bool> seen;
        // Each spy entry holds one emission's arguments. The first argument is the new state.
        for (const QList<QVariant>& arguments : changed)
            seen.append(arguments.at(0).toBool());
        QCOMPARE(seen, signalled);
        QCOMPARE(state.isConnected(), looks.last());
    }
};

QTEST_GUILESS_MAIN(TestConnectionState)
#include "tst_connection_state.moc"
