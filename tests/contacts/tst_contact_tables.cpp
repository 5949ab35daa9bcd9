/*
 * Tests the table layer that sets up the data folder and opens the contact and parameter tables.
 * Creating the folder must produce exactly six tables and a readable placeholder picture, must
 * leave existing tables byte for byte alone, must survive two callers at once, must make the
 * folder and files owner-only, and must leave a linked folder untouched. Further tests check the
 * contacts layout, its indexes, record numbering, cutting of overlong text and quick search.
 * Others check the linked country/city and category/interest tables and the unindexed blood types.
 * Each test uses its own temporary home, so no state is shared between tests.
 */
#include "contacts/contact_tables.h"
#include "core/app_error.h"
#include "file_modes.h"
#include "temp_home.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QTest>
#include <future>
#include <sys/stat.h>

namespace {

// Returns the SHA-256 of the whole file, or an empty array if the file cannot be opened, so a
// missing file never equals a real hash.
QByteArray hashOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// Renders an index as "name(fields;options)". For example, a primary unique index on Record No
// gives "ContactsTableIndex1(Record No;primary,unique)". An index with no options ends in ";)".
QString indexText(const IndexDef& index) {
    QStringList options;
    if (index.primary)
        options << QStringLiteral("primary");
    if (index.unique)
        options << QStringLiteral("unique");
    if (index.caseInsensitive)
        options << QStringLiteral("ci");
    return index.name + QLatin1Char('(') + index.fields.join(QLatin1Char(',')) + QStringLiteral(";") +
           options.join(QLatin1Char(',')) + QLatin1Char(')');
}

QStringList indexTexts(const RecordTable& table) {
    QStringList result;
    for (const IndexDef& index : table.schema().indexes())
        result << indexText(index);
    return result;
}

// Appends one record with a single field set and posts it at once. Other fields keep whatever the
// table gives a new record.
void addRow(RecordTable& table, const QString& field, const QString& value) {
    table.insert();
    table.setText(field, value);
    table.post();
}

// Reads one field from first to end in the table's current order, leaving the cursor at the end.
// For a linked table it sees only the rows of the master's current record.
QStringList column(RecordTable& table, const QString& field) {
    QStringList result;
    for (table.first(); !table.eof(); table.next())
        result << table.text(field);
    return result;
}

} // namespace

class TestContactTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshDataFolderIsCreatedOnceAndKept() {
        TempHome home;
        const QDir data(home.folders().dataDir());
        // The data folder must not exist yet, so the first call has to create it.
        QVERIFY(!data.exists());
        ContactTables::ensureDataFolder(home.folders());
        const QStringList files = {QStringLiteral("Contacts.dat"),   QStringLiteral("Countries.dat"),
                                   QStringLiteral("Cities.dat"),     QStringLiteral("BloodTypes.dat"),
                                   QStringLiteral("Categories.dat"), QStringLiteral("Interests.dat"),
                                   QStringLiteral("Nopicture.jpg")};
        for (const QString& file : files)
            QVERIFY2(data.exists(file), qPrintable(file));
        QImageReader picture(data.filePath(QStringLiteral("Nopicture.jpg")));
        QCOMPARE(picture.format(), QByteArray("jpeg"));
        QVERIFY(!picture.read().isNull());
        // An equal count means the call left no other file in the folder, such as a temporary one.
        QCOMPARE(data.entryList(QDir::Files).size(), files.size()); // nothing left beside them

