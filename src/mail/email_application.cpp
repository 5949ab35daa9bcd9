/*
 * Starts the configured e-mail program and, when none is set, asks for its path and saves it.
 * startCommandLine decides whether the stored text is a bare file path or a command line to split.
 */
#include "email_application.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/dialogs.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/shell.h"

#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {
// A stored path that names a file is the program itself (spaces and all); anything else is a
// command line with arguments.
bool startCommandLine(Shell& shell, const QString& commandLine) {
    if (QFileInfo(commandLine).isFile())
        return shell.startProgram(commandLine, {}, {});
    // The text is split by shell-like quoting rules; e.g. "mail --compose x" starts "mail" with
    // the arguments "--compose" and "x".
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty())
        return false;
    const QString program = words.takeFirst();
    return shell.startProgram(program, words, {});
}
} // namespace

bool runEmailApplication(AppContext& context, QWidget* parent) {
    Configuration& config = context.config;
    if (!config.emailApplication.isEmpty())
        return startCommandLine(context.shell, config.emailApplication);
    if (!context.dialogs.askYesNo(parent, u"Confirm"_s,
                                  u"E-mail program is not specified. Would you like to locate it now?"_s))
        return false;
    const QString path = context.dialogs.openFileName(parent, u"Specify e-mail application..."_s, {},
                                                      u"Programs (*);;All Files (*)"_s);
    if (path.isEmpty())
        return false;
    // The path is written both to the store and to the in-memory configuration, so the next call
    // starts the program without asking.
    context.store.write(Settings::EmailApplication, path);
    config.emailApplication = path;
    return startCommandLine(context.shell, path);
}
