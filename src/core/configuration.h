#pragma once

#include <QString>

class AppFolders;
class SettingsStore;

// The settings the main window keeps in memory. They are read once at start, so a change
// saved by the Preferences dialog takes effect at the next start; the mail settings are the
// exception, updated at once by the windows that change them.
class Configuration {
public:
    // Writes every missing default (in one transaction), reads the copies below, and clears
    // the hand-off values that must not survive a restart: "Email Pick", "E-mail Task",
    // "From Contact Manager", "Details Task" and "Call Task". Other hand-off flags left set
    // by an interrupted run are kept. Failures raise AppError and leave the store unchanged.
    void load(SettingsStore& store, const AppFolders& folders);

    bool remindBirthdays = true;
    bool playSoundOnBirthday = true;
    QString birthdaySoundFile;
    QString pop3Host;
    QString pop3UserName;
    // Not read here: the mail code keeps the password and puts it here at start.
    QString pop3Password;
    QString emailSoundFile;
    bool checkOffline = false;
    QString emailApplication;
    QString modemComPort;
    bool playSoundOnNewMail = true;
    int pop3CheckMinutes = 0;
    bool confirmTerminate = true;
    bool useDefaultEmailProgram = false;
    bool showHints = true;
    int activeContactManagerRecordNo = 1;
    QString reminderSound;
    QString appointmentSound;
    QString callSound;
    QString businessSound;
    bool confirmScheduleEventDeletion = true;
    bool playSoundOnLauncherEvents = true;
    QString launcherSound;
    bool confirmLauncherEventDeletion = true;
    int shortcutCount = 0;
};
