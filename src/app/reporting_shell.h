#pragma once

#include "core/shell.h"

#include <functional>

// The shell for the program's web and mail commands (home page, FAQ, the maker's address, the
// download page): an address no browser or mail program opens is reported through `report`
// (Shell::openFailureText) instead of doing nothing on screen. Files and programs pass through unchanged.
class ReportingShell final : public Shell {
public:
    ReportingShell(Shell& shell, std::function<void(const QString&)> report);

    bool openFile(const QString& path, const QString& workingDir) override;
    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDir) override;

private:
    Shell& m_shell;
    std::function<void(const QString&)> m_report;
};
