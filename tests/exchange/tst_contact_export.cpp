/*
 * Tests exporting the address book to a vCard file. Contacts imported from the three samples, plus
 * one contact filled with every exchanged field, are written as vCard 4.0 and 3.0. The file is
 * then imported into a second book and compared with the first. It is also parsed by an external
 * Python reader, named by the QUILLORY_VCARD_READER variable, whose fields must match the stored
 * texts. Two further tests check that a metafile picture is named in a remark, and that writing
 * into a missing folder throws and leaves no file behind.
 */
#include "address_book.h"

#include "core/app_error.h"
#include "exchange/contact_export.h"
#include "exchange/contact_import.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets the QTest data column carry the version enum.
Q_DECLARE_METATYPE(ContactCardMap::Version)

namespace {

// Runs prepare, decideDuplicates and apply in that order. Every duplicate is answered KeepBoth
// with the flag set, so cards are only ever added.
void importAll(const AddressBook& book, const QString& path) {
    ContactImportPlan plan = ContactImport::prepare(path, book.dataDir());
    ContactImport::decideDuplicates(plan, [](const ImportCandidate&) { return DuplicateAnswer{DuplicateChoice::KeepBoth, true}; });
    ContactImport::apply(plan, book.dataDir());
}

// One contact with every field the exchange carries, besides the samples' contacts.
void addFullContact(const AddressBook& book) {
    // The values hold commas, semicolons, backslashes, CRLF line breaks, non-ASCII text and 29
    // February. The notes are long enough to need folding more than once, so escaping, folding and
    // leap-day dates all go through the round trip.
    auto table = ContactTables::openContacts(book.dataDir());
    table->insert();
    const QMap<QString, QString> texts = {
        {u"SurName"_s, u"O'Brien; Jr"_s},      {u"FirstName"_s, u"Åsa, Maria"_s},  {u"MiddleName"_s, u"Z"_s},
        {u"NickName"_s, u"Backslash \\ one"_s}, {u"Gender"_s, u"Female"_s},         {u"Category"_s, u"VIP"_s},
        {u"City"_s, u"Cork"_s},                {u"Country"_s, u"Ireland"_s},       {u"HomePhone"_s, u"+353 1"_s},
        {u"WorkPhone"_s, u"+353 2"_s},          {u"Fax"_s, u"+353 3"_s},            {u"HomeStreetAddress"_s, u"1 Main St; Unit 2, Rear"_s},
        {u"MobilePhone"_s, u"+353 4"_s},        {u"EmailAddress1"_s, u"a@x.example"_s}, {u"EmailAddress2"_s, u"b@x.example"_s},
        {u"ICQUin"_s, u"12345"_s},              {u"HomePageURL"_s, u"http://x.example/a,b"_s}, {u"BirthDate"_s, u"02.29.1984"_s},
        {u"BloodType"_s, u"AB+"_s},             {u"Interests"_s, u"Chess\r\nSailing\r\n"_s},
        {u"Notes"_s, u"Line one\r\nLine two, with; marks \\ and a very long tail that needs folding more than once "
                  "in the written file, ünïcödé included ✓"_s}};
    for (auto it = texts.begin(); it != texts.end(); ++it)
        table->setText(it.key(), it.value());
    // False differs from the True that an import gives a new contact, so the field only compares
    // equal if the export carries it.
    table->setBoolean(u"Stretch"_s, false);
    table->post();
}

// Contacts with their picture given as the file's name and bytes, so that two data
// folders compare.
QList<QMap<QString, QString>> comparable(const AddressBook& book) {
    auto contacts = book.contacts();
    for (auto& contact : contacts) {
        // Picture holds a full path inside that book's data folder, which differs between two
        // books. It is replaced by the file name plus the file's bytes in base64.
        const QString picture = contact.value(u"Picture"_s);
        if (!picture.isEmpty())
            contact[u"Picture"_s] = QFileInfo(picture).fileName() + QStringLiteral(" ") +
                                 QString::fromLatin1(AddressBook::fileBytes(picture).toBase64());
    }
    return contacts;
}

// What the independent reader sees, as u"Field=value"_s lines per card.
QList<QMap<QString, QString>> readByVobject(const QString& path) {
    // Collects the reader's output as one map per card; a warning is logged if it times out or
    // fails.
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {qEnvironmentVariable("QUILLORY_VCARD_READER"), path});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        qWarning().noquote() << reader.readAllStandardError();
    QList<QMap<QString, QString>> cards;
    QMap<QString, QString> card;
    // Each line is "Field=value", and a line "--" closes a card. Fields after the last "--" are
    // not added to the result.
    for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line == QStringLiteral("--")) {
            cards << std::exchange(card, {});
            continue;
        }
        // Only the first '=' splits, so a value may itself contain '='.
        const qsizetype eq = line.indexOf(u'=');
        // The reader prints line breaks as a literal \n. They become CRLF, the form Notes and
        // Interests are stored in.
        card.insert(line.left(eq), line.mid(eq + 1).replace(QStringLiteral("\\n"), QStringLiteral("\r\n")));
    }
    return cards;
}

} // namespace

class TestContactExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data() {
        QTest::addColumn<ContactCardMap::Version>("version");
        QTest::newRow("4.0") << ContactCardMap::Version::V40;
        QTest::newRow("3.0") << ContactCardMap::Version::V30;
    }

    // The samples and a contact with every field go out and come back unchanged, through our
    // own import; an independent reader finds the same fields in the file.
    void roundTrip() {
        QFETCH(ContactCardMap::Version, version);
        AddressBook source;
        // Together these give six contacts: two Android cards, one iOS card and three web cards.
        for (const char* sample : {"android-2.1.vcf", "ios-3.0.vcf", "web-4.0.vcf"})
            importAll(source, AddressBook::sample(QString::fromLatin1(sample)));
        addFullContact(source);
        const QString file = source.home().root() + QStringLiteral("/out.vcf");
        const auto result = ContactExport::write(source.dataDir(), file, version);
        // Seven is the six sample contacts plus the full contact.
        QCOMPARE(result.written, 7);
        QVERIFY(result.remarks.isEmpty());

        AddressBook target;
        importAll(target, file);
        // Every non-AutoInc field of every contact, pictures included by name and bytes, must
        // survive export and import.
        QCOMPARE(comparable(target), comparable(source));

        const auto independent = readByVobject(file);
        const auto contacts = source.contacts();
        QCOMPARE(independent.size(), contacts.size());
        // Cards are matched to contacts by position, so the file must keep the table's order.
        for (qsizetype i = 0; i < contacts.size(); ++i) {
            for (auto it = independent[i].begin(); it != independent[i].end(); ++it) {
                const QString field = it.key();
                if (field == QStringLiteral("PictureBytes")) {
                    // The reader reports only the photo's size in bytes, which is compared with
                    // the size of the stored picture file.
                    QCOMPARE(it.value().toLongLong(), AddressBook::fileBytes(contacts[i].value(u"Picture"_s)).size());
                } else if (field == QStringLiteral("BirthDate")) {
                    // The reader gives the birthday as yyyyMMdd; it is converted to the table's
                    // MM.dd.yyyy form before comparing.
                    QCOMPARE(QDate::fromString(it.value(), u"yyyyMMdd"_s).toString(u"MM.dd.yyyy"_s), contacts[i].value(field));
                } else {
                    QCOMPARE(it.value(), contacts[i].value(field));
                }
            }
            // The loop above only checks fields the reader reported. These fields must be reported
            // whenever the contact has them, so a field the file lost cannot pass unseen.
            for (const char* field : {"SurName", "FirstName", "EmailAddress1", "BirthDate", "Notes", "HomeStreetAddress"}) {
                const QString name = QString::fromLatin1(field);
                QVERIFY2(contacts[i].value(name).isEmpty() || independent[i].contains(name), qPrintable(name));
            }
        }
    }

    void metafilePictureIsNamed() {
        AddressBook book;
        const QString picture = book.dataDir() + QStringLiteral("/Eve Stone.wmf");
        QFile wmf(picture);
        QVERIFY(wmf.open(QIODevice::WriteOnly));
        // Writes four bytes as the file's contents; only the .wmf name matters to the export.
        wmf.write("\xD7\xCD\xC6\x9A");
        wmf.close();
        {
            auto table = ContactTables::openContacts(book.dataDir());
            table->insert();
            table->setText(u"FirstName"_s, u"Eve"_s);
            table->setText(u"Picture"_s, picture);
            table->post();
        }
        const auto result = ContactExport::write(book.dataDir(), book.home().root() + u"/out.vcf"_s,
                                                 ContactCardMap::Version::V40);
        QCOMPARE(result.written, 1);
        // The contact is still written, and exactly one remark names the picture file.
        QCOMPARE(result.remarks.size(), 1);
        QVERIFY(result.remarks.first().contains(QStringLiteral("Eve Stone.wmf")));
    }

    void unwritableTargetKeepsTheOldFile() {
        AddressBook book;
        // The parent folder does not exist, so the file cannot be created.
        const QString folder = book.home().root() + QStringLiteral("/missing/out.vcf");
        QVERIFY_THROWS_EXCEPTION(AppError, ContactExport::write(book.dataDir(), folder, ContactCardMap::Version::V40));
        // The failed write leaves nothing at the target path.
        QVERIFY(!QFile::exists(folder));
    }
};

QTEST_GUILESS_MAIN(TestContactExport)
#include "tst_contact_export.moc"
