// A handle keeps its rows up to date by itself after its own posts and deletes, and finds
// text prefixes through the sort keys; both must give what reading the table afresh gives.
#include "record_table_fixture.h"

#include "core/record_table_db.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {

const QString name = QStringLiteral("Name");
const QString city = QStringLiteral("City");

const QStringList people = {QStringLiteral("Çağrı"),  QStringLiteral("Ödön"),    QStringLiteral("Ἀθηνᾶ"),
                            QStringLiteral("O'Brien"), QStringLiteral("obrien"), QStringLiteral("cagri"),
                            QStringLiteral("ÇAĞLAR"),  QStringLiteral("Oliver"), QStringLiteral("αθως"),
                            QStringLiteral("İsmail"),  QStringLiteral("ismet"),  QStringLiteral("Zoë"),
                            QStringLiteral("ÖDÖN")};

// Opens the file through a second connection and reports whether sqlite_schema holds a row for the
// index named Name~prefix, so a test can tell whether opening the table built that index.
bool hasPrefixIndex(const QString& path) {
    RecordTableDb::Connection db(path, RecordTableDb::Connection::Mode::OpenExisting, 0);
    RecordTableDb::Statement query(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'Name~prefix'"));
    const bool found = query.step();
    query.reset();
    return found;
}

// The names and their cities a fresh handle shows with the same index and filter.
QStringList freshView(const RecordTableFixture& fx, RecordTable& table) {
    auto fresh = fx.open();
    // The filter is made case-insensitive here too, as the tested handle's is, so City='oslo'
    // matches the stored OSLO in both views and the two lists can be compared.
    fresh->setIndexName(table.indexName());
    fresh->setFilterCaseInsensitive(true);
    fresh->setFilter(table.filter());
    fresh->setFiltered(table.isFiltered());
    return RecordTableFixture::names(*fresh);
}

} // namespace

class TestRecordTableChanges : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void prefixSearch_data() {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found"); // empty: no record begins so

