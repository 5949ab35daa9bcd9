#pragma once

#include "core/record_table.h"

#include <QString>
#include <memory>

class AppFolders;

// The address book's six tables in the data folder: Contacts.dat and the parameter lists
// Countries, Cities, BloodTypes, Categories and Interests.
namespace ContactTables {

const QString contactsFile = QStringLiteral("Contacts.dat");
const QString countriesFile = QStringLiteral("Countries.dat");
const QString citiesFile = QStringLiteral("Cities.dat");
const QString bloodTypesFile = QStringLiteral("BloodTypes.dat");
const QString categoriesFile = QStringLiteral("Categories.dat");
const QString interestsFile = QStringLiteral("Interests.dat");
const QString noPictureFile = QStringLiteral("Nopicture.jpg");

TableSchema contactsSchema();
TableSchema countriesSchema();
TableSchema citiesSchema();
TableSchema bloodTypesSchema();
TableSchema categoriesSchema();
TableSchema interestsSchema();

// Run by the main window at start: creates the data folder, each missing table (empty) and
// the placeholder picture. Existing files are never touched.
void ensureDataFolder(const AppFolders& folders);

// Open handles, each with its index set. dataDir is the data folder.
std::unique_ptr<RecordTable> openContacts(const QString& dataDir,
                                          const QString& index = QStringLiteral("Arranged"));
std::unique_ptr<RecordTable> openCountries(const QString& dataDir);
// With a master: that country's cities by name (index "Connector"), new cities take its key.
// Without: all cities by name (index "indexCity").
std::unique_ptr<RecordTable> openCities(const QString& dataDir, RecordTable* countries = nullptr);
std::unique_ptr<RecordTable> openBloodTypes(const QString& dataDir);
std::unique_ptr<RecordTable> openCategories(const QString& dataDir);
// With a master: that category's interests (index "Arranged" on CategoryIndex).
std::unique_ptr<RecordTable> openInterests(const QString& dataDir, RecordTable* categories = nullptr);

} // namespace ContactTables
