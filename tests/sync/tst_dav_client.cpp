/*
 * Tests the CardDAV/CalDAV client end to end against one radicale that initTestCase() starts for
 * every test. Each test that writes makes its own empty collection, so listings never see other
 * tests' items. Where the server's kind matters, rows run once against radicale and once through a
 * PlainDavProxy, and on() maps URLs to whichever server the session talks to. Failures are read as
 * the AppError messages that errorOf() catches, and the tests match them against the wording users
 * see.
 */
#include "core/app_error.h"
#include "plain_dav_proxy.h"
#include "radicale_server.h"
#include "sync/dav_collection.h"
#include "sync/dav_discovery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;
using Kind = DavCollection::Kind;
// Lets Kind be used as a QTest data column.
Q_DECLARE_METATYPE(Kind)

// The CardDAV/CalDAV client against a real radicale on 127.0.0.1, and against a plainer
// server (a proxy in front of it) where the server's kind matters.
class TestDavClient : public QObject {
    Q_OBJECT
    RadicaleServer m_server;
    // The abort flag shared by most tests' sessions; nothing sets it.
    std::atomic_bool m_abort{false};
    QUrl m_addressBook;
    QUrl m_calendar;
    QUrl m_tasks;
    // Numbers the collections newCollection() makes, so each name is new within the run.
    int m_collections = 0;

    // The login at radicale itself; passing a different password lets a test provoke a refusal.
    DavAccount account(const QString& password = RadicaleServer::Password) const {
        return {m_server.url(), RadicaleServer::UserName, password};
    }
    // The account at radicale itself, or at `plain` started in front of it.
    DavAccount accountAt(bool plainServer, const PlainDavProxy& plain) const {
        // plain is read only when plainServer is true, so an unstarted proxy can be passed
        // otherwise.
        DavAccount at = account();
        if (plainServer)
            at.server = plain.url();
        return at;
    }
    // The same path on the server the session talks to.
    static QUrl on(const DavSession& session, const QUrl& url) {
        return session.account().server.resolved(QUrl(url.path()));
    }
    // One-second limits, so tests that meet a dead or silent server end quickly.
    static CurlTransfer::Timeouts shortTimeouts() { return {std::chrono::milliseconds(1000), std::chrono::seconds(1)}; }

    // An empty collection of its own for one test.
    QUrl newCollection(Kind kind) {
        // For example, the third call makes "collection3" with the same display name; calendars
        // made here take events only.
        const QString name = u"collection%1"_s.arg(++m_collections);
        return kind == Kind::AddressBook ? m_server.createAddressBook(name, name)
                                         : m_server.createCalendar(name, name, {u"VEVENT"_s});
    }

    // A minimal vCard 3.0 or VEVENT; the tests later look for its UID and name, and the event's
    // times are fixed.
    static QByteArray itemText(Kind kind, const QString& uid, const QString& name) {
        if (kind == Kind::AddressBook)
            return u"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:%2\r\nN:%2;;;;\r\nEND:VCARD\r\n"_s.arg(uid, name).toUtf8();
        return u"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quillory//Tests//EN\r\nBEGIN:VEVENT\r\nUID:%1\r\n"
               u"DTSTAMP:20260101T000000Z\r\nDTSTART:20260105T100000Z\r\nDTEND:20260105T110000Z\r\n"
               u"SUMMARY:%2\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"_s.arg(uid, name)
            .toUtf8();
    }

    // Creates items "item1".."itemN"; their hrefs and entity tags.
    static QHash<QString, QByteArray> putItems(DavCollection& collection, int count) {
        QHash<QString, QByteArray> etags;
        for (int i = 1; i <= count; ++i) {
            const QString uid = u"item%1"_s.arg(i);
            const QString href = collection.hrefFor(uid);
            const DavCollection::PutResult result =
                collection.put(href, itemText(collection.kind(), uid, u"Name %1"_s.arg(i)), {});
            // A failed store only logs a warning here; the stored href still maps to the empty
            // tag, so tests that compare tags then fail.
            if (result.conflict || result.etag.isEmpty())
                qWarning("item %d was not stored", i);
            etags.insert(href, result.etag);
        }
        return etags;
    }

    static QHash<QString, QByteArray> etagsOf(const QList<DavEntry>& entries) {
        QHash<QString, QByteArray> etags;
        for (const DavEntry& entry : entries)
            etags.insert(entry.href, entry.etag);
        return etags;
    }

