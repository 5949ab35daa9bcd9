#pragma once

#include "core/app_folders.h"

#include <QTemporaryDir>

// A fresh home for one test: ExeDir (QUILLORY_HOME), the data folder and the user's
// configuration and state folders all inside one temporary folder, removed afterwards.
class TempHome {
public:
    TempHome();
    ~TempHome();

    QString root() const { return m_dir.path(); }
    const AppFolders& folders() const { return m_folders; }
    QString settingsPath() const { return AppFolders::settingsDatabasePath(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_savedVars[3];
    AppFolders m_folders;
};
