#pragma once

#include "core/shell.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// The shell as far as the program can see it: what it was asked to open.
class RecordingShell final : public Shell {
public:
    bool openFile(const QString& path, const QString& workingDir) override {
        files.append(path);
        workingDirs.append(workingDir);
        return true;
    }
    bool openUrl(const QUrl& url) override {
        urls.append(url);
        return !urlsFail;
    }
    bool startProgram(const QString& program, const QStringList&, const QString&) override {
        files.append(program);
        return true;
    }
    QStringList files;
    QStringList workingDirs;
    QList<QUrl> urls;
    // No browser or mail program answers.
    bool urlsFail = false;
};