    // Returns an empty string when work() throws no AppError; other exceptions are not caught.
    static QString errorOf(const std::function<void()>& work) {
        try {
            work();
        } catch (const AppError& error) {
            return error.message();
        }
        return {};
    }

private slots:
    void initTestCase() {
        // If the server will not start, the whole test case fails here.
        if (!m_server.start())
            QFAIL(qPrintable(m_server.error()));
        m_addressBook = m_server.createAddressBook(u"contacts"_s, u"Contacts"_s);
        m_calendar = m_server.createCalendar(u"calendar"_s, u"Calendar"_s, {u"VEVENT"_s, u"VTODO"_s});
        // Holds tasks only; discovery must not offer it as an event calendar.
        m_tasks = m_server.createCalendar(u"tasks"_s, u"Tasks"_s, {u"VTODO"_s});
    }

    void discoveryFindsAddressBookAndEventCalendar_data() {
        QTest::addColumn<bool>("plainServer");
        QTest::newRow("well-known addresses") << false;
        QTest::newRow("no well-known addresses") << true;
    }
    void discoveryFindsAddressBookAndEventCalendar() {
        QFETCH(bool, plainServer);
        PlainDavProxy plain;
        // The proxy stands for a server without well-known addresses; the same checks must pass
        // through it.
        if (plainServer)
            QVERIFY2(plain.start(m_server.url()), qPrintable(plain.error()));
        DavSession session(accountAt(plainServer, plain), m_abort, shortTimeouts());
        const DavDiscovery found = discoverCollections(session);
        // Reduces the discovered collections to their URLs for contains() and indexOf().
        const auto urls = [](const QList<DavCollectionInfo>& list) {
            QList<QUrl> result;
            for (const DavCollectionInfo& info : list)
                result << info.url;
            return result;
        };
        const QUrl addressBook = on(session, m_addressBook);
        QVERIFY(urls(found.addressBooks).contains(addressBook));
        QVERIFY(urls(found.calendars).contains(on(session, m_calendar)));
        QVERIFY2(!urls(found.calendars).contains(on(session, m_tasks)), "a calendar without events is no choice");
        QVERIFY(!urls(found.calendars).contains(addressBook));
        // The name shown is the display name written into the collection's properties, not its
        // path segment.
        QCOMPARE(found.addressBooks.at(urls(found.addressBooks).indexOf(addressBook)).name, u"Contacts"_s);
    }

    void wrongPasswordIsRefusedClearly() {
        DavSession session(account(u"wrong password"_s), m_abort, shortTimeouts());
        const QString error = errorOf([&] { discoverCollections(session); });
        QVERIFY2(error.startsWith(u"The server refused the user name or password"_s), qPrintable(error));
        // The refusal must not echo the password that was tried.
        QVERIFY(!error.contains(u"wrong password"_s));
    }

    // A certificate that does not verify ends the connection before the password goes out.
    void untrustedCertificateIsRefused() {
        // This server's certificate is self-signed, so verification fails.
        RadicaleServer tlsServer(RadicaleServer::Transport::Tls);
        QVERIFY2(tlsServer.start(), qPrintable(tlsServer.error()));
        DavSession session({tlsServer.url(), RadicaleServer::UserName, RadicaleServer::Password}, m_abort,
                           shortTimeouts());
        const QString error = errorOf([&] { discoverCollections(session); });
        QVERIFY2(error.startsWith(u"The secure connection to 127.0.0.1:%1 failed: "_s.arg(tlsServer.url().port())),
                 qPrintable(error));
        QVERIFY2(error.contains(u"certificate"_s), qPrintable(error));
        // No PROPFIND appears in radicale's log, so the request, and the password with it, never
        // reached the server.
        QVERIFY2(!tlsServer.log().contains(u"PROPFIND"_s), qPrintable(tlsServer.log()));
    }

    // Without TLS the password goes nowhere but to this computer.
    void plainHttpOnlyToThisComputer() {
        // .invalid is a reserved name that never resolves, so this error cannot come from a
        // server.
        DavSession session({QUrl(u"http://dav.example.invalid/"_s), RadicaleServer::UserName, RadicaleServer::Password},
                           m_abort, shortTimeouts());
        const QString error = errorOf([&] { discoverCollections(session); });
        QVERIFY2(error.startsWith(u"dav.example.invalid is not reached over https"_s), qPrintable(error));
    }

