/*
 * Tests VersionCheck in two ways: judge() as a pure rule on the first line of the version file,
 * and whole runs against local HTTP servers. Each run builds a Run, queues the kind of message box
 * it expects, starts the check and waits for finished. Afterwards it compares the message text and
 * the pages sent to the recorder. It also checks that the downloaded copy is gone and the check is
 * idle.
 */
#include "app/version_check.h"
#include "file_contents.h"
#include "http_test_server.h"
#include "core/shell.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "url_recorder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// These are the texts the check shows; the tests compare them word for word.
const QString latest = u"You have the latest version. No need to update."_s;
const QString unreadable = u"Can't check for new version."_s;
const QString noConnection = u"Can't connect. Please try again later."_s;

// The notice for a newer version, such as "v1.1 is available!..." for "1.1".
QString newer(const QString& version) {
    return u"v"_s + version + u" is available! You will now be redirected to the download page."_s;
}
} // namespace

// The check against real HTTP servers on 127.0.0.1, with the real desktop shell (its http
// handler taken by the test) and scripted message boxes.
class TestVersionCheck : public QObject {
    Q_OBJECT
private slots:
    void judge_data();
    void judge();
    void versionFile_data();
    void versionFile();
    void failedDownload_data();
    void failedDownload();
    void requestAsksForAFreshCopy();
    void secondStartWhileRunningDoesNothing();

private:
    // Members are built in order: the recorder holds the http scheme before the check exists and
    // releases it only after the check is destroyed.
    struct Run {
        TempHome home;
        ScriptedDialogs dialogs;
        DesktopShell shell;
        UrlRecorder browser{u"http"_s};
        VersionCheck check{dialogs, shell, home.folders().versionFilePath(), nullptr};
    };
    static bool runToEnd(Run& run, const QString& host);
};

void TestVersionCheck::judge_data() {
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<int>("verdict");
    // Verdicts are compared as ints so that the table can hold them in a plain int column.
    const int newer = int(VersionCheck::Verdict::Newer);
    const int latestVersion = int(VersionCheck::Verdict::Latest);
    const int bad = int(VersionCheck::Verdict::Unreadable);
    // With 1.0 judged Latest, 0.9 is also Latest, so an older version on the server is not
    // reported as newer.
    QTest::newRow("1.0") << u"1.0"_s << latestVersion;
    QTest::newRow("1.1") << u"1.1"_s << newer;
    QTest::newRow("2.0") << u"2.0"_s << newer;
    QTest::newRow("0.9") << u"0.9"_s << latestVersion;
    // A third part does not make 1.0.5 newer than 1.0.
    QTest::newRow("1.0.5") << u"1.0.5"_s << latestVersion;
    // The two numbers may be split by a character other than a dot.
    QTest::newRow("1-2 (any separator)") << u"1-2"_s << newer;
    // A two-digit first number, a missing second number, a trailing separator, a leading letter
    // and non-ASCII digits all count as unreadable.
    QTest::newRow("10.0") << u"10.0"_s << bad;
    QTest::newRow("empty") << QString() << bad;
    QTest::newRow("1") << u"1"_s << bad;
    QTest::newRow("1.") << u"1."_s << bad;
    QTest::newRow("v1.1") << u"v1.1"_s << bad;
    QTest::newRow("Arabic-Indic digits") << u"\u0661.\u0661"_s << bad;
}

void TestVersionCheck::judge() {
    QFETCH(QString, firstLine);
    QFETCH(int, verdict);
    QCOMPARE(int(VersionCheck::judge(firstLine)), verdict);
}

bool TestVersionCheck::runToEnd(Run& run, const QString& host) {
    // The spy is made before start() so that no finished signal can be missed.
    QSignalSpy finished(&run.check, &VersionCheck::finished);
    // A refused start returns false at once instead of waiting 40 seconds.
    if (!run.check.start(host))
        return false;
    return finished.wait(40000);
}

void TestVersionCheck::versionFile_data() {
    QTest::addColumn<QByteArray>("content"); // null: the file is missing (a 404 error page)
    QTest::addColumn<bool>("isNotice");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("opensDownloadPage");
    // Each row gives what the server returns for the version file, whether an information box
    // rather than a warning is expected, the box's text, and whether the download page opens.
    QTest::newRow("1.0") << QByteArray("1.0\n") << true << latest << false;
    QTest::newRow("1.1") << QByteArray("1.1\n") << true << newer(u"1.1"_s) << true;
    QTest::newRow("2.0 without line end") << QByteArray("2.0") << true << newer(u"2.0"_s) << true;
    // Only the first line counts, even with CRLF endings, so 2.0 on the second line is ignored.
    QTest::newRow("only the first line counts") << QByteArray("1.0\r\n2.0\r\n") << true << latest << false;
    QTest::newRow("10.0") << QByteArray("10.0\n") << false << unreadable << false;
    QTest::newRow("empty file") << QByteArray("") << false << unreadable << false;
    QTest::newRow("HTML error page") << QByteArray() << false << unreadable << false;
}

