/*
 * Opens the eight table views in turn; a throwing open leaves this member and every later member
 * unchanged.
 */
#include "contact_manager_tables.h"

#include "contact_tables.h"

void ContactManagerTables::open(const QString& dataDir) {
    contacts = ContactTables::openContacts(dataDir);
    countries = ContactTables::openCountries(dataDir);
    countryList = ContactTables::openCountries(dataDir);
    // Needs countries to be open already, because cities is given that view while cityList gets no
    // view.
    cities = ContactTables::openCities(dataDir, countries.get());
    cityList = ContactTables::openCities(dataDir);
    bloodTypes = ContactTables::openBloodTypes(dataDir);
    categories = ContactTables::openCategories(dataDir);
    interests = ContactTables::openInterests(dataDir, categories.get());
}