    void putUpdateAndRemoveHonourEntityTags_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("plainServer"); // which sends no ETag with its answer to a PUT
        QTest::newRow("vCard") << Kind::AddressBook << false;
        QTest::newRow("event") << Kind::Calendar << false;
        QTest::newRow("vCard, tag asked for") << Kind::AddressBook << true;
    }
    void putUpdateAndRemoveHonourEntityTags() {
        QFETCH(Kind, kind);
        QFETCH(bool, plainServer);
        PlainDavProxy plain;
        if (plainServer)
            QVERIFY2(plain.start(m_server.url()), qPrintable(plain.error()));
        DavSession session(accountAt(plainServer, plain), m_abort, shortTimeouts());
        DavCollection collection(session, on(session, newCollection(kind)), kind);
        const QString href = collection.hrefFor(u"person-1"_s);
        // The file radicale keeps for the item: the collection's folder plus the last segment of
        // the href.
        const QString file = m_server.collectionFolder(collection.url().path().section(u'/', -2, -2))
                             + href.mid(href.lastIndexOf(u'/'));

        const DavCollection::PutResult created = collection.put(href, itemText(kind, u"person-1"_s, u"First"_s), {});
        QVERIFY(!created.conflict);
        // On the plain server the PUT answer carries no ETag, so a quoted tag here shows the
        // client obtained it another way.
        QVERIFY(created.etag.startsWith('"'));
        QVERIFY2(QFile::exists(file), qPrintable(file));
        // An empty tag means create only, so a second create on the same href is a conflict, not
        // an overwrite.
        QVERIFY2(collection.put(href, itemText(kind, u"person-1"_s, u"Again"_s), {}).conflict,
                 "a create must not replace an item that exists");

        const DavCollection::PutResult updated =
            collection.put(href, itemText(kind, u"person-1"_s, u"Second"_s), created.etag);
        QVERIFY(!updated.conflict);
        QVERIFY(!updated.etag.isEmpty());
        QVERIFY(updated.etag != created.etag);
        // The tag from before the update no longer matches, so this write is refused.
        QVERIFY(collection.put(href, itemText(kind, u"person-1"_s, u"Stale"_s), created.etag).conflict);
        const QList<DavResource> stored = collection.fetch({href});
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored.first().data.contains("Second"));
        // The stored body and tag are the update's, so the refused write changed nothing.
        QCOMPARE(stored.first().etag, updated.etag);

        // remove() returns false on a stale tag and the file stays; it returns true on the current
        // tag, and true again once the item is gone.
        QVERIFY2(!collection.remove(href, created.etag), "a stale tag must not delete");
        QVERIFY(QFile::exists(file));
        QVERIFY(collection.remove(href, updated.etag));
        QVERIFY(!QFile::exists(file));
        QVERIFY2(collection.remove(href, updated.etag), "an item already gone counts as deleted");
    }

    // Without a token the server knows, the listing is complete, with a token for next time;
    // a server without collection synchronisation gives the same listing.
    void completeListingWithoutUsableToken_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<bool>("plainServer"); // which has no collection synchronisation
        // A token this server never handed out.
        const QByteArray unknown = "http://radicale.org/ns/sync/0123456789abcdef";
        QTest::newRow("no token") << QByteArray() << false;
        QTest::newRow("token the server never gave") << unknown << false;
        QTest::newRow("no token, no collection sync") << QByteArray() << true;
        QTest::newRow("a token, no collection sync") << unknown << true;
    }
    void completeListingWithoutUsableToken() {
        QFETCH(QByteArray, token);
        QFETCH(bool, plainServer);
        PlainDavProxy plain;
        if (plainServer)
            QVERIFY2(plain.start(m_server.url()), qPrintable(plain.error()));
        DavSession session(accountAt(plainServer, plain), m_abort, shortTimeouts());
        DavCollection collection(session, on(session, newCollection(Kind::AddressBook)), Kind::AddressBook);
        const QHash<QString, QByteArray> stored = putItems(collection, 3);

        // With no usable token, the client must fall back to a full listing.
        const DavChanges changes = collection.changesSince(token);
        QVERIFY(changes.complete);
        // The listing holds every stored item with the tag its PUT returned, and nothing else.
        QCOMPARE(etagsOf(changes.present), stored);
        QVERIFY(changes.removed.isEmpty());
        QVERIFY(!changes.token.isEmpty());
        // A new token comes back, so the next sync can be incremental.
        QVERIFY(changes.token != token);
    }

    void incrementalChangesAfterEditsAndDeletes() {
        DavSession session(account(), m_abort, shortTimeouts());
        DavCollection collection(session, newCollection(Kind::AddressBook), Kind::AddressBook);
        QHash<QString, QByteArray> stored = putItems(collection, 3);
        // The token after the three creates; the changes below are measured from it.
        const QByteArray firstToken = collection.changesSince({}).token;

        const QString edited = collection.hrefFor(u"item1"_s);
        const QString deleted = collection.hrefFor(u"item2"_s);
        const QByteArray newTag = collection.put(edited, itemText(Kind::AddressBook, u"item1"_s, u"Edited"_s),
                                                 stored.value(edited)).etag;
        QVERIFY(collection.remove(deleted, stored.value(deleted)));
        const QString added = collection.hrefFor(u"item4"_s);
        const QByteArray addedTag = collection.put(added, itemText(Kind::AddressBook, u"item4"_s, u"New"_s), {}).etag;

        const DavChanges changes = collection.changesSince(firstToken);
        // Only what changed since firstToken: the edited and added items with their new tags, and
        // the deleted href.
        QVERIFY(!changes.complete);
        const QHash<QString, QByteArray> expected{{edited, newTag}, {added, addedTag}};
        QCOMPARE(etagsOf(changes.present), expected);
        QCOMPARE(changes.removed, QStringList{deleted});
        QVERIFY(!changes.token.isEmpty() && changes.token != firstToken);

        // Asking again with the newest token gives no changes and the same token back.
        const DavChanges none = collection.changesSince(changes.token);
        QVERIFY(!none.complete);
        QVERIFY(none.present.isEmpty());
        QVERIFY(none.removed.isEmpty());
        QCOMPARE(none.token, changes.token);
    }

    void fetchAsksInBatches_data() {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("vCards") << Kind::AddressBook;
        QTest::newRow("events") << Kind::Calendar;
    }
    void fetchAsksInBatches() {
        QFETCH(Kind, kind);
        DavSession session(account(), m_abort, shortTimeouts());
        DavCollection collection(session, newCollection(kind), kind);
        const QHash<QString, QByteArray> stored = putItems(collection, 5);
        QStringList hrefs = stored.keys();
        // A never-stored href goes in at index 2, making six hrefs. With batches of two, progress
        // reports 2, 4 and 6 hrefs asked, while only the five stored items come back.
        hrefs.insert(2, collection.hrefFor(u"never-stored"_s));

        collection.setFetchBatchSize(2);
        QList<int> progress;
        const QList<DavResource> fetched = collection.fetch(hrefs, [&](int count) { progress << count; });
        QCOMPARE(progress, (QList<int>{2, 4, 6}));
        QCOMPARE(fetched.size(), 5);
        for (const DavResource& resource : fetched) {
            QCOMPARE(resource.etag, stored.value(resource.href));
            // The UID is the last segment up to its first dot, so ".../item3.vcf" gives "item3".
            const QString uid = resource.href.section(u'/', -1).section(u'.', 0, 0);
            QVERIFY2(resource.data.contains(QByteArray("UID:" + uid.toUtf8())), resource.data.constData());
            QVERIFY(resource.data.contains(kind == Kind::AddressBook ? "FN:Name" : "SUMMARY:Name"));
        }
    }

    // Whatever the UID, its href is one the server lists back unchanged.
    void hrefForMakesUidsSafe_data() {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("keptAsIs");
        QTest::newRow("UUID") << u"0b6f7c1e-4b9e-4a53-9d7b-5cbb2f4f1d11"_s << true;
        QTest::newRow("mail-like") << u"20260101-42@quillory.example"_s << true;
        QTest::newRow("slash and space") << u"a/b c"_s << false;
        QTest::newRow("dot first") << u"..hidden"_s << false;
        QTest::newRow("non-ASCII") << u"Grüße"_s << false;
        QTest::newRow("very long") << QString(300, u'x') << false;
    }
    void hrefForMakesUidsSafe() {
        QFETCH(QString, uid);
        QFETCH(bool, keptAsIs);
        DavSession session(account(), m_abort, shortTimeouts());
        DavCollection collection(session, newCollection(Kind::AddressBook), Kind::AddressBook);
        const QString href = collection.hrefFor(uid);
        QVERIFY(href.startsWith(collection.url().path()));
        QVERIFY(href.endsWith(u".vcf"_s));
        // The percent-decoded last segment equals uid + ".vcf" exactly when the UID was kept as
        // is; "a/b c", for example, cannot be kept, because "/" would split the path.
        QCOMPARE(QUrl::fromPercentEncoding(href.section(u'/', -1).toUtf8()) == uid + u".vcf"_s, keptAsIs);
        // hrefFor() gives the same href for the same UID on every call.
        QCOMPARE(collection.hrefFor(uid), href);

        QVERIFY(!collection.put(href, itemText(Kind::AddressBook, uid, u"Odd"_s), {}).conflict);
        const DavChanges listing = collection.changesSince({});
        QCOMPARE(listing.present.size(), 1);
        // The server lists the item under exactly the href the client made.
        QCOMPARE(listing.present.first().href, href);
    }

    void refusalsCarryTheServersAnswer_data() {
        QTest::addColumn<QString>("collectionPath");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        // The owner_only rights in radicale's configuration make another user's collection
        // forbidden.
        QTest::newRow("another user's collection")
            << u"/someone/contacts/"_s << u"put"_s << u"The server answered 403 Forbidden to PUT /someone/contacts/"_s;
        QTest::newRow("missing collection")
            << u"/tester/missing/"_s << u"list"_s << u"The server answered 404 Not Found to REPORT /tester/missing/"_s;
    }
    void refusalsCarryTheServersAnswer() {
        QFETCH(QString, collectionPath);
        QFETCH(QString, operation);
        QFETCH(QString, message);
        DavSession session(account(), m_abort, shortTimeouts());
        // The URL is built directly rather than discovered, so the refused path reaches the server
        // as given.
        DavCollection collection(session, m_server.url().resolved(QUrl(collectionPath)), Kind::AddressBook);
        const QString error = errorOf([&] {
            if (operation == u"put"_s)
                collection.put(collection.hrefFor(u"x"_s), itemText(Kind::AddressBook, u"x"_s, u"X"_s), {});
            else
                collection.changesSince({});
        });
        QVERIFY2(error.startsWith(message), qPrintable(error));
    }

    // No answer ends the request soon with the server's name and curl's reason, as does the
    // owner's abort flag; curl judges the speed over the last five seconds, so a silent server
    // ends a second or so after those.
    void unansweredRequestsFail_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("message"); // %1: the port
        QTest::addColumn<int>("limitMs");
        // Limits of 3000, 10000 and 2000 ms: a stopped server refuses at once, a silent one waits
        // out curl's speed check, and an abort lands shortly after the owner thread's 300 ms
        // sleep.
        QTest::newRow("stopped server") << u"stopped"_s << u"No answer from 127.0.0.1:%1 to REPORT /tester/"_s << 3000;
        QTest::newRow("silent server") << u"silent"_s << u"No answer from 127.0.0.1:%1 to REPORT /tester/"_s << 10000;
        QTest::newRow("aborted") << u"aborted"_s << u"REPORT /tester/contacts/ to 127.0.0.1:%1 was stopped."_s << 2000;
    }
    void unansweredRequestsFail() {
        QFETCH(QString, server);
        QFETCH(QString, message);
        QFETCH(int, limitMs);
        // Used by the silent and aborted rows; it listens on a local port but never sends anything
        // back.
        QTcpServer silentServer;
        DavAccount where = account();
        if (server == u"stopped"_s) {
            // radicale's port now refuses connections, while the session still points at it.
            m_server.stop();
        } else {
            QVERIFY(silentServer.listen(QHostAddress::LocalHost));
            where.server.setPort(silentServer.serverPort());
        }
        std::atomic_bool abort{false};
        // Plays the owner of the abort flag: only the aborted row sets it, after 300 ms; in other
        // rows the thread ends at once.
        std::thread owner([&] {
            if (server == u"aborted"_s) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                abort = true;
            }
        });
        DavSession session(where, abort, shortTimeouts());
        // on() moves the address book path to where's port, which is the silent server in two of
        // the rows.
        DavCollection collection(session, on(session, m_addressBook), Kind::AddressBook);
        QElapsedTimer clock;
        clock.start();
        const QString error = errorOf([&] { collection.changesSince({}); });
        const qint64 elapsed = clock.elapsed();
        // The thread is joined before any check, because a QVERIFY that returns early would
        // destroy a joinable std::thread, which terminates the program.
        owner.join();
        // The server is restarted before the checks, so even a failure here leaves it running for
        // later rows and tests.
        if (server == u"stopped"_s)
            QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        QVERIFY2(error.contains(message.arg(where.server.port())),
                 qPrintable(error));
        QVERIFY2(elapsed < limitMs, qPrintable(QString::number(elapsed)));
        // The server is back: the same session goes on.
        if (server == u"stopped"_s)
            QVERIFY(!collection.changesSince({}).token.isEmpty());
    }
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestDavClient)
#include "tst_dav_client.moc"
