/*
 * Tests RecordTable, a cursor over table files that plain SQLite can also open, through Qt Test
 * slots. Each test makes a RecordTableFixture, opens tables through it, and checks states and
 * events, field conversion, indexes, filters, master-detail links, several handles on one file,
 * locking and the on-disk format. EventLog connects to the table's parameterless signals and
 * records their names in firing order. Tests call take() between steps so each check sees only the
 * newest events. Some tests open the file directly with sqlite3 to act as a second writer or to
 * inspect what was stored.
 */
#include "core/app_error.h"
#include "core/record_table_filter.h"
#include "record_table_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <sqlite3.h>

namespace {

// Records the order in which a table's events fire.
class EventLog : public QObject {
public:
    // Connects all eight signals listed below to one lambda each. With this as the context object,
    // Qt drops the connections when the log is destroyed, so a log never outlives its recording.
    explicit EventLog(RecordTable& table) {
        // Every entry must be a signal with no arguments, because the array's element type fixes
        // the member pointer as void (RecordTable::*)().
        const std::pair<void (RecordTable::*)(), const char*> events[] = {
            {&RecordTable::afterInsert, "AfterInsert"}, {&RecordTable::afterEdit, "AfterEdit"},
            {&RecordTable::beforePost, "BeforePost"},   {&RecordTable::afterPost, "AfterPost"},
            {&RecordTable::afterCancel, "AfterCancel"}, {&RecordTable::beforeDelete, "BeforeDelete"},
            {&RecordTable::afterDelete, "AfterDelete"}, {&RecordTable::afterScroll, "AfterScroll"},
        };
        // The label is converted to a QString once per connection and captured by value, so the
        // lambda does not depend on the array after construction.
        for (const auto& [signal, name] : events)
            connect(&table, signal, this, [this, name = QString::fromLatin1(name)] { entries << name; });
    }
    // Returns everything recorded so far and leaves the list empty. For example, after edit() on
    // an empty table it returns {"AfterInsert"}, and a second call returns an empty list.
    QStringList take() { return std::exchange(entries, {}); }
    QStringList entries;
};

} // namespace

