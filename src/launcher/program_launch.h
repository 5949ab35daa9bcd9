#pragma once

#include <QString>

class Shell;
class SoundPlayer;

// Starting an event's program, the one way every launcher event launches: the launcher
// sound first (when it is on), then the program. The event's program text is one path,
// never handed to a command interpreter:
// - an executable file is started directly, without arguments, in its own folder, detached
//   so that it outlives us;
// - anything else that exists (a document, a folder) is opened with the desktop's default
//   handler, and an address with a scheme ("https://...") with the desktop's handler for it.
// Nothing here shows a message: the caller logs what failed.
namespace ProgramLaunch {

struct Outcome {
    QString soundError;  // the sound could not be played (the program was still started)
    QString launchError; // the program does not exist or could not be started
};

struct Sound {
    bool enabled;
    QString file;
};

Outcome launch(const QString& eventName, const QString& program, const Sound& sound, Shell& shell,
               SoundPlayer& sounds);

// Starts or opens `program` as above; an empty text when that worked, else why not.
QString start(const QString& eventName, const QString& program, Shell& shell);

} // namespace ProgramLaunch
