#pragma once

#include <QString>

// The program's folders. ExeDir is the executable's folder (or $QUILLORY_HOME) with a
// trailing separator; the data folder, the layout file, the error log, the sounds and the
// Help menu's text files live there.
class AppFolders {
public:
    explicit AppFolders(const QString& exeDir);

    // $QUILLORY_HOME when set, else the folder of the running executable.
    static AppFolders fromEnvironment();

    QString exeDir() const { return m_exeDir; }
    QString dataDir() const { return m_exeDir + QStringLiteral("Datas"); }
    QString layoutIniPath() const { return m_exeDir + QStringLiteral("Quillory.ini"); }
    QString errorLogPath() const { return m_exeDir + QStringLiteral("ErrorLog.txt"); }
    QString soundsDir() const { return m_exeDir + QStringLiteral("Sounds/"); }
    QString soundPath(const QString& fileName) const { return soundsDir() + fileName; }

    // The settings database: $XDG_CONFIG_HOME/Zelmo/Quillory/settings.sqlite.
    static QString settingsDatabasePath();
    // Per-user state that must survive a reboot ($XDG_STATE_HOME/Quillory).
    static QString stateDir();

private:
    QString m_exeDir;
};