        const QString byName = QStringLiteral("ByName");
        // The rows below insert people in list order, so an index position here is also the
        // record's position in record order.
        QTest::newRow("lower case finds a capital cedilla") << byName << name << "çağ" << "ÇAĞLAR";
        QTest::newRow("whole name") << byName << name << "ÇAĞRI" << "Çağrı";
        QTest::newRow("accents still count") << byName << name << "cag" << "cagri";
        // Ödön and ÖDÖN both begin with ödö once case is ignored; the expected match is Ödön, the
        // one inserted first.
        QTest::newRow("double acute, the earlier of two case twins") << byName << name << "ödö" << "Ödön";
        // Accents count, so no name begins with a plain od and the search fails, leaving the
        // cursor where it was.
        QTest::newRow("plain o is not ö") << byName << name << "od" << "";
        QTest::newRow("greek with breathing") << byName << name << "ἀθη" << "Ἀθηνᾶ";
        QTest::newRow("greek without breathing") << byName << name << "αθ" << "αθως";
        QTest::newRow("apostrophe") << byName << name << "o'b" << "O'Brien";
        QTest::newRow("dotted capital I") << byName << name << "ism" << "İsmail";
        QTest::newRow("past every name") << byName << name << "zz" << "";
        // Odd positions live in Lyon and even ones in Oslo, so LY in record order first meets Ödön
        // at position 1.
        QTest::newRow("record order, field without key") << QString() << city << "LY" << "Ödön";
        QTest::newRow("no city begins so") << QString() << city << "Paris" << "";
    }

    void prefixSearch() {
        QFETCH(QString, index);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        RecordTableFixture fx;
        auto t = fx.open();
        for (int i = 0; i < people.size(); ++i) {
            t->insert();
            t->setText(name, people.at(i));
            t->setText(city, i % 2 ? QStringLiteral("Lyon") : QStringLiteral("Oslo"));
            t->post();
        }
        t->setIndexName(index);
        // The cursor starts on record 5, but the record-order row finds record 2, so the search
        // does not begin at the cursor; a failed search must leave the cursor on this record.
        t->setRecordNumber(5);
        const QString before = t->text(name);
        QCOMPARE(t->locatePrefix(field, typed), !found.isEmpty());
        QCOMPARE(t->text(name), found.isEmpty() ? before : found);
    }

    // A table written before prefix searches had an index of their own gets it when opened,
    // unless the file may not be written; either way the search finds the same record.
    void olderTableGetsItsPrefixIndex_data() {
        QTest::addColumn<bool>("writable");
        QTest::newRow("writable") << true;
        QTest::newRow("read-only") << false;
    }

    void olderTableGetsItsPrefixIndex() {
        QFETCH(bool, writable);
        RecordTableFixture fx;
        const QString path = fx.path(QStringLiteral("People.dat"));
        RecordTableFixture::add(*fx.open(), people);
        {
            RecordTableDb::Connection db(path, RecordTableDb::Connection::Mode::OpenExisting, 0);
            db.exec(QStringLiteral("DROP INDEX \"Name~prefix\""));
        }
        // Gives the folder owner read, write and execute plus the bits in `others`; gives the file
        // owner read, owner write only in the writable case, and read for others when `others`
        // grants it.
        const auto modes = [&](QFile::Permissions others) {
            return QFile::setPermissions(fx.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | others) &&
                   QFile::setPermissions(path, QFile::ReadOwner | (writable ? QFile::WriteOwner : QFile::Permissions()) |
                                                   (others & QFile::ReadOther));
        };
        // Others may enter the folder and read the file, so the run under the switched ids can
        // open it.
        QVERIFY(modes(QFile::ReadOther | QFile::ExeOther));
        // Root writes whatever the modes say: the file is opened as the user nobody then.
        const gid_t previousFileGroup = ::setfsgid(writable ? ::getegid() : 65534);
        const uid_t previousFileUser = ::setfsuid(writable ? ::geteuid() : 65534);
        bool found = false;
        QString foundName;
        {
            // Declared before the handle, the guard runs after the handle is destroyed, so the
            // table is also closed under the switched ids.
            const auto restore = qScopeGuard([&] {
                ::setfsuid(previousFileUser);
                ::setfsgid(previousFileGroup);
            });
            auto t = fx.open();
            // ö must find Ödön in both cases, so the search gives the same record whether or not
            // the index could be rebuilt.
            found = t->locatePrefix(name, QStringLiteral("ö"));
            foundName = t->text(name);
        }
        // Removes the others' bits again, leaving only the owner's, before the index check.
        QVERIFY(modes({}));
        QCOMPARE(hasPrefixIndex(path), writable);
        QVERIFY(found);
        QCOMPARE(foundName, QStringLiteral("Ödön"));
    }

    // Every change in every order, with and without a filter, leaves the rows and the
    // current record as a fresh reading gives them.
    void changesKeepTheOrder_data() {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("filter");
        // Three indexes times two filters give six rows.
        for (const QString& index : {QString(), QStringLiteral("ByName"), QStringLiteral("ByCode")}) {
            for (const QString& filter : {QString(), QStringLiteral("City='oslo'")})
                QTest::addRow("%s %s", qPrintable(index.isEmpty() ? QStringLiteral("primary") : index),
                              filter.isEmpty() ? "unfiltered" : "filtered")
                    << index << filter;
        }
    }

    void changesKeepTheOrder() {
        QFETCH(QString, index);
        QFETCH(QString, filter);
        RecordTableFixture fx;
        auto t = fx.open();
        t->setIndexName(index);
        t->setFilterCaseInsensitive(true);
        t->setFilter(filter);
        t->setFiltered(!filter.isEmpty());
        // check compares the current name only when one is expected, then the whole row list with
        // what a fresh handle reads.
        auto check = [&](const QString& what, const QString& current) {
            if (!current.isEmpty())
                QVERIFY2(t->text(name) == current, qPrintable(what + QStringLiteral(": on ") + t->text(name)));
            QVERIFY2(RecordTableFixture::names(*t) == freshView(fx, *t), qPrintable(what));
        };
        for (int i = 0; i < people.size(); ++i) {
            t->insert();
            t->setText(name, people.at(i));
            // (i * 7) % 31 differs for every i from 0 to 12 because 7 and 31 share no factor, so
            // the codes never repeat and ByCode order differs from insert order; i = 5 gives 97 -
            // 4 = 93.
            t->setText(QStringLiteral("Code"), QString::number(97 - i * 7 % 31));
            // i = 0, 3, 6, 9 and 12 go to Lyon, so 5 of the 13 records fall outside the Oslo
            // filter, and their cursor is not checked.
            t->setText(city, i % 3 ? QStringLiteral("OSLO") : QStringLiteral("Lyon"));
            t->post();
            check(QStringLiteral("insert ") + people.at(i), i % 3 ? people.at(i) : QString());
        }
        const int count = t->recordCount();
        for (int step = 0; step < 12; ++step) {
            // Precedence makes this 1 + (step * 5 % count), always from 1 to count; with 13
            // records step 3 lands on 1 + 15 % 13 = 3, with the 8 Oslo records on 1 + 15 % 8 = 8.
            t->setRecordNumber(1 + step * 5 % count);
            t->edit();
            // Step 2 picks people.at(17 % 13), obrien, and renames the record to obrien2; the step
            // suffix keeps each new name apart from the others.
            const QString renamed = people.at((step * 7 + 3) % people.size()) + QString::number(step);
            t->setText(name, renamed);
            t->setText(QStringLiteral("Code"), QString::number(step * 13 % 29));
            t->post();
            check(QStringLiteral("edit to ") + renamed, renamed);
        }
        // Out of the filter's reach, and back: the cursor stays on a visible record.
        t->setRecordNumber(2);
        t->edit();
        t->setText(city, QStringLiteral("Lyon"));
        t->post();
        check(QStringLiteral("moved out of the filter"), QString());
        while (t->recordCount() > 2) {
            t->setRecordNumber(t->recordCount() / 2);
            // Deletes from the middle of the visible records, 4 of 8 for example, until 2 are
            // left, checking against a fresh read after each.
            t->deleteRecord();
            check(QStringLiteral("delete"), QString());
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordTableChanges)
#include "tst_record_table_changes.moc"
