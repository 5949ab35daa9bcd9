/*
 * Tests the internet detector at three levels. The first is DefaultRoute, which parses a
 * /proc/net/route table to find the default route's interface and then looks up that interface's
 * IPv4 address. The second is TVqInternetDetect, which polls an address source, decides whether
 * the machine is online and signals only when that verdict changes. Polling is driven either by
 * calling poll() or by the ticks of a shared SecondTick. The last test moves the process into a
 * new network namespace and builds real routes with ip.
 */
#include "core/second_tick.h"
#include "mail/default_route.h"
#include "mail/internet_detect.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sched.h>

using namespace Qt::StringLiterals;

namespace {
// The column header of the kernel's route table; parsing has to cope with a table that has this
// header but no routes.
const QByteArray header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// One line of /proc/net/route: destination and mask as the kernel writes them (hexadecimal,
// host order), the metric in decimal.
QByteArray route(const char* iface, const char* destination, const char* flags, int metric, const char* mask) {
    // The gateway and the zero RefCnt, Use, MTU, Window and IRTT columns are the same in every
    // row; only the interface, destination, flags, metric and mask vary between cases.
    return QByteArray(iface) + '\t' + destination + "\t0102A8C0\t" + flags + "\t0\t0\t" + QByteArray::number(metric) +
           '\t' + mask + "\t0\t0\t0\n";
}

// Runs `ip` with the arguments; fails the test when it fails.
bool ip(const QStringList& arguments) {
    // Waits up to 10 s, and logs ip's standard error so a failed step shows why.
    QProcess process;
    process.start(u"ip"_s, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << "ip" << arguments << process.readAllStandardError();
        return false;
    }
    return true;
}
} // namespace

