#include "app_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
QString withTrailingSeparator(QString dir)
{
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
} // namespace

AppFolders::AppFolders(const QString& exeDir)
    : m_exeDir(withTrailingSeparator(exeDir))
{
}

AppFolders AppFolders::fromEnvironment()
{
    const QString home = qEnvironmentVariable("QUILLORY_HOME");
    if (!home.isEmpty())
        return AppFolders(home);
    return AppFolders(QCoreApplication::applicationDirPath());
}

QString AppFolders::settingsDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
         + QStringLiteral("/Zelmo/Quillory/settings.sqlite");
}

QString AppFolders::stateDir()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Quillory");
}
