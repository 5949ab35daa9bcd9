#pragma once

#include "core/record_table.h"

#include <memory>

// The eight table views the Contact Manager holds open, in the order it opens them: the
// contacts, the countries and a second country view for the choice list, the current
// country's cities and all cities for the choice list, the blood types, the categories of
// interests and the current category's interests.
struct ContactManagerTables {
    std::unique_ptr<RecordTable> contacts;
    std::unique_ptr<RecordTable> countries;
    std::unique_ptr<RecordTable> countryList;
    std::unique_ptr<RecordTable> cities;
    std::unique_ptr<RecordTable> cityList;
    std::unique_ptr<RecordTable> bloodTypes;
    std::unique_ptr<RecordTable> categories;
    std::unique_ptr<RecordTable> interests;

    // Opens all eight from the data folder; the first failure raises AppError.
    void open(const QString& dataDir);
};