// Each private slot is one test case run by QTest; a slot ending in _data fills the rows for the
// slot of the same name, which reads them with QFETCH.
class TestRecordTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The content column is also a marker: a null array means no file at all, "sqlite" and "dir"
    // are handled specially by the test, and any other bytes are written to the file as they are.
    void badFilesRaiseAndStayUnchanged_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("does not exist");
        QTest::newRow("garbage") << QByteArray(4096, 'x') << QStringLiteral("is not a table file");
        // QByteArray("") is empty but not null, so unlike the "missing" row it still writes a
        // zero-byte file.
        QTest::newRow("empty file") << QByteArray("") << QStringLiteral("is not a table file");
        QTest::newRow("other database") << QByteArray("sqlite") << QStringLiteral("is not a table file");
        QTest::newRow("folder") << QByteArray("dir") << QStringLiteral("is a folder, not a table file");
    }
    // Checks that open() throws an AppError naming both the reason and the full path, leaves the
    // table closed, changes no byte of what was there, and creates nothing where there was
    // nothing.
    void badFilesRaiseAndStayUnchanged() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        RecordTableFixture fx;
        const QString path = fx.path(QStringLiteral("Bad.dat"));
        // Builds a valid SQLite database with an unrelated table, so the rejection must come from
        // checking the layout and not from SQLite failing to read the file.
        if (content == "sqlite") {
            sqlite3* db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            sqlite3_exec(db, "CREATE TABLE other(x); INSERT INTO other VALUES (1)", nullptr, nullptr,
                         nullptr);
            sqlite3_close(db);
        } else if (content == "dir") {
            // A directory with the table's file name, to check that a folder is reported as such.
            QVERIFY(QDir(fx.folder()).mkdir(QStringLiteral("Bad.dat")));
        } else if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // The hash is taken before opening so that any write made by a failed open shows up in the
        // comparison below.
        const QByteArray before = RecordTableFixture::fileHash(path);
        RecordTable table;
        // The database name is the folder and the table name is the file inside it; the expected
        // message must contain the joined path that fx.path returns.
        table.setDatabaseName(fx.folder());
        table.setTableName(QStringLiteral("Bad.dat"));
        try {
            table.open();
            QFAIL("opened a bad table file");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(message) && e.message().contains(path), qPrintable(e.message()));
        }
        QVERIFY(!table.isOpen());
        QCOMPARE(RecordTableFixture::fileHash(path), before);
        // Open must not create a file: the path exists afterwards only when the test made
        // something there.
        QCOMPARE(QFileInfo::exists(path), !content.isNull());
    }

    void creatingOverSomethingFailsAndKeepsIt_data() {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("message");
        // Relies on the fixture already having a People.dat, as the expected "already exists"
        // message shows.
        QTest::newRow("table file") << false << QStringLiteral("already exists");
        QTest::newRow("folder") << true << QStringLiteral("is a folder, not a table file");
    }
    // Checks that createFile refuses both an existing table file and a folder, and leaves either
    // one as it was.
    void creatingOverSomethingFailsAndKeepsIt() {
        QFETCH(bool, folder);
        QFETCH(QString, message);
        RecordTableFixture fx;
        const QString path = fx.path(folder ? QStringLiteral("Folder.dat") : QStringLiteral("People.dat"));
        if (folder)
            QVERIFY(QDir(fx.folder()).mkdir(QStringLiteral("Folder.dat")));
        const QByteArray before = RecordTableFixture::fileHash(path);
        try {
            RecordTableFixture::groupsSchema().createFile(path);
            QFAIL("created a table over what was there");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(message) && e.message().contains(path), qPrintable(e.message()));
        }
        // A folder must still be a folder and a file still a file after the refusal.
        QCOMPARE(QFileInfo(path).isDir(), folder);
        QCOMPARE(RecordTableFixture::fileHash(path), before);
    }

    // Field names match in any letter case, Name is cut to 10 characters on post, Born uses
    // month.day.year text, Id is filled by the table and cannot be set, and GroupKey holds only
    // signed 16-bit values.
    void fieldsByNameAndType() {
        RecordTableFixture fx;
        auto t = fx.open();
        // The People schema declares nine fields.
        QCOMPARE(t->schema().fields().size(), size_t(9));
        t->insert();
        t->setText(QStringLiteral("nAmE"), QStringLiteral("Anne Marie Longname")); // 19 > 10
        t->setText(QStringLiteral("Born"), QStringLiteral("02.29.1980"));
        t->setBoolean(QStringLiteral("active"), true);
        t->setInteger(QStringLiteral("Score"), 42);
        t->setText(QStringLiteral("Notes"), QStringLiteral("line 1\r\nline 2"));
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Anne Marie Longname")); // cut on post only
        // Id stays blank until the first post assigns it, which gives 1 for the first record.
        QVERIFY(t->isBlank(QStringLiteral("Id")));
        t->post();
        QCOMPARE(t->text(QStringLiteral("NAME")), QStringLiteral("Anne Marie"));
        QCOMPARE(t->integer(QStringLiteral("Id")), 1);
        QCOMPARE(t->text(QStringLiteral("Born")), QStringLiteral("02.29.1980"));
        // 1980 is a leap year, so 02.29.1980 converts to a valid QDate.
        QCOMPARE(t->date(QStringLiteral("Born")), QDate(1980, 2, 29));
        // A boolean field reads back as the text "True".
        QCOMPARE(t->text(QStringLiteral("Active")), QStringLiteral("True"));
        QCOMPARE(t->integer(QStringLiteral("Score")), 42);
        // The CR LF pair inside Notes is stored and returned unchanged.
        QCOMPARE(t->text(QStringLiteral("Notes")), QStringLiteral("line 1\r\nline 2"));
        // A field never set reads as a null QString.
        QCOMPARE(t->text(QStringLiteral("City")), QString());

        t->edit();
        t->setText(QStringLiteral("Born"), QString()); // empty text clears
        // With month first, as in 02.29.1980, 13 is not a valid month, so this text is refused.
        QVERIFY_THROWS_EXCEPTION(AppError, t->setText(QStringLiteral("Born"), QStringLiteral("13.01.2000")));
        QVERIFY_THROWS_EXCEPTION(AppError, t->setText(QStringLiteral("Nmae"), QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(AppError, t->setInteger(QStringLiteral("Id"), 7));
        // 32768 is one past the largest signed 16-bit value, 32767.
        QVERIFY_THROWS_EXCEPTION(AppError, t->setInteger(QStringLiteral("GroupKey"), 32768));
        // Reading an unknown field throws too, not only writing one.
        QVERIFY_THROWS_EXCEPTION(AppError, t->text(QStringLiteral("Missing")));
        t->post();
        QCOMPARE(t->text(QStringLiteral("Born")), QString());
        QVERIFY(t->isBlank(QStringLiteral("Born")));

        // A cut never splits a character outside the basic plane.
        t->edit();
        // The emoji is a surrogate pair, so the string is 11 UTF-16 units long. Cutting at 10
        // would split the pair, so the whole emoji is dropped and 9 characters remain.
        t->setText(QStringLiteral("Name"), QStringLiteral("123456789\U0001F600"));
        t->post();
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("123456789"));

        // Setting a field needs edit or insert mode.
        QVERIFY_THROWS_EXCEPTION(AppError, t->setText(QStringLiteral("Name"), QStringLiteral("x")));
    }

    // Checks state changes and the order of events for edit, post, cancel, delete and insert.
    void statesAndEvents() {
        RecordTableFixture fx;
        auto t = fx.open();
        EventLog log(*t);
        // Editing with no records starts an insert, so AfterInsert fires instead of AfterEdit.
        t->edit(); // on an empty table, editing starts a new record
        QCOMPARE(t->state(), RecordTable::State::Insert);
        QCOMPARE(log.take(), QStringList{QStringLiteral("AfterInsert")});
        t->setText(QStringLiteral("Name"), QStringLiteral("Ann"));
        t->post();
        // A post fires BeforePost then AfterPost and returns the table to Browse.
        QCOMPARE(log.take(), (QStringList{QStringLiteral("BeforePost"), QStringLiteral("AfterPost")}));
        QCOMPARE(t->state(), RecordTable::State::Browse);

        t->edit();
        // The second edit fires nothing, so the log holds exactly one AfterEdit.
        t->edit(); // no effect while editing
        QCOMPARE(log.take(), QStringList{QStringLiteral("AfterEdit")});
        t->setText(QStringLiteral("Name"), QStringLiteral("Bob"));
        // Cancel throws away the typed "Bob" and shows the stored "Ann" again.
        t->cancel();
        QCOMPARE(log.take(), QStringList{QStringLiteral("AfterCancel")});
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Ann"));

        // The table now holds Ann, Cid and Dan in primary order, so record 2 is Cid.
        RecordTableFixture::add(*t, {QStringLiteral("Cid"), QStringLiteral("Dan")});
        t->setRecordNumber(2);
        log.take();
        // Cid is removed and Dan moves into position 2, so AfterScroll fires between BeforeDelete
        // and AfterDelete.
        t->deleteRecord(); // moves to the next record
        QCOMPARE(log.take(), (QStringList{QStringLiteral("BeforeDelete"), QStringLiteral("AfterScroll"),
                                          QStringLiteral("AfterDelete")}));
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Dan"));
        QCOMPARE(t->recordNumber(), 2);
        // Dan was last, so the cursor falls back to the new last record, Ann, leaving one record.
        t->deleteRecord(); // the last one: back to the new last
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Ann"));
        QCOMPARE(t->recordCount(), 1);

        // Insert while editing ends the edit first: unmodified is cancelled.
        t->edit();
        log.take();
        // The edit made no change, so insert cancels it first, firing AfterCancel before
        // AfterInsert.
        t->insert();
        QCOMPARE(log.take(), (QStringList{QStringLiteral("AfterCancel"), QStringLiteral("AfterInsert")}));
        // The new record was never posted, so deleting it only cancels; the count stays 1.
        t->deleteRecord(); // deleting a new record cancels it
        QCOMPARE(t->recordCount(), 1);
        QCOMPARE(t->state(), RecordTable::State::Browse);
    }

    // Checks that moving away from an edit posts it if a field changed and cancels it if not, in
    // both cases before the scroll.
    void movingEndsAnOpenEdit() {
        RecordTableFixture fx;
        auto t = fx.open();
        RecordTableFixture::add(*t, {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")});
        EventLog log(*t);
        t->setRecordNumber(1);
        t->edit();
        t->setText(QStringLiteral("Name"), QStringLiteral("Anna"));
        log.take();
        // The modified edit is posted, so BeforePost and AfterPost come before AfterScroll.
        t->setRecordNumber(3); // modified: posted
        QCOMPARE(log.take(), (QStringList{QStringLiteral("BeforePost"), QStringLiteral("AfterPost"),
                                          QStringLiteral("AfterScroll")}));
        t->edit();
        log.take();
        // Looks up 1 in the primary index, which finds the first record added, now named Anna.
        QVERIFY(t->findKey(1)); // unmodified: cancelled, then moved
        QCOMPARE(log.take(), (QStringList{QStringLiteral("AfterCancel"), QStringLiteral("AfterScroll")}));
        QCOMPARE(t->recordNumber(), 1);
        QCOMPARE(RecordTableFixture::names(*t),
                 (QStringList{QStringLiteral("Anna"), QStringLiteral("Bob"), QStringLiteral("Cid")}));
    }

    // Checks that a failed post changes nothing on disk and keeps the record in Insert with what
    // was typed.
    void failedPostKeepsTheInput() {
        RecordTableFixture fx;
        auto t = fx.open();
        t->insert();
        t->setText(QStringLiteral("Code"), QStringLiteral("A1"));
        t->post();
        // The baseline is taken after the first good post; the failed post must leave these bytes
        // exactly as they are.
        const QByteArray before = RecordTableFixture::fileHash(fx.path(QStringLiteral("People.dat")));

        t->insert();
        t->setText(QStringLiteral("Name"), QStringLiteral("Twin"));
        // Repeats Code A1 from the first record, which the table refuses as a key violation.
        t->setText(QStringLiteral("Code"), QStringLiteral("A1"));
        try {
            t->post();
            QFAIL("a key violation was posted");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("Key violation")), qPrintable(e.message()));
        }
        QCOMPARE(t->state(), RecordTable::State::Insert);
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Twin"));
        QCOMPARE(RecordTableFixture::fileHash(fx.path(QStringLiteral("People.dat"))), before);

        // A handler that refuses in BeforePost stops the post the same way.
        const auto refusal =
            connect(t.get(), &RecordTable::beforePost, this, [] { throw AppError(QStringLiteral("no")); });
        t->setText(QStringLiteral("Code"), QStringLiteral("B2"));
        QVERIFY_THROWS_EXCEPTION(AppError, t->post());
        QCOMPARE(t->state(), RecordTable::State::Insert);
        // Once the handler is gone, the same buffer with Code B2 posts, giving two records.
        disconnect(refusal);
        t->post();
        QCOMPARE(t->recordCount(), 2);
    }

    // Checks record numbers under the primary and ByName indexes, nearest and exact searches,
    // clamping, eof and bookmarks.
    void recordNumbersAndIndexes() {
        RecordTableFixture fx;
        auto t = fx.open();
        // Added in this order, so primary record 3 is Çankaya and record 8 is emre.
        RecordTableFixture::add(*t,
                                {QStringLiteral("öztürk"), QStringLiteral("Zeynep"),
                                 QStringLiteral("Çankaya"), QStringLiteral("ahmet"), QStringLiteral("ÖZTÜRK"),
                                 QStringLiteral("cengiz"), QStringLiteral("Émile"), QStringLiteral("emre")});
        QCOMPARE(t->recordCount(), 8);
        t->setRecordNumber(3);
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Çankaya"));
        // The index name matches in any case; indexName returns the spelling the schema declares.
        t->setIndexName(QStringLiteral("byname"));
        QCOMPARE(t->indexName(), QStringLiteral("ByName"));
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Çankaya")); // kept
        // Changing index keeps the current record but renumbers it: Çankaya is second in name
        // order, after ahmet.
        QCOMPARE(t->recordNumber(), 2);
        // Case-insensitive order for every script; equal names keep the order they were added.
        QCOMPARE(RecordTableFixture::names(*t),
                 (QStringList{QStringLiteral("ahmet"), QStringLiteral("Çankaya"), QStringLiteral("cengiz"),
                              QStringLiteral("Émile"), QStringLiteral("emre"), QStringLiteral("öztürk"),
                              QStringLiteral("ÖZTÜRK"), QStringLiteral("Zeynep")}));
        // findNearest goes to the first key at or after the argument in index order, ignoring
        // case, so "çan" lands on Çankaya.
        t->findNearest(QStringLiteral("çan"));
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Çankaya"));
        // Both öztürk and ÖZTÜRK match "ÖZ"; the one added first comes first in the index.
        t->findNearest(QStringLiteral("ÖZ"));
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("öztürk"));
        // No name starts with p; the next key in order is Zeynep.
        t->findNearest(QStringLiteral("p"));
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Zeynep"));
        // A search value past every key leaves the cursor on record 8, the last one.
        t->findNearest(QStringLiteral("zz")); // past every key: the last record
        QCOMPARE(t->recordNumber(), 8);
        // An exact search ignores case, so ÇANKAYA finds Çankaya at position 2.
        QVERIFY(t->findKey(QStringLiteral("ÇANKAYA")));
        QCOMPARE(t->recordNumber(), 2);
        // A failed exact search returns false and leaves the cursor where it was.
        QVERIFY(!t->findKey(QStringLiteral("Cankaya"))); // accents still count
        QCOMPARE(t->recordNumber(), 2);
        // "EM" matches emre and not Émile, which comes earlier in order, because É does not count
        // as E.
        QVERIFY(t->locatePrefix(QStringLiteral("Name"), QStringLiteral("EM")));
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("emre"));

        // An empty name returns to the primary index; emre was added eighth, so its number becomes
        // 8.
        t->setIndexName(QString()); // the primary index again, same record
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("emre"));
        QCOMPARE(t->recordNumber(), 8);
        // An unknown index throws and leaves the primary index in place.
        QVERIFY_THROWS_EXCEPTION(AppError, t->setIndexName(QStringLiteral("NoSuchIndex")));
        QCOMPARE(t->indexName(), QString());

        t->setRecordNumber(99); // clamped
        QCOMPARE(t->recordNumber(), 8);
        t->setRecordNumber(4);
        // From record 4, moving 10 stops at record 8 and sets eof.
        t->moveBy(10);
        QVERIFY(t->eof());
        QCOMPARE(t->recordNumber(), 8);
        const RecordTable::Bookmark mark = t->bookmark();
        t->first();
        QVERIFY(t->bof() == false && t->recordNumber() == 1);
        // The bookmark taken at record 8 brings the cursor back there after first().
        t->gotoBookmark(mark);
        QCOMPARE(t->recordNumber(), 8);
        // Deleting the bookmarked record makes the bookmark invalid, and going to it then throws.
        t->deleteRecord();
        QVERIFY(!t->bookmarkValid(mark));
        QVERIFY_THROWS_EXCEPTION(AppError, t->gotoBookmark(mark));
    }

    // Checks filter parsing, case handling, rejected expressions and where the cursor ends up when
    // a record leaves the filter.
    void filters() {
        RecordTableFixture fx;
        auto t = fx.open();
        // The third argument sets City for each added name: O'Brien and Ann get Çankaya, Bob gets
        // İzmir, Cid gets ÇANKAYA.
        RecordTableFixture::add(*t, {QStringLiteral("O'Brien"), QStringLiteral("Ann")},
                                QStringLiteral("Çankaya"));
        RecordTableFixture::add(*t, {QStringLiteral("Bob")}, QStringLiteral("İzmir"));
        RecordTableFixture::add(*t, {QStringLiteral("Cid")}, QStringLiteral("ÇANKAYA"));
        t->setFilter(QStringLiteral("City='çankaya'"));
        // setFilter only stores the expression; it takes effect once filtering is turned on.
        QCOMPARE(t->recordCount(), 4); // set, not yet on
        t->setFiltered(true);
        // By default case counts, so 'çankaya' matches neither Çankaya nor ÇANKAYA.
        QCOMPARE(t->recordCount(), 0); // case counts by default
        t->setFilterCaseInsensitive(true);
        QCOMPARE(RecordTableFixture::names(*t),
                 (QStringList{QStringLiteral("O'Brien"), QStringLiteral("Ann"), QStringLiteral("Cid")}));
        // A doubled quote inside a string stands for one quote, extra spaces between words are
        // allowed, and case is still ignored, so only O'Brien matches.
        t->setFilter(QStringLiteral("City='ÇANKAYA'  AND  Name='o''brien'"));
        QCOMPARE(RecordTableFixture::names(*t), QStringList{QStringLiteral("O'Brien")});

        // A bad expression or an unknown field leaves the filter in force.
        const QString bad[] = {QStringLiteral("City='O'Brien'"), QStringLiteral("City="),
                               QStringLiteral("Nowhere='x'"), QStringLiteral("City='a' OR Name='b'")};
        for (const QString& expression : bad) {
            QVERIFY_THROWS_EXCEPTION(AppError, t->setFilter(expression));
            // After each refusal the previous expression is still in force and still shows one
            // record.
            QCOMPARE(t->filter(), QStringLiteral("City='ÇANKAYA'  AND  Name='o''brien'"));
            QCOMPARE(t->recordCount(), 1);
        }
        // Every record has a city, so equality with the empty string shows none.
        t->setFilter(QStringLiteral("City=''"));
        QCOMPARE(t->recordCount(), 0);
        t->setFiltered(false);
        // With filtering off all four records show, whatever expression is stored.
        QCOMPARE(t->recordCount(), 4);
        // A new record that fails the filter disappears once posted.
        // The four Turkish i letters are case variants of one another.
        t->setFiltered(true);
        for (const QString& city :
             {QStringLiteral("izmir"), QStringLiteral("İZMİR"), QStringLiteral("IZMIR")}) {
            // RecordFilter::condition builds the expression for City equal to the given value;
            // each case spelling finds Bob, stored as İzmir.
            t->setFilter(RecordFilter::condition(QStringLiteral("City"), city));
            QCOMPARE(RecordTableFixture::names(*t), QStringList{QStringLiteral("Bob")});
        }
        // Equality compares whole values, so a longer word with İzmir as its prefix matches
        // nothing.
        t->setFilter(QStringLiteral("City='Izmirli'"));
        QCOMPARE(t->recordCount(), 0);

        // A record posted out of the filter's reach leaves the cursor on a visible one.
        t->setFilter(QStringLiteral("City='çankaya'"));
        // Case is still ignored, so O'Brien, Ann and Cid show; record 2 is Ann.
        t->setRecordNumber(2);
        t->edit();
        t->setText(QStringLiteral("City"), QStringLiteral("Oslo"));
        // Ann no longer matches once posted, so it disappears and Cid moves into position 2 under
        // the cursor.
        t->post();
        QCOMPARE(t->recordCount(), 2);
        QCOMPARE(t->recordNumber(), 2);
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Cid"));
    }

    // Checks that a detail table shows only the records whose GroupKey equals the master's current
    // key, and refuses keys it cannot store.
    void masterAndDetail() {
        RecordTableFixture fx;
        auto groups = fx.open(QStringLiteral("Groups.dat"));
        auto people = fx.open();
        people->setIndexName(QStringLiteral("ByGroup"));
        // The groups table is still empty, so the linked view shows no people.
        people->setMaster(groups.get(), QStringLiteral("GroupKey"));
        QCOMPARE(people->recordCount(), 0);
        // Linking on a field the detail table lacks throws.
        QVERIFY_THROWS_EXCEPTION(AppError, people->setMaster(groups.get(), QStringLiteral("Nothing")));

        // Each pass posts a group and then adds two people while that group is current, so they
        // take its key.
        for (const QString& title : {QStringLiteral("First"), QStringLiteral("Second")}) {
            groups->insert();
            groups->setText(QStringLiteral("Title"), title);
            groups->post();
            // Added as "b" then "A", yet read back with "A" first, because ByGroup does not follow
            // insertion order.
            RecordTableFixture::add(*people, {title + QStringLiteral(" b"), title + QStringLiteral(" A")});
        }
        // The master is on Second, the group posted last, so only its two people show.
        QCOMPARE(RecordTableFixture::names(*people),
                 (QStringList{QStringLiteral("Second A"), QStringLiteral("Second b")}));
        // Moving the master changes which people show; the first group's key is 1.
        groups->first();
        QCOMPARE(RecordTableFixture::names(*people),
                 (QStringList{QStringLiteral("First A"), QStringLiteral("First b")}));
        QCOMPARE(people->integer(QStringLiteral("GroupKey")), 1);

        // A master key outside 16 bits cannot be linked: refused, nothing stored.
        {
            sqlite3* db = nullptr;
            sqlite3_open(fx.path(QStringLiteral("Groups.dat")).toUtf8().constData(), &db);
            // Writes a group with key 40000 straight into the groups file, outside either handle.
            sqlite3_exec(db, "INSERT INTO records VALUES (40000, 'Big')", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        // Moving the cursor re-reads the file, so the row written directly is visible.
        groups->last(); // sees the other writer's row
        QCOMPARE(groups->integer(QStringLiteral("GroupKey")), 40000);
        // No person has key 40000, so the linked view is empty.
        QCOMPARE(people->recordCount(), 0);
        try {
            // A new detail record would copy 40000 into GroupKey, which holds at most 32767, so
            // insert throws with the value in the message and the table stays in Browse.
            people->insert();
            QFAIL("linked a key above 32767");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("40000")), qPrintable(e.message()));
        }
        QCOMPARE(people->state(), RecordTable::State::Browse);

        // An unlinked second view sees all rows.
        auto all = fx.open();
        // A handle opened without a master shows all four people.
        QCOMPARE(all->recordCount(), 4);
    }

    // Checks when one handle sees another's changes, and what happens when the record under the
    // cursor is deleted elsewhere.
    void handlesSeeEachOthersPosts() {
        RecordTableFixture fx;
        auto a = fx.open();
        auto b = fx.open();
        b->setIndexName(QStringLiteral("ByName"));
        RecordTableFixture::add(*a, {QStringLiteral("Ann"), QStringLiteral("Bob")});
        // b has not read the file again since a's posts, so it still counts zero.
        QCOMPARE(b->recordCount(), 0); // not yet looked again
        QSignalSpy reset(b.get(), &RecordTable::recordsChanged);
        // refresh re-reads the file and emits recordsChanged.
        b->refresh();
        QCOMPARE(b->recordCount(), 2);
        QVERIFY(!reset.isEmpty());
        b->last();
        a->first();
        a->edit();
        a->setText(QStringLiteral("Name"), QStringLiteral("Zoe"));
        a->post();
        // Ann renamed to Zoe by a now sorts after Bob in b's name order.
        b->first(); // a move reads the new order
        QCOMPARE(RecordTableFixture::names(*b), (QStringList{QStringLiteral("Bob"), QStringLiteral("Zoe")}));
        // Editing a record another handle deleted fails clearly and shows what is left.
        a->setRecordNumber(1); // Zoe
        b->setRecordNumber(2); // Zoe in b's order
        a->deleteRecord();
        // Zoe was deleted through a, so b's edit throws; b stays in Browse and shows the one
        // remaining record, Bob.
        QVERIFY_THROWS_EXCEPTION(AppError, b->edit());
        QCOMPARE(b->state(), RecordTable::State::Browse);
        QCOMPARE(b->recordCount(), 1);
        QCOMPARE(b->text(QStringLiteral("Name")), QStringLiteral("Bob"));
        // Adds Zoe back, so both handles again see two records.
        a->insert();
        a->setText(QStringLiteral("Name"), QStringLiteral("Zoe"));
        a->post();

        b->setRecordNumber(1);
        // Zoe has a new Id, so Bob now comes first in a's primary order.
        a->setRecordNumber(1); // Bob in a's order
        a->deleteRecord();
        // Moving on from the deleted Bob lands b on Zoe, the only record left.
        b->next();
        QCOMPARE(b->recordCount(), 1);
        QCOMPARE(b->text(QStringLiteral("Name")), QStringLiteral("Zoe"));
    }

    // Checks that a post blocked by another connection's lock waits for the busy timeout, fails
    // with a clear message and keeps the input.
    void lockedFileFailsClearlyAfterTheTimeout() {
        RecordTableFixture fx;
        auto t = fx.open();
        t->setBusyTimeout(200);
        t->insert();
        t->setText(QStringLiteral("Name"), QStringLiteral("Ann"));
        sqlite3* other = nullptr;
        sqlite3_open(fx.path(QStringLiteral("People.dat")).toUtf8().constData(), &other);
        // The second connection takes an exclusive lock, so this handle cannot write until it is
        // released.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        QElapsedTimer timer;
        timer.start();
        try {
            t->post();
            QFAIL("posted into a locked file");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("locked")), qPrintable(e.message()));
        }
        // Checks that the post waited most of the 200 ms before giving up instead of failing at
        // once.
        QVERIFY(timer.elapsed() >= 150);
        QCOMPARE(t->state(), RecordTable::State::Insert);
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Ann"));
        // Releasing the lock lets the same buffered record post.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        t->post();
        QCOMPARE(t->recordCount(), 1);
    }

    // Checks that ControlsDisabled holds back dataChanged during a scan while other events still
    // fire.
    void scansSuspendNotices() {
        RecordTableFixture fx;
        auto t = fx.open();
        RecordTableFixture::add(*t, {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")});
        QSignalSpy data(t.get(), &RecordTable::dataChanged);
        QSignalSpy scroll(t.get(), &RecordTable::afterScroll);
        {
            // While this guard exists no dataChanged is emitted; when it is destroyed one
            // dataChanged follows.
            const RecordTable::ControlsDisabled quiet(*t);
            for (t->first(); !t->eof(); t->next()) {
            }
            QVERIFY(data.isEmpty());
        }
        QCOMPARE(data.size(), 1); // one refresh when enabled again
        // The signal sent after the scan carries an empty field name, unlike the one for a single
        // field below, which carries "Name".
        QCOMPARE(data.first().first().toString(), QString());
        QVERIFY(scroll.size() >= 3); // events still fire
        t->edit();
        // edit() may itself emit dataChanged, so the spy is cleared before the one change being
        // measured.
        data.clear();
        t->setText(QStringLiteral("Name"), QStringLiteral("Cy"));
        QCOMPARE(data.size(), 1);
        QCOMPARE(data.first().first().toString(), QStringLiteral("Name"));
    }

    // Checks that name keys stored under different rules are rebuilt on open.
    void keysWrittenUnderOtherRulesAreRebuilt() {
        RecordTableFixture fx;
        const QString path = fx.path(QStringLiteral("People.dat"));
        {
            // The handle is closed at the end of this block, before the file is changed directly.
            auto t = fx.open();
            RecordTableFixture::add(*t,
                                    {QStringLiteral("Zoe"), QStringLiteral("ayşe"), QStringLiteral("Mia")});
        }
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        // Replaces the stored rules value and sets every Name key to the same single byte, so any
        // correct order below must come from keys computed again from the names.
        sqlite3_exec(
            db, "UPDATE quillory_info SET value = 'older rules'; UPDATE records SET \"Name~key\" = X'FF'",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
        auto t = fx.open();
        t->setIndexName(QStringLiteral("ByName"));
        // ayşe, Mia, Zoe is the case-insensitive name order; the overwritten keys were all equal
        // and could not produce it.
        QCOMPARE(RecordTableFixture::names(*t),
                 (QStringList{QStringLiteral("ayşe"), QStringLiteral("Mia"), QStringLiteral("Zoe")}));
        t->findNearest(QStringLiteral("M"));
        QCOMPARE(t->text(QStringLiteral("Name")), QStringLiteral("Mia"));
    }

    // Checks that a file written by RecordTable can be read by plain SQLite, ordered by its stored
    // key column, and uses the delete journal mode.
    void fileStaysReadableByPlainSqlite() {
        RecordTableFixture fx;
        {
            // The table is closed at the end of this block so the direct connection reads a
            // finished file.
            auto t = fx.open();
            RecordTableFixture::add(*t, {QStringLiteral("Ann")});
        }
        sqlite3* db = nullptr;
        sqlite3_open(fx.path(QStringLiteral("People.dat")).toUtf8().constData(), &db);
        sqlite3_stmt* stmt = nullptr;
        // The stored Name~key column sorts by plain byte comparison, so no custom collation has to
        // be registered for this query.
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT Name FROM records ORDER BY \"Name~key\"", -1, &stmt, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        QCOMPARE(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                 QStringLiteral("Ann"));
        sqlite3_finalize(stmt);
        char* mode = nullptr;
        // sqlite3_exec hands the value to the callback only for the duration of the call, so it is
        // copied with sqlite3_mprintf and freed below with sqlite3_free.
        sqlite3_exec(
            db, "PRAGMA journal_mode",
            [](void* out, int, char** values, char**) {
                *static_cast<char**>(out) = sqlite3_mprintf("%s", values[0]);
                return 0;
            },
            &mode, nullptr);
        // "delete" is SQLite's rollback-journal mode, so the table lives in a single file with no
        // WAL file beside it.
        QCOMPARE(QByteArray(mode), QByteArray("delete"));
        sqlite3_free(mode);
        sqlite3_close(db);
    }
};

// Builds a main() that runs every test slot without a GUI application. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRecordTable)
#include "tst_record_table.moc"
