#pragma once

#include <QString>
#include <QStringList>

// The contact fields the search and filter lists offer, by the names the user sees.
namespace ContactSearchFields {

const QString recordNo = QStringLiteral("Record No");

// The fifteen names of the search list and the nineteen of the filter lists, in list order.
QStringList searchNames();
QStringList filterNames();

// The Contacts field a display name stands for; empty for a name that is none of them
// (and for "Record No", which is a position, not a field).
QString fieldOf(const QString& displayName);

} // namespace ContactSearchFields
