/*
 * Checks Pop3Client's message count and ServerAddress::parse, which turns the host text into a URL
 * with Pop3Client::DefaultPort as the fallback port. initTestCase starts one DovecotServer, and
 * every count test uses it. Each test makes its own client, so no client state carries from one
 * test to the next. Most count tests go through countWith, which attaches its listeners before
 * calling count and removes them afterwards. QtTest runs the slots in the order they are declared,
 * so wrongPasswordIsRefused runs after all the other tests.
 */
#include "dovecot_server.h"
#include "local_server.h"
#include "mail/pop3_client.h"
#include "mail/server_address.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <memory>

using namespace Qt::StringLiterals;
using Outcome = Pop3Result::Outcome;
// Lets Outcome be held in a QVariant.
Q_DECLARE_METATYPE(Outcome)

// The POP3 count against a real dovecot on 127.0.0.1, and against servers that fail.
class TestPop3Client : public QObject {
    Q_OBJECT
    std::unique_ptr<DovecotServer> m_server;

    // Runs one count and waits for its outcome, which must arrive on this thread.
    static Pop3Result countWith(Pop3Client& client, const Pop3Account& account, int waitMs = 20000) {
        // The spy is made before count(), so an outcome sent during the call itself is still
        // recorded.
        QSignalSpy finished(&client, &Pop3Client::finished);
        Pop3Result result;
        QThread* resultThread = nullptr;
        // The lambda captures result by reference and records the thread that actually delivered
        // finished, for the check below.
        connect(&client, &Pop3Client::finished, &client, [&](const Pop3Result& r) {
            result = r;
            resultThread = QThread::currentThread();
        });
        client.count(account);
        // wait() runs the event loop, which lets queued emissions of finished reach the lambda. A
        // time-out only warns, and result is returned as it was before count.
        if (!finished.wait(waitMs))
            qWarning("no outcome");
        // Drops every connection from the client's signals, including the lambda, whose captured
        // references end when this function returns.
        client.disconnect();
        // QCOMPARE returns from the enclosing function on failure, and this function returns a
        // value, so the check is wrapped in a void lambda. A failure still marks the test as
        // failed.
        [&] { QCOMPARE(resultThread, QThread::currentThread()); }();
        return result;
    }

private slots:
    void initTestCase() {
        m_server = std::make_unique<DovecotServer>();
        // If initTestCase fails, QtTest runs none of the other tests.
        if (!m_server->start())
            QFAIL(qPrintable(m_server->error()));
    }

    void serverAddress_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("url");
        // Rows without a port expect DefaultPort in the URL, which these rows show as 110.
        QTest::newRow("host") << u"mail.example.com"_s << true << u"pop3://mail.example.com:110/"_s;
        QTest::newRow("host and port") << u" mail.example.com:1110 "_s << true << u"pop3://mail.example.com:1110/"_s;
        QTest::newRow("address") << u"127.0.0.1:2110"_s << true << u"pop3://127.0.0.1:2110/"_s;
        // A bare IPv6 literal gets brackets in the URL, and its colons are not read as a port
        // separator.
        QTest::newRow("IPv6") << u"::1"_s << true << u"pop3://[::1]:110/"_s;
        QTest::newRow("IPv6 with port") << u"[::1]:995"_s << true << u"pop3://[::1]:995/"_s;
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("path") << u"host/INBOX"_s << false << QString();
        QTest::newRow("user part") << u"evil@host"_s << false << QString();
        QTest::newRow("space") << u"mail host"_s << false << QString();
        // Text that could end a protocol line is refused.
        QTest::newRow("line break") << u"host\r\nUSER x"_s << false << QString();
        QTest::newRow("port 0") << u"host:0"_s << false << QString();
        QTest::newRow("port too big") << u"host:65536"_s << false << QString();
        QTest::newRow("port not a number") << u"host:pop"_s << false << QString();
        QTest::newRow("port with path") << u"host:110/x"_s << false << QString();
    }
    void serverAddress() {
        QFETCH(QString, text);
        QFETCH(bool, usable);
        QFETCH(QString, url);
        // Rejected rows give no address, so their url column is never compared.
        const std::optional<ServerAddress> address = ServerAddress::parse(text, Pop3Client::DefaultPort);
        QCOMPARE(address.has_value(), usable);
        if (address)
            QCOMPARE(address->url(u"pop3"_s), url);
    }

    void countsWaitingMessages_data() {
        QTest::addColumn<int>("messages");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }
    void countsWaitingMessages() {
        QFETCH(int, messages);
        // All rows share the same server, so each row sets its own mailbox content before
        // counting.
        m_server->setMessageCount(messages);
        Pop3Client client;
        const Pop3Result result =
            countWith(client, {m_server->host(), DovecotServer::UserName, DovecotServer::Password});
        QCOMPARE(result.outcome, Outcome::Counted);
        QCOMPARE(result.count, messages);
    }

    void unusableHostFailsWithoutConnecting() {
        Pop3Client client;
        // The host is refused by parsing, and the outcome's detail text must not repeat the
        // password.
        const Pop3Result result = countWith(client, {u"host/INBOX"_s, DovecotServer::UserName, u"pw"_s});
        QCOMPARE(result.outcome, Outcome::ConnectFailed);
        QVERIFY(!result.detail.contains(u"pw"_s));
    }

    void closedPortFailsToConnect() {
        Pop3Client client;
        const Pop3Result result = countWith(
            client, {u"127.0.0.1:%1"_s.arg(LocalServer::freePort()), DovecotServer::UserName, DovecotServer::Password});
        QCOMPARE(result.outcome, Outcome::ConnectFailed);
    }

    // A server that accepts and never says a word: the count gives up after the time-out and
    // the calling thread is never held up.
    void silentServerTimesOut() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        Pop3Client client;
        // These short time-outs are what keep the elapsed bounds below reachable.
        client.setTimeouts({std::chrono::milliseconds(700), std::chrono::seconds(1)});
        QSignalSpy finished(&client, &Pop3Client::finished);
        QElapsedTimer clock;
        clock.start();
        client.count({u"127.0.0.1:%1"_s.arg(silent.serverPort()), u"u"_s, u"p"_s});
        QVERIFY2(clock.elapsed() < 200, "starting a count must not wait for the server");
        // The count is still in progress after count() has returned.
        QVERIFY(client.isRunning());
        QVERIFY(finished.wait(10000));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // These are the arguments of the first emission. A timed-out wait is reported as
        // ConnectFailed, not as a separate outcome.
        QCOMPARE(finished.first().first().value<Pop3Result>().outcome, Outcome::ConnectFailed);
        QVERIFY(!client.isRunning());
    }

    // Destroying a client while its count waits on a silent server ends at once enough.
    void destroyingStopsARunningCount() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QElapsedTimer clock;
        {
            Pop3Client client;
            client.count({u"127.0.0.1:%1"_s.arg(silent.serverPort()), u"u"_s, u"p"_s});
            // Gives the count time to connect and begin waiting before the clock starts.
            QTest::qWait(200);
            // The clock starts just before the block ends, so elapsed measures only the client's
            // destruction.
            clock.start();
        }
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    // Last: dovecot slows down logins from an address that failed one.
    void wrongPasswordIsRefused() {
        Pop3Client client;
        const Pop3Result result = countWith(client, {m_server->host(), DovecotServer::UserName, u"wrong"_s});
        QCOMPARE(result.outcome, Outcome::ConnectFailed);
        QVERIFY(!result.detail.contains(u"wrong"_s));
    }
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestPop3Client)
#include "tst_pop3_client.moc"
