/*
 * Tests importing vCard files into a fresh address book. Each sample card is compared field by
 * field with expected texts, where any field not named must be empty or hold a new contact's
 * default. Remarks about what a contact cannot hold are matched by prefix. The failure tests check
 * that a broken file, or a commit blocked by another connection, leaves contacts and pictures as
 * they were. The duplicate tests drive prepare, decideDuplicates and apply with scripted answers,
 * and the last test checks that a second picture of the same name gets a number instead of
 * overwriting the first.
 */
#include "address_book.h"

#include "core/app_error.h"
#include "core/record_table_db.h"
#include "exchange/contact_import.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

using Fields = QMap<QString, QString>;
// Lets QTest data columns carry field maps and duplicate answers.
Q_DECLARE_METATYPE(Fields)
Q_DECLARE_METATYPE(DuplicateAnswer)

namespace {

// Runs the three import steps in their required order: prepare reads the file and finds
// duplicates, decideDuplicates asks the callback about each one, and apply writes. The default
// Skip means a repeated import adds only cards that are not already present.
ContactImportSummary importFile(const AddressBook& book, const QString& path, DuplicateChoice choice = DuplicateChoice::Skip) {
    ContactImportPlan plan = ContactImport::prepare(path, book.dataDir());
    // Every answer carries the flag set to true; the duplicates test shows that this ends the
    // questions after the first one.
    ContactImport::decideDuplicates(plan, [choice](const ImportCandidate&) { return DuplicateAnswer{choice, true}; });
    return ContactImport::apply(plan, book.dataDir());
}

// A blank contact as an import leaves it: every field empty but the defaults of a new one.
Fields importedContact(Fields fields) {
    // An imported contact gets Category "Friends" and Stretch "True" unless the row names them
    // itself. For example, María García's row keeps Category "Family".
    const Fields defaults = {{u"Category"_s, u"Friends"_s}, {u"Stretch"_s, u"True"_s}};
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        if (!fields.contains(it.key()))
            fields.insert(it.key(), it.value());
    }
    return fields;
}

} // namespace

class TestContactImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each sample card, field by field: every field not named must be empty (or its default).
    void samples_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("card");
        QTest::addColumn<Fields>("expected");
        // Picture is given as a file name only. The test reduces the stored path to its name
        // before comparing.
        QTest::newRow("Android 2.1, quoted-printable UTF-8 and photo")
            << u"android-2.1.vcf"_s << 0
            << Fields{{u"SurName"_s, u"Müller"_s}, {u"FirstName"_s, u"Jürgen"_s}, {u"MiddleName"_s, u"Karl-Heinz"_s},
                      {u"MobilePhone"_s, u"+49 171 5550123"_s}, {u"HomePhone"_s, u"+49 30 5550456"_s},
                      {u"WorkPhone"_s, u"+49 30 5550789"_s}, {u"Fax"_s, u"+49 30 5550999"_s},
                      {u"EmailAddress1"_s, u"juergen@example.org"_s}, {u"EmailAddress2"_s, u"j.mueller@example.com"_s},
                      {u"HomeStreetAddress"_s, u"Große Straße 5, 50667"_s}, {u"City"_s, u"Köln"_s}, {u"Country"_s, u"Deutschland"_s},
                      {u"Notes"_s, u"Trifft man im Café.\r\nZweite Zeile – mit Gedankenstrich, für die lange Zeile, "
                                "die umgebrochen wird"_s},
                      {u"BirthDate"_s, u"08.23.1975"_s}, {u"Picture"_s, u"Jürgen Müller.jpg"_s}};
        QTest::newRow("Android 2.1, second card") << u"android-2.1.vcf"_s << 1
                                                  << Fields{{u"SurName"_s, u"Ng"_s}, {u"FirstName"_s, u"Anh"_s},
                                                            {u"MobilePhone"_s, u"0612345678"_s}};
        // The year-less birthday comes back with the year 1604. The organisation and title are
        // appended to the notes as a last line.
        QTest::newRow("iOS 3.0, photo, escapes, year-less birthday")
            << u"ios-3.0.vcf"_s << 0
            << Fields{{u"SurName"_s, u"Lee"_s}, {u"FirstName"_s, u"Anne"_s}, {u"MiddleName"_s, u"Marie"_s}, {u"NickName"_s, u"Annie"_s},
                      {u"EmailAddress1"_s, u"anne@example.net"_s}, {u"EmailAddress2"_s, u"anne.lee@work.example.com"_s},
                      {u"MobilePhone"_s, u"(555) 010-2030"_s}, {u"WorkPhone"_s, u"(555) 010-4050"_s},
                      {u"HomeStreetAddress"_s, u"12 Elm Street, Apt 3, 62704 IL"_s}, {u"City"_s, u"Springfield"_s},
                      {u"Country"_s, u"United States"_s}, {u"HomePageURL"_s, u"https://anne.example.net/"_s},
                      {u"BirthDate"_s, u"03.14.1604"_s}, {u"Picture"_s, u"Anne Lee.jpg"_s},
                      {u"Notes"_s, u"Met at the conference, room 4; bring the book\r\nSecond line; with semicolon\r\n"
                                "Organisation: Lee, Hart & Co., Research, Chief Engineer"_s}};
        QTest::newRow("web 4.0, data URI photo, tel URIs")
            << u"web-4.0.vcf"_s << 0
            << Fields{{u"SurName"_s, u"Ōno"_s}, {u"FirstName"_s, u"Haruki"_s}, {u"Gender"_s, u"Male"_s}, {u"BirthDate"_s, u"07.04.1982"_s},
                      {u"HomePhone"_s, u"+81-3-5550-1234"_s}, {u"MobilePhone"_s, u"+81-90-5550-5678"_s},
                      {u"EmailAddress1"_s, u"haruki@example.jp"_s}, {u"HomeStreetAddress"_s, u"1-2-3 Ginza, Chuo, 104-0061"_s},
                      {u"City"_s, u"Tokyo"_s}, {u"Country"_s, u"Japan"_s}, {u"Picture"_s, u"Haruki Ōno.jpg"_s}};
        QTest::newRow("web 4.0, category, ICQ, year-less")
            << u"web-4.0.vcf"_s << 1
            << Fields{{u"SurName"_s, u"García"_s}, {u"FirstName"_s, u"María"_s}, {u"MiddleName"_s, u"José"_s}, {u"Gender"_s, u"Female"_s},
                      {u"BirthDate"_s, u"04.12.1604"_s}, {u"WorkPhone"_s, u"+34 91 555 0100"_s}, {u"Fax"_s, u"+34 91 555 0101"_s},
                      {u"EmailAddress1"_s, u"maria@example.es"_s}, {u"EmailAddress2"_s, u"mjgarcia@example.org"_s},
                      {u"HomePageURL"_s, u"https://maria.example.es"_s}, {u"Category"_s, u"Family"_s}, {u"ICQUin"_s, u"123456789"_s}};
        // A card with only a formatted name puts it in FirstName.
        QTest::newRow("web 4.0, formatted name only") << u"web-4.0.vcf"_s << 2
                                                      << Fields{{u"FirstName"_s, u"Sam"_s}, {u"Notes"_s, u"Only a first name"_s}};
    }
    void samples() {
        QFETCH(QString, file);
        QFETCH(int, card);
        QFETCH(Fields, expected);
        AddressBook book;
        importFile(book, AddressBook::sample(file));
        // Contacts come back in table order, which the test takes to follow the card order in the
        // file.
        Fields actual = book.contacts().value(card);
        if (!actual.value(u"Picture"_s).isEmpty()) {
            // Pictures are written into the book's data folder.
            QCOMPARE(QFileInfo(actual.value(u"Picture"_s)).absolutePath(), book.dataDir());
            // The samples' photos are expected to hold the same bytes as the bundled
            // Nopicture.jpg, so the decoded photo data is checked byte for byte.
            QCOMPARE(AddressBook::fileBytes(actual.value(u"Picture"_s)), AddressBook::fileBytes(QStringLiteral(QUILLORY_SOURCE_DIR "/resources/pictures/Nopicture.jpg")));
            actual[u"Picture"_s] = QFileInfo(actual.value(u"Picture"_s)).fileName();
        }
        const Fields wanted = importedContact(expected);
        // Every field the table holds is checked. A field missing from wanted reads as empty,
        // which is how unnamed fields are required to be blank.
        for (auto it = actual.begin(); it != actual.end(); ++it)
            QVERIFY2(it.value() == wanted.value(it.key()),
                     qPrintable(QStringLiteral("%1: \"%2\", expected \"%3\"").arg(it.key(), it.value(), wanted.value(it.key()))));
    }

    // What a contact cannot hold is named in the summary, card by card.
    void remarks_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Android") << u"android-2.1.vcf"_s
                                 << QStringList{u"Card 1, Jürgen Müller: X-ANDROID-CUSTOM vnd.android.cursor.item/nickname;Jü;1"_s};
        QTest::newRow("iOS") << u"ios-3.0.vcf"_s
                             << QStringList{u"Card 1, Anne Lee: name prefix or suffix \"Dr.\" not imported"_s,
                                            u"Card 1, Anne Lee: X-SOCIALPROFILE x-apple:annelee not imported"_s,
                                            u"Card 1, Anne Lee: birth date without a year kept with the year 1604"_s,
                                            u"Card 1, Anne Lee: organisation and title kept in the notes"_s};
        QTest::newRow("web") << u"web-4.0.vcf"_s
                             << QStringList{u"Card 2, María García: EMAIL third@example.org not imported"_s,
                                            u"Card 2, María García: PHOTO https://photos.example.es/maria.jpg not imported "
                                            "(a picture at an address is not fetched)"_s};
    }
    void remarks() {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        AddressBook book;
        const ContactImportSummary summary = importFile(book, AddressBook::sample(file));
        // Matching by prefix lets a remark carry more text after the part given here. The failure
        // message lists every remark the summary holds.
        for (const QString& remark : expected)
            QVERIFY2(std::any_of(summary.remarks.begin(), summary.remarks.end(),
                                 [&](const QString& r) { return r.startsWith(remark); }),
                     qPrintable(remark + QStringLiteral(" not in:\n") + summary.remarks.join(u'\n')));
        // Each sample goes into an empty book, so nothing can be replaced or skipped.
        QVERIFY(summary.text().contains(QStringLiteral("added, 0 replaced, 0 skipped.")));
    }

    void fileBrokenHalfWayChangesNothing() {
        AddressBook book;
        importFile(book, AddressBook::sample(u"android-2.1.vcf"_s));
        const auto before = book.contacts();
        const QStringList picturesBefore = book.pictures();
        // prepare alone throws, so the file is read in full and rejected before apply could write
        // anything.
        QVERIFY_THROWS_EXCEPTION(AppError, ContactImport::prepare(AddressBook::sample(u"broken-halfway.vcf"_s), book.dataDir()));
        QCOMPARE(book.contacts(), before);
        QCOMPARE(book.pictures(), picturesBefore);
    }

    // A write that fails at its end (another program holds the table) leaves neither records
    // nor pictures behind.
    void failedCommitLeavesNothing() {
        AddressBook book;
        importFile(book, AddressBook::sample(u"android-2.1.vcf"_s));
        const auto before = book.contacts();
        const QStringList picturesBefore = book.pictures();
        // The plan is prepared before the lock is taken, so only apply meets the lock.
        ContactImportPlan plan = ContactImport::prepare(AddressBook::sample(u"web-4.0.vcf"_s), book.dataDir());
        // A second connection opens the same contacts file directly.
        RecordTableDb::Connection other(QDir(book.dataDir()).filePath(ContactTables::contactsFile),
                                        RecordTableDb::Connection::Mode::OpenExisting, 0);
        RecordTableDb::Statement reading(other, u"SELECT rowid FROM "_s + TableSchema::dataTable);
        QVERIFY(reading.step()); // holds a read lock until reset
        // apply must fail at the commit and remove any records and pictures it had already
        // written.
        QVERIFY_THROWS_EXCEPTION(AppError, ContactImport::apply(plan, book.dataDir()));
        // Releases the lock before the book is read again.
        reading.reset();
        QCOMPARE(book.contacts(), before);
        QCOMPARE(book.pictures(), picturesBefore);
    }

    void duplicates_data() {
        QTest::addColumn<QList<DuplicateAnswer>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("contacts");
        // The first contact's notes are set to "changed" before the second import. "Trifft" is how
        // the notes in the Android file begin, so that prefix means the contact was replaced.
        QTest::addColumn<QString>("firstNotes"); // how the first contact's notes begin afterwards
        using A = DuplicateAnswer;
        // One question answered for all: both duplicates are skipped, two contacts remain and the
        // edit stays.
        QTest::newRow("skip all") << QList<A>{{DuplicateChoice::Skip, true}} << 1 << 2 << u"changed"_s;
        QTest::newRow("replace all") << QList<A>{{DuplicateChoice::Replace, true}} << 1 << 2 << u"Trifft"_s;
        // Both cards are added again, giving four contacts.
        QTest::newRow("keep all") << QList<A>{{DuplicateChoice::KeepBoth, true}} << 1 << 4 << u"changed"_s;
        // With the flag false each duplicate is asked about. The first is replaced and the second
        // kept next to its copy, giving three contacts.
        QTest::newRow("per contact") << QList<A>{{DuplicateChoice::Replace, false}, {DuplicateChoice::KeepBoth, false}}
                                     << 2 << 3 << u"Trifft"_s;
    }
    void duplicates() {
        QFETCH(QList<DuplicateAnswer>, answers);
        QFETCH(int, questions);
        QFETCH(int, contacts);
        QFETCH(QString, firstNotes);
        AddressBook book;
        importFile(book, AddressBook::sample(u"android-2.1.vcf"_s));
        {
            auto table = ContactTables::openContacts(book.dataDir());
            table->first();
            // The edit makes the first contact differ from its card in the notes, yet prepare
            // still counts it as a duplicate.
            table->edit();
            table->setText(u"Notes"_s, u"changed"_s);
            table->post();
        }
        ContactImportPlan plan = ContactImport::prepare(AddressBook::sample(u"android-2.1.vcf"_s), book.dataDir());
        QCOMPARE(plan.duplicateCount(), 2);
        int asked = 0;
        ContactImport::decideDuplicates(plan, [&](const ImportCandidate& candidate) {
            // QVERIFY returns from the function it sits in, so it is wrapped in a void lambda; the
            // callback itself must return a DuplicateAnswer.
            [&] { QVERIFY(candidate.duplicateOf != 0); }();
            // asked counts the questions. Past the end of the list, value returns a
            // default-constructed answer.
            return answers.value(asked++);
        });
        QCOMPARE(asked, questions);
        ContactImport::apply(plan, book.dataDir());
        const auto result = book.contacts();
        QCOMPARE(result.size(), contacts);
        QVERIFY(result.first().value(u"Notes"_s).startsWith(firstNotes));
    }

    // A picture of another contact is never overwritten: a second one of the same name is
    // numbered.
    void picturesKeepTheirNames() {
        AddressBook book;
        importFile(book, AddressBook::sample(u"ios-3.0.vcf"_s));
        // KeepBoth adds a second Anne Lee whose picture has the same name as the first one's.
        importFile(book, AddressBook::sample(u"ios-3.0.vcf"_s), DuplicateChoice::KeepBoth);
        // pictures() returns the names sorted, which puts the numbered copy first.
        QCOMPARE(book.pictures(), (QStringList{u"Anne Lee (2).jpg"_s, u"Anne Lee.jpg"_s}));
        const auto contacts = book.contacts();
        // The first contact keeps the unnumbered file, so an existing picture is never renamed or
        // overwritten.
        QCOMPARE(QFileInfo(contacts[0].value(u"Picture"_s)).fileName(), QStringLiteral("Anne Lee.jpg"));
        QCOMPARE(QFileInfo(contacts[1].value(u"Picture"_s)).fileName(), QStringLiteral("Anne Lee (2).jpg"));
    }
};

// Runs the slots without creating a GUI application.
QTEST_GUILESS_MAIN(TestContactImport)
#include "tst_contact_import.moc"