// The connection detector: the default route's address, the verdict and its events.
class TestInternetDetect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultRouteInterface_data() {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("interface");
        // With no route rows, and with no text at all, no interface is found.
        QTest::newRow("no routes") << header << QString();
        QTest::newRow("empty file") << QByteArray() << QString();
        // A route whose mask is not all zeros is not a default route.
        QTest::newRow("only a local network")
            << header + route("eth0", "0002A8C0", "0001", 0, "00FFFFFF") << QString();
        QTest::newRow("default route")
            << header + route("eth0", "0002A8C0", "0001", 0, "00FFFFFF") + route("wlan0", "00000000", "0003", 600, "00000000")
            << u"wlan0"_s;
        // Among default routes the lowest metric wins: 100 beats 600, so eth0 is chosen even
        // though it is listed second.
        QTest::newRow("two default routes: the lower metric")
            << header + route("wlan0", "00000000", "0003", 600, "00000000") + route("eth0", "00000000", "0003", 100, "00000000")
            << u"eth0"_s;
        // When metrics are equal, the route listed first is kept.
        QTest::newRow("two default routes, same metric: the first")
            << header + route("ppp0", "00000000", "0003", 0, "00000000") + route("eth0", "00000000", "0003", 0, "00000000")
            << u"ppp0"_s;
        QTest::newRow("a default route that is down") << header + route("eth0", "00000000", "0002", 0, "00000000")
                                                      << QString();
        QTest::newRow("a host route is no default route")
            << header + route("eth0", "00000000", "0007", 0, "FFFFFFFF") << QString();
        // Both "eth0 zz", which has too few fields, and "0000000G", which is not hexadecimal, are
        // skipped, leaving tun0 as the only valid default route.
        QTest::newRow("damaged lines are skipped")
            << header + "eth0 zz\n" + route("eth1", "0000000G", "0003", 0, "00000000") +
                   route("tun0", "00000000", "0003", 50, "00000000")
            << u"tun0"_s;
    }
    void defaultRouteInterface() {
        QFETCH(QByteArray, table);
        QFETCH(QString, interface);
        QCOMPARE(DefaultRoute::interfaceName(table), interface);
    }

    void interfaceAddress_data() {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("address");
        QTest::newRow("loopback") << u"lo"_s << u"127.0.0.1"_s;
        QTest::newRow("no such interface") << u"quillory0"_s << QString();
        // The name is longer than Linux allows an interface name to be, so no address is found
        // rather than a truncated name being looked up.
        QTest::newRow("name too long for an interface") << u"an-interface-name-of-40-characters-long!"_s << QString();
        QTest::newRow("empty name") << QString() << QString();
    }
    void interfaceAddress() {
        QFETCH(QString, interface);
        QFETCH(QString, address);
        QCOMPARE(DefaultRoute::ipv4Address(interface), address);
    }

    void unreadableRouteTableReadsOffline() {
        // A route table that cannot be read gives an empty address, which counts as offline.
        QVERIFY(DefaultRoute::address(u"/nonexistent/route"_s).isEmpty());
    }

    void verdictAndEventsOnChangesOnly_data() {
        QTest::addColumn<QStringList>("addresses"); // one per look
        QTest::addColumn<QString>("verdicts");     // after each look: 1 on-line, 0 off-line
        QTest::addColumn<QString>("events");       // c: OnConnect, d: OnDisconnect, in order
        // Each entry in a row's address list is the result of one poll: the nth character of
        // verdicts is the verdict after the nth poll, and events lists every signal raised, in
        // order.
        QTest::newRow("off-line from the start") << QStringList{{}, {}, {}} << u"000"_s << QString();
        QTest::newRow("on-line at the first look") << QStringList{u"10.1.2.3"_s, u"10.1.2.3"_s} << u"11"_s << u"c"_s;
        QTest::newRow("the loopback address is off-line")
            << QStringList{u"127.0.0.1"_s, u"10.0.0.7"_s, u"127.0.0.1"_s} << u"010"_s << u"cd"_s;
        QTest::newRow("one space is off-line") << QStringList{u" "_s} << u"0"_s << QString();
        // While online, a change of address raises no second connect.
        QTest::newRow("a new address is no new connection")
            << QStringList{u"10.0.0.7"_s, u"192.168.1.20"_s} << u"11"_s << u"c"_s;
        // Two offline polls in a row raise a single disconnect, and the next address raises a new
        // connect.
        QTest::newRow("down and up again")
            << QStringList{u"10.0.0.7"_s, QString(), QString(), u"10.0.0.8"_s} << u"1001"_s << u"cdc"_s;
    }
    void verdictAndEventsOnChangesOnly() {
        QFETCH(QStringList, addresses);
        QFETCH(QString, verdicts);
        QFETCH(QString, events);
        SecondTick tick;
        TVqInternetDetect detect(tick);
        // Before any poll, the detector is offline and reports the loopback address.
        QCOMPARE(detect.objectName(), u"InternetDetect"_s);
        QVERIFY(!detect.isConnected());
        QCOMPARE(detect.ip(), u"127.0.0.1"_s);
        QString next;
        // Replaces the real route lookup; the lambda reads next by reference, so each poll returns
        // whatever the loop last stored there.
        detect.setAddressSource([&next] { return next; });
        QString seen;
        connect(&detect, &TVqInternetDetect::OnConnect, this, [&seen] { seen += u'c'; });
        connect(&detect, &TVqInternetDetect::OnDisconnect, this, [&seen] { seen += u'd'; });
        QString verdictsSeen;
        for (const QString& address : addresses) {
            next = address;
            detect.poll();
            verdictsSeen += detect.isConnected() ? u'1' : u'0';
            QCOMPARE(detect.ip(), address);
        }
        QCOMPARE(verdictsSeen, verdicts);
        QCOMPARE(seen, events);
    }

    void settingTheVerdictRaisesNothing() {
        SecondTick tick;
        TVqInternetDetect detect(tick);
        QSignalSpy connects(&detect, &TVqInternetDetect::OnConnect);
        // The setters change the state directly without raising OnConnect, and the same value can
        // be read through the IP property.
        detect.setConnected(true);
        detect.setIp(u"10.0.0.1"_s);
        QVERIFY(detect.isConnected());
        QCOMPARE(detect.property("IP").toString(), u"10.0.0.1"_s);
        QCOMPARE(connects.size(), 0);
    }

    void looksOnEveryTickOfTheSharedSecond() {
        SecondTick tick;
        TVqInternetDetect detect(tick);
        int looks = 0;
        detect.setAddressSource([&looks] {
            ++looks;
            return u"10.0.0.1"_s;
        });
        QSignalSpy connects(&detect, &TVqInternetDetect::OnConnect);
        // Each tick of the shared SecondTick polls once: two ticks mean two looks, but only the
        // first raises a connect.
        Q_EMIT tick.ticked();
        Q_EMIT tick.ticked();
        QCOMPARE(looks, 2);
        QCOMPARE(connects.size(), 1);
        // No timer of its own.
        QVERIFY(detect.findChildren<QTimer*>().isEmpty());
    }

    // Last: the test process moves into a network namespace of its own, where it makes and
    // removes the default route.
    void followsTheDefaultRouteOfARealNetwork() {
        // unshare moves the whole test process into the new namespace for good. Qt Test runs slots
        // in the order they are declared, which is why this test comes last.
        if (::unshare(CLONE_NEWNET) != 0)
            QSKIP("no network namespace of our own here (needs root)");
        // Two veth pairs: q0 will carry the first default route, and r0 has an address but gets a
        // default route only later.
        QVERIFY(ip({u"link"_s, u"add"_s, u"q0"_s, u"type"_s, u"veth"_s, u"peer"_s, u"name"_s, u"q1"_s}));
        QVERIFY(ip({u"link"_s, u"add"_s, u"r0"_s, u"type"_s, u"veth"_s, u"peer"_s, u"name"_s, u"r1"_s}));
        for (const QString& link : {u"q0"_s, u"q1"_s, u"r0"_s, u"r1"_s})
            QVERIFY(ip({u"link"_s, u"set"_s, link, u"up"_s}));
        QVERIFY(ip({u"addr"_s, u"add"_s, u"10.1.2.3/24"_s, u"dev"_s, u"q0"_s}));
        // A second interface with an address but no default route (a cable next to Wi-Fi).
        QVERIFY(ip({u"addr"_s, u"add"_s, u"10.9.8.7/24"_s, u"dev"_s, u"r0"_s}));

        SecondTick tick;
        TVqInternetDetect detect(tick);
        QSignalSpy connects(&detect, &TVqInternetDetect::OnConnect);
        QSignalSpy disconnects(&detect, &TVqInternetDetect::OnDisconnect);
        // The first poll uses the real route table: with no default route, the address is empty
        // rather than 127.0.0.1.
        detect.poll();
        QVERIFY(!detect.isConnected());
        QCOMPARE(detect.ip(), QString());

        // The default route goes through q0, so the address reported is q0's own, 10.1.2.3.
        QVERIFY(ip({u"route"_s, u"add"_s, u"default"_s, u"via"_s, u"10.1.2.1"_s, u"dev"_s, u"q0"_s}));
        detect.poll();
        QVERIFY(detect.isConnected());
        QCOMPARE(detect.ip(), u"10.1.2.3"_s);
        QCOMPARE(connects.size(), 1);

        // A second default route of a higher metric changes nothing.
        QVERIFY(ip({u"route"_s, u"add"_s, u"default"_s, u"via"_s, u"10.9.8.1"_s, u"dev"_s, u"r0"_s,
                    u"metric"_s, u"700"_s}));
        // The first default route has no metric given, so it keeps the lower metric and stays the
        // one chosen over metric 700.
        detect.poll();
        QCOMPARE(detect.ip(), u"10.1.2.3"_s);
        QCOMPARE(connects.size(), 1);

        // The first goes away: still on-line, through the other interface.
        QVERIFY(ip({u"route"_s, u"del"_s, u"default"_s, u"via"_s, u"10.1.2.1"_s}));
        // The metric-700 route through r0 takes over and gives r0's address. Because the verdict
        // stays online, neither a disconnect nor a second connect is raised.
        detect.poll();
        QCOMPARE(detect.ip(), u"10.9.8.7"_s);
        QCOMPARE(disconnects.size(), 0);

        // Deleting the remaining default route makes the next poll offline with an empty address,
        // raising the only disconnect.
        QVERIFY(ip({u"route"_s, u"del"_s, u"default"_s}));
        detect.poll();
        QVERIFY(!detect.isConnected());
        QCOMPARE(detect.ip(), QString());
        QCOMPARE(disconnects.size(), 1);
        QCOMPARE(connects.size(), 1);
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication, since no widgets are used.
QTEST_GUILESS_MAIN(TestInternetDetect)
#include "tst_internet_detect.moc"
