/*
 * A single table pairing display names with Contacts field names yields the filter list, the
 * search list and the lookup from display name to field.
 */
#include "contact_search_fields.h"

#include <array>

namespace ContactSearchFields {
namespace {

struct Entry {
    const char* display;
    const char* field;
};
// Filter order; the search list is "Record No" followed by these from "Surname" on,
// without "Blood Type".
constexpr std::array<Entry, 19> entries{{
    {"Gender", "Gender"},
    {"Category", "Category"},
    {"City/State", "City"},
    {"Country", "Country"},
    {"Surname", "SurName"},
    {"First Name", "FirstName"},
    {"Middle Name", "MiddleName"},
    {"Nick Name", "NickName"},
    {"Home Phone", "HomePhone"},
    {"Work Phone", "WorkPhone"},
    {"Mobile Phone", "MobilePhone"},
    {"Fax", "Fax"},
    {"Street Address", "HomeStreetAddress"},
    {"Primary E-mail", "EmailAddress1"},
    {"Secondary E-mail", "EmailAddress2"},
    {"ICQ Uin", "ICQUin"},
    {"Home Page URL", "HomePageURL"},
    {"Blood Type", "BloodType"},
    {"Notes", "Notes"},
}};
// Index of "Surname"; the entries before it appear only in the filter lists. Of the 15 entries
// from here on, "Blood Type" is skipped, and "Record No" in front brings the search list back to
// 15 names.
constexpr size_t firstSearchable = 4; // "Surname"

} // namespace

QStringList filterNames() {
    QStringList names;
    for (const Entry& e : entries)
        names << QLatin1String(e.display);
    return names;
}

QStringList searchNames() {
    QStringList names{recordNo};
    for (size_t i = firstSearchable; i < entries.size(); ++i) {
        if (QLatin1String(entries[i].field) != QLatin1String("BloodType"))
            names << QLatin1String(entries[i].display);
    }
    return names;
}

QString fieldOf(const QString& displayName) {
    for (const Entry& e : entries) {
        // The match is exact and case-sensitive; for example, "City/State" gives "City".
        if (displayName == QLatin1String(e.display))
            return QLatin1String(e.field);
    }
    return QString();
}

} // namespace ContactSearchFields
