#pragma once

#include "settings_load_report.h"

#include <QString>
#include <memory>

class SettingsDatabase;

namespace SettingsRecovery {

// Reads what can be read of a damaged settings file, row by row, into a fresh file that takes
// its place; the damaged file (with its log) is kept beside it as "<path>.corrupt-<time>".
// Closes `damaged`. The report names the copy and the values that could not be read.
SettingsLoadReport rebuild(std::unique_ptr<SettingsDatabase>& damaged, const QString& path);

} // namespace SettingsRecovery
