#pragma once

#include <QString>
#include <QStringList>

// Generated address books for the benchmarks: names in many scripts, kept for the whole run.
namespace ContactData {

extern const QStringList surnames;

// The data folder of a generated home with `contacts` contacts (and empty parameter tables).
QString dataFolder(int contacts);

} // namespace ContactData
