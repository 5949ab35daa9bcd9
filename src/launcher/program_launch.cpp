/*
 * Starts or opens an event's program text and reports failures as text. start chooses between
 * opening an address, starting an executable in its own folder and opening anything else through
 * the shell. launch plays the optional sound first and keeps a sound error apart from the launch
 * error.
 */
#include "program_launch.h"

#include "core/app_error.h"
#include "core/shell.h"
#include "core/sound_player.h"

#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace ProgramLaunch {
namespace {

// "https://host/page" or "mailto:someone": a scheme of two letters or more, so that a
// drive-letter path is never taken for one.
bool isAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1;
}

QString failure(const QString& eventName, const QString& program, const QString& reason) {
    return u"Launcher event '"_s + eventName + u"': '"_s + program + u"' "_s + reason;
}

} // namespace

QString start(const QString& eventName, const QString& program, Shell& shell) {
    if (program.isEmpty())
        return failure(eventName, program, u"names no program to launch."_s);
    const QFileInfo info(program);
    // A text that names no file is tried as an address; e.g. "C:/tool.exe" gives the one-letter
    // scheme "c", which isAddress turns down, so it is reported as not existing.
    if (!info.exists()) {
        if (!isAddress(program))
            return failure(eventName, program, u"does not exist."_s);
        return shell.openUrl(QUrl(program, QUrl::StrictMode))
                   ? QString()
                   : failure(eventName, program, u"could not be opened."_s);
    }
    const QString path = info.absoluteFilePath();
    // The working folder is the path itself when it is a folder, else the folder that holds the
    // file.
    const QString folder = info.isDir() ? path : info.absolutePath();
    if (info.isFile() && info.isExecutable()) {
        return shell.startProgram(path, {}, folder) ? QString()
                                                    : failure(eventName, program, u"could not be started."_s);
    }
    return shell.openFile(path, folder) ? QString() : failure(eventName, program, u"could not be opened."_s);
}

Outcome launch(const QString& eventName, const QString& program, const Sound& sound, Shell& shell,
               SoundPlayer& sounds) {
    Outcome outcome;
    if (sound.enabled) {
        try {
            sounds.play(sound.file);
        } catch (const AppError& error) {
            // A sound that cannot be played must not keep the program from starting.
            outcome.soundError = error.message();
        }
    }
    // This runs whether or not the sound failed, so one outcome can carry both errors.
    outcome.launchError = start(eventName, program, shell);
    return outcome;
}

} // namespace ProgramLaunch
