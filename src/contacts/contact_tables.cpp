/*
 * Defines the layouts of the six address-book tables, creates any missing table and the
 * placeholder picture in the data folder, and opens handles to the tables. ensureDataFolder builds
 * each missing file from its schema function. Each open function names a file in dataDir, opens it
 * and sets its index; the Cities and Interests handles can also be linked to a master table.
 */
#include "contact_tables.h"

#include "core/app_error.h"
#include "core/app_folders.h"
#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initContactResources() {
    Q_INIT_RESOURCE(contacts_resources);
}

namespace ContactTables {
namespace {

// Field builders: a text field carries its size, while every other type gets size 0.
FieldDef text(const char* name, int size) {
    return {QString::fromLatin1(name), FieldType::Text, size};
}

FieldDef typed(const char* name, FieldType type) {
    return {QString::fromLatin1(name), type, 0};
}

// primary and caseInsensitive differ only in the three IndexDef flags that follow the field list.
IndexDef primary(const char* name, QStringList fields) {
    return {QString::fromLatin1(name), std::move(fields), true, true, false};
}

IndexDef caseInsensitive(const char* name, QStringList fields) {
    return {QString::fromLatin1(name), std::move(fields), false, false, true};
}

// The database and table names are set before open(), and the index only after it.
std::unique_ptr<RecordTable> openTable(const QString& dataDir, const QString& fileName,
                                       const QString& index) {
    auto table = std::make_unique<RecordTable>();
    table->setDatabaseName(dataDir);
    table->setTableName(fileName);
    table->open();
    table->setIndexName(index);
    return table;
}

std::unique_ptr<RecordTable> openDetail(const QString& dataDir, const QString& fileName, const QString& index,
                                        RecordTable* master, const QString& linkField) {
    auto table = openTable(dataDir, fileName, index);
    // Without a master, the table is returned unlinked.
    if (master)
        table->setMaster(master, linkField);
    return table;
}

void writePlaceholder(const QString& path) {
    initContactResources();
    QFile source(QStringLiteral(":/contacts/Nopicture.jpg"));
    // QSaveFile replaces the target only on commit(), so a failure at any step leaves no partial
    // picture at path. restrict() runs before any bytes are written, and the write is checked
    // against the resource's full size.
    QSaveFile target(path);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly) ||
        !PrivateFiles::restrict(target) || target.write(source.readAll()) != source.size() ||
        !target.commit())
        throw AppError(
            QStringLiteral("The picture \"%1\" cannot be written: %2").arg(path, target.errorString()));
}

} // namespace

TableSchema contactsSchema() {
    // 24 fields in all; "Record No" is an automatic number, and the "Arranged" index over it is
    // openContacts' default order. Names such as "SurName" and "HomePageURL" are the fields
    // ContactSearchFields maps display names to.
    return TableSchema({typed("Record No", FieldType::AutoInc),
                        text("SurName", 20),
                        text("FirstName", 20),
                        text("MiddleName", 20),
                        text("NickName", 30),
                        text("Gender", 6),
                        text("Category", 11),
                        text("City", 20),
                        text("Country", 20),
                        text("Picture", 250),
                        typed("Stretch", FieldType::Boolean),
                        text("HomePhone", 30),
                        text("WorkPhone", 30),
                        text("Fax", 30),
                        text("HomeStreetAddress", 250),
                        text("MobilePhone", 30),
                        text("EmailAddress1", 250),
                        text("EmailAddress2", 250),
                        text("ICQUin", 10),
                        text("HomePageURL", 250),
                        typed("BirthDate", FieldType::Date),
                        text("BloodType", 10),
                        typed("Interests", FieldType::Memo),
                        typed("Notes", FieldType::Memo)},
                       {primary("ContactsTableIndex1", {QStringLiteral("Record No")}),
                        caseInsensitive("ByName", {QStringLiteral("FirstName")}),
                        caseInsensitive("Arranged", {QStringLiteral("Record No")}),
                        caseInsensitive("BySurName", {QStringLiteral("SurName")})});
}

TableSchema countriesSchema() {
    return TableSchema(
        {typed("CountryKey", FieldType::AutoInc), text("CountryName", 20)},
        {primary("CountriesTableIndex1", {QStringLiteral("CountryKey"), QStringLiteral("CountryName")}),
         caseInsensitive("Arranged", {QStringLiteral("CountryName")})});
}

