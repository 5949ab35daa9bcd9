/*
 * Fills the in-memory Configuration from the settings store at start. Inside one store
 * transaction, every setting gets its default when missing, the ones the main window keeps are
 * read back into a local copy, and the hand-off values meant for windows of a previous run are
 * reset. The copy replaces *this only after the transaction returns, so an exception partway
 * leaves the object as it was.
 */
#include "configuration.h"

#include "app_folders.h"
#include "settings_names.h"
#include "settings_store.h"

using namespace Qt::StringLiterals;

namespace {

// D is a separate type so callers can pass a bool, int or QString literal; T(fallback) converts it
// to the setting's own type before writing.
template <typename T, typename D>
void writeMissing(SettingsStore& store, const SettingValue<T>& value, const D& fallback) {
    if (!store.exists(value))
        store.write(value, T(fallback));
}

// Writes the default when the value is missing and returns what is stored.
template <typename T, typename D>
T ensure(SettingsStore& store, const SettingValue<T>& value, const D& fallback) {
    // Reading after the write returns what the store holds: the user's earlier value when one
    // exists, the fallback only when nothing was stored.
    writeMissing(store, value, fallback);
    return store.read(value);
}

} // namespace

void Configuration::load(SettingsStore& store, const AppFolders& folders) {
    using namespace Settings;
    // Sound defaults are full paths into the shipped Sounds folder, such as <shared
    // folder>Sounds/Birthday.wav.
    const auto sound = [&](const QString& file) {
        return folders.soundPath(file);
    };
    // loaded starts from the member defaults and pop3Password is never set here, so the final
    // assignment leaves pop3Password empty; the mail code has to put the password in after load()
    // returns.
    Configuration loaded;
    // The lambda holds every write of this start, so a failure in any of them reaches the caller
    // before any field of *this changes.
    store.transaction(
        [&] {
            loaded.remindBirthdays = ensure(store, RemindBirthdays, true);
            loaded.playSoundOnBirthday = ensure(store, PlaySoundOnBirthday, true);
            loaded.birthdaySoundFile = ensure(store, BirthdaySoundFile, sound(u"Birthday.wav"_s));
            loaded.pop3Host = ensure(store, Pop3Host, QString());
            loaded.pop3UserName = ensure(store, Pop3UserName, QString());
            loaded.emailSoundFile = ensure(store, EmailSoundFile, sound(u"Email.wav"_s));
            loaded.checkOffline = ensure(store, CheckOffline, false);
            loaded.emailApplication = ensure(store, EmailApplication, QString());
            loaded.modemComPort = ensure(store, ModemComPort, u"COM1"_s);
            loaded.playSoundOnNewMail = ensure(store, PlaySoundOnNewMail, true);
            loaded.pop3CheckMinutes = ensure(store, Pop3CheckMinutes, 0);
            loaded.confirmTerminate = ensure(store, ConfirmTerminate, true);
            loaded.useDefaultEmailProgram = ensure(store, UseDefaultEmailProgram, false);
            loaded.showHints = ensure(store, ShowHints, true);
            loaded.activeContactManagerRecordNo = ensure(store, ActiveContactManagerRecordNo, 1);
            loaded.reminderSound = ensure(store, ReminderSound, sound(u"Reminder.wav"_s));
            loaded.appointmentSound = ensure(store, AppointmentSound, sound(u"Appointment.wav"_s));
            loaded.callSound = ensure(store, CallSound, sound(u"Call.wav"_s));
            loaded.businessSound = ensure(store, BusinessSound, sound(u"Business.wav"_s));
            loaded.confirmScheduleEventDeletion = ensure(store, ConfirmScheduleEventDeletion, true);
            loaded.playSoundOnLauncherEvents = ensure(store, PlaySoundOnLauncherEvents, true);
            loaded.launcherSound = ensure(store, LauncherSound, sound(u"Launcher.wav"_s));
            loaded.confirmLauncherEventDeletion = ensure(store, ConfirmLauncherEventDeletion, true);
            loaded.shortcutCount = ensure(store, ShortcutCount, 0);
            // The mail code owns how the mailbox password is kept; only the value's presence is ours.
            writeMissing(store, Pop3Password, QString());
            // The sync account is read by SyncAccount when the sync starts.
            writeMissing(store, SyncServer, QString());
            // These values get only their defaults; other code reads them from the store, so
            // nothing is copied into the Configuration.
            writeMissing(store, SyncUserName, QString());
            writeMissing(store, SyncAddressBook, QString());
            writeMissing(store, SyncCalendar, QString());
            writeMissing(store, SyncMinutes, 0);
            writeMissing(store, ShowTipsAtStartup, true);
            writeMissing(store, TipNo, 0);
            writeMissing(store, StartMinimized, true);
            writeMissing(store, ScheduleEventCount, 0);
            // Only a missing waiting flag is written; a flag left true by an interrupted run stays
            // true, so its hand-off is still picked up.
            writeMissing(store, NewScheduleEvent.waiting, false);
            writeMissing(store, ModifyScheduleEvent.waiting, false);
            writeMissing(store, LauncherEventCount, 0);
            writeMissing(store, NewLauncherEvent.waiting, false);
            writeMissing(store, ModifyLauncherEvent.waiting, false);
            writeMissing(store, FirstRun, true);

            // Requests addressed to windows of an earlier run are stale now.
            store.write(EmailPick, false);
            // Unlike the defaults above, these writes run on every start, whatever the stored
            // value.
            store.write(EmailTask, QString());
            store.write(FromContactManager, QString());
            store.write(DetailsTask, 0);
            store.write(CallTask, 0);
        },
        // Everything written here is written again at the next start if a power cut loses it.
        SettingsStore::Sync::Deferred);
    *this = loaded;
}
