#pragma once

#include <QString>
#include <QStringList>

// Every folder and file path of the program comes from here.
//
// The user's folder (the spirit of the old "ExeDir") holds what the program writes: the data
// folder, the layout file, the error log and the version check's download. It is
//   - $QUILLORY_HOME when set;
//   - else the executable's folder when it is marked as a portable copy (a file
//     "Quillory.portable" beside the executable; the build tree is marked so);
//   - else $XDG_DATA_HOME/Quillory (~/.local/share/Quillory), for an installed copy.
// The shipped folder holds what was installed with the program (the sounds, the Help menu's
// text files): <prefix>/share/quillory beside an installed executable, else the executable's
// folder (the build tree). The settings, the autostart entry and the per-user state live in
// the XDG folders whatever the copy.
class AppFolders {
public:
    // The user's folder and the shipped folder; an empty shipped folder means the same as
    // the user's folder (one folder holding everything, as a test's home does).
    explicit AppFolders(const QString& userDir, const QString& sharedDir = {});

    // The folders of the running executable, by the rules above.
    static AppFolders fromEnvironment();
    // $QUILLORY_HOME, or empty when it is not set.
    static QString homeOverride();
    // The name of the file that marks the executable's folder as a portable copy.
    static QString portableMarker();

    QString userDir() const { return m_userDir; }
    QString sharedDir() const { return m_sharedDir; }

    QString dataDir() const { return m_userDir + QStringLiteral("Datas"); }
    QString layoutIniPath() const { return m_userDir + QStringLiteral("Quillory.ini"); }
    QString errorLogPath() const { return m_userDir + QStringLiteral("ErrorLog.txt"); }
    QString versionFilePath() const { return m_userDir + QStringLiteral("version"); }
    QString soundsDir() const { return m_sharedDir + QStringLiteral("Sounds/"); }
    QString soundPath(const QString& fileName) const { return soundsDir() + fileName; }
    // The folders whose "*.txt" files the Help menu lists: the user's, then the shipped one.
    QStringList textFileDirs() const;

    // Where the sound module may be: beside the executable, the installed module folder, the
    // build tree.
    static QStringList soundModuleDirs();
    // The settings database: $XDG_CONFIG_HOME/Zelmo/Quillory/settings.sqlite.
    static QString settingsDatabasePath();
    // Per-user state that must survive a reboot ($XDG_STATE_HOME/Quillory).
    static QString stateDir();
    // The autostart entry: $XDG_CONFIG_HOME/autostart/quillory.desktop.
    static QString autostartEntryPath();

private:
    QString m_userDir;
    QString m_sharedDir;
};
