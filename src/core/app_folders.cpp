/*
 * Works out the program's folders from the executable's location, the environment and the XDG
 * standard paths. Both folders held by an AppFolders are made absolute, cleaned and given a
 * trailing '/', so the header's accessors can append file names directly. fromEnvironment()
 * settles the shipped folder first, then chooses the user's folder by the override, the portable
 * marker or the per-user data location, in that order.
 */
#include "app_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
QString withTrailingSeparator(QString dir) {
    // absolutePath() resolves a relative folder against the current working directory, and
    // cleanPath() drops "." and ".." segments and doubled separators but also the trailing '/',
    // which is added back below: "data/../home" from /tmp becomes "/tmp/home/".
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString executableDir() {
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

// <prefix>/share/quillory seen from <prefix>/bin; the relative paths come from the build's
// install layout, so an installed tree can be moved as a whole.
QString installedDir(const char* relativeToBin) {
    // The executable folder already ends in '/', so the relative path is appended directly and
    // cleanPath() collapses its ".." segments; the result has no trailing '/', which the
    // constructor adds when it is used as a folder.
    return QDir::cleanPath(executableDir() + QString::fromUtf8(relativeToBin));
}
} // namespace

AppFolders::AppFolders(const QString& userDir, const QString& sharedDir)
    : m_userDir(withTrailingSeparator(userDir))
    , m_sharedDir(withTrailingSeparator(sharedDir.isEmpty() ? userDir : sharedDir)) {}

QString AppFolders::homeOverride() {
    return qEnvironmentVariable("QUILLORY_HOME");
}

QString AppFolders::portableMarker() {
    return u"Quillory.portable"_s;
}

AppFolders AppFolders::fromEnvironment() {
    const QString exeDir = executableDir();
    const QString installedShare = installedDir(QUILLORY_SHARE_FROM_BIN);
    // When the installed share folder does not exist, the executable's own folder serves as the
    // shipped folder.
    const QString shared = QFileInfo(installedShare).isDir() ? installedShare : exeDir;
    const QString home = homeOverride();
    // An empty QUILLORY_HOME counts as unset.
    if (!home.isEmpty())
        return AppFolders(home, shared);
    // exeDir ends in '/', so this tests for the marker file right beside the executable.
    if (QFileInfo::exists(exeDir + portableMarker()))
        return AppFolders(exeDir, shared);
    return AppFolders(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Quillory"_s,
                      shared);
}

QStringList AppFolders::textFileDirs() const {
    // Both strings went through withTrailingSeparator(), so plain comparison finds a shared folder
    // and lists it only once.
    if (m_sharedDir == m_userDir)
        return {m_userDir};
    return {m_userDir, m_sharedDir};
}

QStringList AppFolders::soundModuleDirs() {
    // The build-tree folder is a compile-time string used as it stands, without cleaning or a
    // trailing separator.
    return {executableDir(), installedDir(QUILLORY_MODULES_FROM_BIN),
            QStringLiteral(QUILLORY_SOUND_MODULE_BUILD_DIR)};
}

QString AppFolders::settingsDatabasePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/Zelmo/Quillory/settings.sqlite"_s;
}

QString AppFolders::stateDir() {
    // An empty XDG_STATE_HOME falls back to ~/.local/state; the returned folder has no trailing
    // separator.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + u"/.local/state"_s;
    return state + u"/Quillory"_s;
}

QString AppFolders::autostartEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/autostart/quillory.desktop"_s;
}