// The "Connector" index orders by CountryKey and then CityName, which is what openCities uses when
// it is linked to a country.
TableSchema citiesSchema() {
    return TableSchema(
        {typed("CityKey", FieldType::AutoInc), text("CityName", 20),
         typed("CountryKey", FieldType::SmallInt)},
        {primary("CitiesTableIndex1", {QStringLiteral("CityKey"), QStringLiteral("CityName")}),
         caseInsensitive("indexCity", {QStringLiteral("CityName")}),
         caseInsensitive("Connector", {QStringLiteral("CountryKey"), QStringLiteral("CityName")})});
}

TableSchema bloodTypesSchema() {
    // This table has no indexes, so openBloodTypes opens it with an empty index name.
    return TableSchema({text("BloodType", 10)}, {});
}

TableSchema categoriesSchema() {
    return TableSchema({typed("CategoryIndex", FieldType::AutoInc), text("Category", 50)},
                       {primary("CategoriesTableIndex1", {QStringLiteral("CategoryIndex")}),
                        caseInsensitive("Arranged", {QStringLiteral("Category")})});
}

// "Arranged" orders by CategoryIndex, the link field that openInterests uses with a categories
// master.
TableSchema interestsSchema() {
    return TableSchema(
        {typed("Non-usedIndex", FieldType::AutoInc), typed("CategoryIndex", FieldType::SmallInt),
         text("Interest", 50)},
        {primary("InterestsTableIndex1", {QStringLiteral("Non-usedIndex")}),
         caseInsensitive("Connect", {QStringLiteral("CategoryIndex"), QStringLiteral("Interest")}),
         caseInsensitive("Arranged", {QStringLiteral("CategoryIndex")})});
}

void ensureDataFolder(const AppFolders& folders) {
    const QString dataDir = folders.dataDir();
    // The folder comes first; if it cannot be made, no table is tried.
    if (!PrivateFiles::makeFolder(dataDir))
        throw AppError(QStringLiteral("The data folder \"%1\" cannot be created.").arg(dataDir));
    const QDir dir(dataDir);
    const std::pair<QString, TableSchema (*)()> tables[] = {
        {contactsFile, contactsSchema},     {countriesFile, countriesSchema},
        {citiesFile, citiesSchema},         {bloodTypesFile, bloodTypesSchema},
        {categoriesFile, categoriesSchema}, {interestsFile, interestsSchema},
    };
    for (const auto& [fileName, schema] : tables) {
        const QString path = dir.filePath(fileName);
        if (QFileInfo::exists(path))
            continue;
        // A createFile failure is accepted only when the file exists afterwards. Otherwise the
        // AppError propagates, and the later tables and the placeholder are not made.
        try {
            schema().createFile(path);
        } catch (const AppError&) {
            // Made meanwhile by another start or the contacts tool: theirs stays.
            if (!QFileInfo::exists(path))
                throw;
        }
    }
    // The placeholder is written last, after every table exists.
    const QString placeholder = dir.filePath(noPictureFile);
    if (!QFileInfo::exists(placeholder))
        writePlaceholder(placeholder);
}

std::unique_ptr<RecordTable> openContacts(const QString& dataDir, const QString& index) {
    auto contacts = openTable(dataDir, contactsFile, index);
    contacts->setFilterCaseInsensitive(true); // contact filters ignore case
    return contacts;
}

std::unique_ptr<RecordTable> openCountries(const QString& dataDir) {
    return openTable(dataDir, countriesFile, QStringLiteral("Arranged"));
}

std::unique_ptr<RecordTable> openCities(const QString& dataDir, RecordTable* countries) {
    // The index follows the master: "Connector" with a countries table, "indexCity" without one.
    // The link field is CountryKey either way.
    return openDetail(dataDir, citiesFile,
                      countries ? QStringLiteral("Connector") : QStringLiteral("indexCity"), countries,
                      QStringLiteral("CountryKey"));
}

std::unique_ptr<RecordTable> openBloodTypes(const QString& dataDir) {
    return openTable(dataDir, bloodTypesFile, QString());
}

std::unique_ptr<RecordTable> openCategories(const QString& dataDir) {
    return openTable(dataDir, categoriesFile, QStringLiteral("Arranged"));
}

std::unique_ptr<RecordTable> openInterests(const QString& dataDir, RecordTable* categories) {
    return openDetail(dataDir, interestsFile, QStringLiteral("Arranged"), categories,
                      QStringLiteral("CategoryIndex"));
}

} // namespace ContactTables
