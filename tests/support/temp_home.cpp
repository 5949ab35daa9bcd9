/*
 * Points the program's home, configuration and state variables at three subfolders of one
 * temporary folder for the object's life, and restores the earlier values when it is destroyed.
 */
#include "temp_home.h"

#include <QDir>
#include <QStandardPaths>

namespace {
const char* const variables[3] = {"QUILLORY_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"};

QString prepare(const QTemporaryDir& dir)
{
    QDir(dir.path()).mkpath(QStringLiteral("exe"));
    QDir(dir.path()).mkpath(QStringLiteral("config"));
    QDir(dir.path()).mkpath(QStringLiteral("state"));
    qputenv("QUILLORY_HOME", QFile::encodeName(dir.path() + QStringLiteral("/exe")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path() + QStringLiteral("/state")));
    return dir.path() + QStringLiteral("/exe");
}
} // namespace

// Members are built in declaration order: the temporary folder first, then the saved variables,
// which are read before prepare() overwrites them.
TempHome::TempHome()
    : m_savedVars{qgetenv(variables[0]), qgetenv(variables[1]), qgetenv(variables[2])}
    , m_folders(prepare(m_dir))
{
    // In test mode QStandardPaths would use its own test folders instead of the XDG variables set
    // above.
    QStandardPaths::setTestModeEnabled(false);
}

TempHome::~TempHome()
{
    for (int i = 0; i < 3; ++i) {
        if (m_savedVars[i].isEmpty())
            qunsetenv(variables[i]);
        else
            qputenv(variables[i], m_savedVars[i]);
    }
}
