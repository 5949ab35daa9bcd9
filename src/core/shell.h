#pragma once

#include <QString>
#include <QStringList>

class QUrl;

// The desktop shell: documents, web and mailto: addresses, programs.
class Shell {
public:
    virtual ~Shell() = default;
    // Opens a file with the desktop's default handler, started in workingDir (the
    // program's own working folder is never changed). A program file is started.
    virtual bool openFile(const QString& path, const QString& workingDir) = 0;
    virtual bool openUrl(const QUrl& url) = 0;
    virtual bool startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingDir) = 0;

    // What the program says when url cannot be opened (no web browser or mail program).
    static QString openFailureText(const QUrl& url);
};

class DesktopShell final : public Shell {
public:
    bool openFile(const QString& path, const QString& workingDir) override;
    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDir) override;
};