        // Existing tables are never changed; a missing one is added.
        {
            // The block ends the table's lifetime before the file is hashed, so the added row is
            // in the file that is compared.
            auto contacts = ContactTables::openContacts(data.path());
            addRow(*contacts, QStringLiteral("SurName"), QStringLiteral("Lee"));
        }
        const QByteArray contactsHash = hashOf(data.filePath(QStringLiteral("Contacts.dat")));
        QVERIFY(QFile::remove(data.filePath(QStringLiteral("Cities.dat"))));
        // A second run with Contacts.dat present and Cities.dat deleted must recreate only the
        // missing table. Contacts.dat must keep the same hash and still hold its one row.
        ContactTables::ensureDataFolder(home.folders());
        QCOMPARE(hashOf(data.filePath(QStringLiteral("Contacts.dat"))), contactsHash);
        QVERIFY(data.exists(QStringLiteral("Cities.dat")));
        QCOMPARE(ContactTables::openContacts(data.path())->recordCount(), 1);
    }

    // Two starts making a fresh data folder at once (the program and the contacts tool, or the
    // window's own thread and a caller that did not wait for it) both succeed, and neither
    // puts an empty table over the other's.
    void freshDataFolderMadeTwiceAtOnce() {
        // Runs ten rounds because two threads racing on folder creation may not collide every
        // time.
        for (int round = 0; round < 10; ++round) {
            TempHome home;
            // std::async with launch::async runs the second creation on another thread. get()
            // waits for it and rethrows any exception, so a failure in either call fails the test.
            auto other = std::async(std::launch::async, [&home] { ContactTables::ensureDataFolder(home.folders()); });
            ContactTables::ensureDataFolder(home.folders());
            other.get();
            const QDir data(home.folders().dataDir());
            QCOMPARE(data.entryList(QDir::Files).size(), 7); // no temporary file left beside
        }
    }

    // Other local users cannot read the address book: a new data folder is 0700 and its
    // files 0600 under the usual umask, and a folder an earlier version left open is closed.
    void dataFolderIsPrivate_data() {
        // Each row either starts with no folder or pre-creates the folder with a given mode before
        // the call.
        QTest::addColumn<int>("existingMode"); // -1: no folder yet
        QTest::newRow("new folder") << -1;
        QTest::newRow("earlier folder open to all") << 0755;
        QTest::newRow("earlier folder open to the group") << 0750;
    }
    void dataFolderIsPrivate() {
        QFETCH(int, existingMode);
        // Under umask 022 a plain creation would give 0755 folders and 0644 files, so the 0700 and
        // 0600 checks below cannot pass through the umask alone.
        const UmaskScope usualUmask(022);
        TempHome home;
        const QDir data(home.folders().dataDir());
        if (existingMode != -1) {
            QVERIFY(QDir().mkpath(data.path()));
            QVERIFY(::chmod(QFile::encodeName(data.path()).constData(), mode_t(existingMode)) == 0);
            // Confirms the chosen starting mode really took effect before the call under test.
            QCOMPARE(permissionBits(data.path()), existingMode);
        }
        ContactTables::ensureDataFolder(home.folders());
        // Both a brand-new folder and an existing 0755 or 0750 folder must end at 0700.
        QCOMPARE(permissionBits(data.path()), 0700);
        const QStringList files = data.entryList(QDir::Files);
        QCOMPARE(files.size(), 7);
        for (const QString& file : files)
            QVERIFY2(permissionBits(data.filePath(file)) == 0600, qPrintable(file));

        // Writing a record goes through a journal beside the table; the table stays private.
        addRow(*ContactTables::openContacts(data.path()), QStringLiteral("SurName"), QStringLiteral("Lee"));
        // The table is still 0600 after a record has been written.
        QCOMPARE(permissionBits(data.filePath(QStringLiteral("Contacts.dat"))), 0600);
    }

    // A data folder the user linked elsewhere is the user's arrangement: it is used, not changed.
    void linkedDataFolderIsLeftAsItIs() {
        // Makes the data folder a link to a 0755 folder elsewhere. After setup the target must
        // keep 0755 and yet receive Contacts.dat through the link.
        const UmaskScope usualUmask(022);
        TempHome home;
        const QString elsewhere = home.root() + QStringLiteral("/shared");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0755) == 0);
        QVERIFY(QFile::link(elsewhere, home.folders().dataDir()));
        ContactTables::ensureDataFolder(home.folders());
        QCOMPARE(permissionBits(elsewhere), 0755);
        QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/Contacts.dat")));
    }

    void contactsTableShape() {
        TempHome home;
        ContactTables::ensureDataFolder(home.folders());
        auto contacts = ContactTables::openContacts(home.folders().dataDir());
        // The contacts table opens in record order.
        QCOMPARE(contacts->indexName(), QStringLiteral("Arranged"));
        QStringList fields;
        // Lists each field as "name:type:size", with the type as its numeric enum value. The
        // helper t builds the entries for type 0 with a size, and the whole ordered list must
        // match.
        for (const FieldDef& f : contacts->schema().fields())
            fields << f.name + QLatin1Char(':') + QString::number(int(f.type)) + QLatin1Char(':') +
                          QString::number(f.size);
        const auto t = [](const char* name, int size) -> QString {
            return QString::fromLatin1(name) + QStringLiteral(":0:") + QString::number(size);
        };
        QCOMPARE(fields, (QStringList{QStringLiteral("Record No:6:0"),
                                      t("SurName", 20),
                                      t("FirstName", 20),
                                      t("MiddleName", 20),
                                      t("NickName", 30),
                                      t("Gender", 6),
                                      t("Category", 11),
                                      t("City", 20),
                                      t("Country", 20),
                                      t("Picture", 250),
                                      QStringLiteral("Stretch:2:0"),
                                      t("HomePhone", 30),
                                      t("WorkPhone", 30),
                                      t("Fax", 30),
                                      t("HomeStreetAddress", 250),
                                      t("MobilePhone", 30),
                                      t("EmailAddress1", 250),
                                      t("EmailAddress2", 250),
                                      t("ICQUin", 10),
                                      t("HomePageURL", 250),
                                      QStringLiteral("BirthDate:5:0"),
                                      t("BloodType", 10),
                                      QStringLiteral("Interests:1:0"),
                                      QStringLiteral("Notes:1:0")}));
        // Both the primary index and Arranged are on Record No. The other two indexes order by
        // first name and by surname without regard to case.
        QCOMPARE(
            indexTexts(*contacts),
            (QStringList{QStringLiteral("ContactsTableIndex1(Record No;primary,unique)"),
                         QStringLiteral("ByName(FirstName;ci)"), QStringLiteral("Arranged(Record No;ci)"),
                         QStringLiteral("BySurName(SurName;ci)")}));

        // Record numbers are positions in Record No order; deleting renumbers the rest.
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                    QStringLiteral("D"), QStringLiteral("E")})
            addRow(*contacts, QStringLiteral("SurName"), name);
        // With A to E at positions 1 to 5, deleting position 3 removes C. Position 3 is then D,
        // whose Record No field is still 4.
        contacts->setRecordNumber(3);
        contacts->deleteRecord();
        contacts->setRecordNumber(3);
        QCOMPARE(contacts->text(QStringLiteral("SurName")), QStringLiteral("D"));
        QCOMPARE(contacts->integer(QStringLiteral("Record No")), 4);

        // Texts longer than their field are cut on post.
        contacts->edit();
        // Gender holds 6 characters, so "Female!" loses its "!". ICQUin holds 10, so the 12 digits
        // lose the last two.
        contacts->setText(QStringLiteral("Gender"), QStringLiteral("Female!"));
        contacts->setText(QStringLiteral("ICQUin"), QStringLiteral("123456789012"));
        contacts->post();
        QCOMPARE(contacts->text(QStringLiteral("Gender")), QStringLiteral("Female"));
        QCOMPARE(contacts->text(QStringLiteral("ICQUin")), QStringLiteral("1234567890"));

        // Quick search by surname without regard to case, then back to Arranged on that contact.
        contacts->setIndexName(QStringLiteral("BySurName"));
        // The remaining surnames are A, B, D and E. No surname starts with "c", so the nearest
        // after it is D. Switching back to Arranged keeps D, which is at position 3.
        contacts->findNearest(QStringLiteral("c"));
        contacts->setIndexName(QStringLiteral("Arranged"));
        QCOMPARE(contacts->text(QStringLiteral("SurName")), QStringLiteral("D"));
        QCOMPARE(contacts->recordNumber(), 3);
    }

    void parameterTablesAndLinks() {
        TempHome home;
        ContactTables::ensureDataFolder(home.folders());
        const QString data = home.folders().dataDir();
        auto countries = ContactTables::openCountries(data);
        // Passing the countries table links cities to the current country through the Connector
        // index. Opened with no master, the same file lists every city by name.
        auto cities = ContactTables::openCities(data, countries.get());
        auto cityList = ContactTables::openCities(data);
        QCOMPARE(indexTexts(*countries),
                 (QStringList{QStringLiteral("CountriesTableIndex1(CountryKey,CountryName;primary,unique)"),
                              QStringLiteral("Arranged(CountryName;ci)")}));
        QCOMPARE(indexTexts(*cities),
                 (QStringList{QStringLiteral("CitiesTableIndex1(CityKey,CityName;primary,unique)"),
                              QStringLiteral("indexCity(CityName;ci)"),
                              QStringLiteral("Connector(CountryKey,CityName;ci)")}));
        QCOMPARE(cities->indexName(), QStringLiteral("Connector"));
        QCOMPARE(cityList->indexName(), QStringLiteral("indexCity"));

        // Each city takes the country that is current when it is added. izmir and Ankara go under
        // Türkiye, and Oslo goes under Norge, which was added just before it.
        addRow(*countries, QStringLiteral("CountryName"), QStringLiteral("Türkiye"));
        addRow(*cities, QStringLiteral("CityName"), QStringLiteral("izmir"));
        addRow(*cities, QStringLiteral("CityName"), QStringLiteral("Ankara"));
        addRow(*countries, QStringLiteral("CountryName"), QStringLiteral("Norge"));
        addRow(*cities, QStringLiteral("CityName"), QStringLiteral("Oslo"));
        // Countries are read in name order, so Norge comes before Türkiye.
        QCOMPARE(column(*countries, QStringLiteral("CountryName")),
                 (QStringList{QStringLiteral("Norge"), QStringLiteral("Türkiye")}));
        // With Türkiye current, only its two cities show, ordered by name without regard to case,
        // so "Ankara" comes before "izmir". Each city row carries the current country's key.
        countries->last();
        QCOMPARE(column(*cities, QStringLiteral("CityName")),
                 (QStringList{QStringLiteral("Ankara"), QStringLiteral("izmir")}));
        QCOMPARE(cities->integer(QStringLiteral("CountryKey")),
                 countries->integer(QStringLiteral("CountryKey")));
        // After a refresh the unlinked list shows all three cities across both countries, in name
        // order.
        cityList->refresh();
        QCOMPARE(column(*cityList, QStringLiteral("CityName")),
                 (QStringList{QStringLiteral("Ankara"), QStringLiteral("izmir"), QStringLiteral("Oslo")}));

        auto categories = ContactTables::openCategories(data);
        auto interests = ContactTables::openInterests(data, categories.get());
        QCOMPARE(interests->indexName(), QStringLiteral("Arranged"));
        // Tennis is added while Sports is current. Adding Music makes Music current, and it has no
        // interests yet, so the count is 0. Jazz is then added under Music.
        addRow(*categories, QStringLiteral("Category"), QStringLiteral("Sports"));
        addRow(*interests, QStringLiteral("Interest"), QStringLiteral("Tennis"));
        addRow(*categories, QStringLiteral("Category"), QStringLiteral("Music"));
        QCOMPARE(interests->recordCount(), 0);
        addRow(*interests, QStringLiteral("Interest"), QStringLiteral("Jazz"));
        // With no index, the categories are in the order added, so the first one is Sports and
        // only Tennis shows.
        categories->setIndexName(QString());
        categories->first();
        QCOMPARE(column(*interests, QStringLiteral("Interest")), QStringList{QStringLiteral("Tennis")});
    }

    void bloodTypesKeepTheOrderAdded() {
        TempHome home;
        ContactTables::ensureDataFolder(home.folders());
        auto bloodTypes = ContactTables::openBloodTypes(home.folders().dataDir());
        // The table has no index, so rows come back in the order they were added. Sorted by name,
        // "A Rh-" would come first instead.
        QVERIFY(bloodTypes->schema().indexes().empty());
        for (const QString& type :
             {QStringLiteral("O Rh+"), QStringLiteral("A Rh-"), QStringLiteral("AB Rh+")})
            addRow(*bloodTypes, QStringLiteral("BloodType"), type);
        QCOMPARE(column(*bloodTypes, QStringLiteral("BloodType")),
                 (QStringList{QStringLiteral("O Rh+"), QStringLiteral("A Rh-"), QStringLiteral("AB Rh+")}));
    }
};

QTEST_GUILESS_MAIN(TestContactTables)
#include "tst_contact_tables.moc"