void TestVersionCheck::versionFile() {
    QFETCH(QByteArray, content);
    QFETCH(bool, isNotice);
    QFETCH(QString, message);
    QFETCH(bool, opensDownloadPage);

    Run run;
    HttpTestServer server;
    QVERIFY(server.serveVersion(run.home.root() + u"/site"_s, content));

    // The kind of box is queued before the check starts, because the check shows it from the event
    // loop.
    if (isNotice)
        run.dialogs.expectInform();
    else
        run.dialogs.expectWarn();
    QVERIFY(runToEnd(run, server.host()));
    QCOMPARE(run.dialogs.lastText(), message);
    QVERIFY(run.dialogs.allAnswered());
    // The download page is on the same host as the version file.
    const QList<QUrl> expectedPages{QUrl(u"http://"_s + server.host() + u"/quillory/download/"_s)};
    QCOMPARE(run.browser.opened, opensDownloadPage ? expectedPages : QList<QUrl>());
    // The downloaded copy is removed after every outcome in the table.
    QVERIFY(!QFile::exists(run.check.localFilePath()));
    QVERIFY(!run.check.isRunning());
}

void TestVersionCheck::failedDownload_data() {
    QTest::addColumn<QString>("mode"); // a mode of odd_http_server.py, or "refused" / "bad host"
    QTest::newRow("connection refused") << u"refused"_s;
    QTest::newRow("fewer bytes than announced") << u"short"_s;
    QTest::newRow("no content length") << u"nolength"_s;
    QTest::newRow("server never answers") << u"silent"_s;
    QTest::newRow("host that is no host") << u"bad host"_s;
}

void TestVersionCheck::failedDownload() {
    QFETCH(QString, mode);
    Run run;
    // A short no-answer time keeps the silent-server case to about 1.5 seconds.
    run.check.setNoAnswerTimeout(1500);
    HttpTestServer server;
    // This value is used as it stands for the bad host row; every other row replaces it.
    QString host = u"127.0.0.1:80/other?"_s;
    if (mode == u"refused")
        host = HttpTestServer::refusingHost();
    else if (mode != u"bad host") {
        QVERIFY(server.serveOdd(mode));
        host = server.host();
    }

    run.dialogs.expectWarn();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(runToEnd(run, host));
    QCOMPARE(run.dialogs.lastText(), noConnection);
    QVERIFY(run.browser.opened.isEmpty());
    QVERIFY(!QFile::exists(run.check.localFilePath()));
    // Using 1400 rather than 1500 leaves room for timer granularity.
    if (mode == u"silent")
        QVERIFY2(clock.elapsed() >= 1400, "gave up before the no-answer time");
}

void TestVersionCheck::requestAsksForAFreshCopy() {
    Run run;
    const QString recorded = run.home.root() + u"/request.txt"_s;
    HttpTestServer server;
    QVERIFY(server.serveOdd(u"record"_s, recorded));
    run.dialogs.expectInform();
    QVERIFY(runToEnd(run, server.host()));
    QCOMPARE(run.dialogs.lastText(), latest);

    // The server wrote the raw request: the request line first, then one header per line.
    const QList<QByteArray> lines = readFile(recorded).split('\n');
    QVERIFY(lines.first().startsWith("GET /quillory/version HTTP/1."));
    QStringList headers;
    for (const QByteArray& line : lines.mid(1))
        headers << QString::fromLatin1(line.trimmed()).toLower();
    QVERIFY(headers.contains(u"accept: */*"_s));
    QVERIFY(headers.contains(u"user-agent: utilmind httpget"_s));
    QVERIFY(headers.contains(u"cache-control: no-cache"_s));
    QVERIFY(headers.contains(u"pragma: no-cache"_s));
    QVERIFY(headers.contains(u"host: "_s + server.host()));
}

void TestVersionCheck::secondStartWhileRunningDoesNothing() {
    Run run;
    run.check.setNoAnswerTimeout(1500);
    HttpTestServer server;
    QVERIFY(server.serveOdd(u"silent"_s));
    QSignalSpy finished(&run.check, &VersionCheck::finished);

    // The silent server keeps the check waiting until the no-answer time runs out.
    QVERIFY(run.check.start(server.host()));
    // start() came back while the server has not answered: the check runs in the event loop.
    QVERIFY(run.check.isRunning());
    // A second start is refused while the first check is still running.
    QVERIFY(!run.check.start(server.host()));

    // The warning is queued only now, because it is shown after the no-answer time, from inside
    // wait().
    run.dialogs.expectWarn();
    QVERIFY(finished.wait(40000));
    // Exactly one finished signal and one box: the refused start left no trace.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(run.dialogs.asked().size(), 1);
    QVERIFY(!run.check.isRunning());
}

QTEST_MAIN(TestVersionCheck)
#include "tst_version_check.moc"
