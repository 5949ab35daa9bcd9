/*
 * Binds each Preferences control, by object name, to one typed settings value and its default.
 * PreferenceSetting reads and writes through whichever of the bool, int or string values its
 * variant holds. preferenceSettings lists every entry in the dialog's save order, with sound
 * defaults resolved in the program's sound folder.
 */
#include "preference_settings.h"

#include "core/app_folders.h"
#include "core/settings_names.h"
#include "core/settings_store.h"

using namespace Qt::StringLiterals;

// Every alternative of the variant has a `name`, so one generic lambda serves all three kinds.
QString PreferenceSetting::name() const {
    return std::visit([](const auto& setting) { return setting.name; }, value);
}

// A value missing from the store yields this entry's default, for example true for "Confirm
// Terminate". It does not yield the type's zero value.
QVariant PreferenceSetting::read(const SettingsStore& store) const {
    return std::visit(
        [&](const auto& setting) {
            return store.exists(setting) ? QVariant::fromValue(store.read(setting)) : defaultValue;
        },
        value);
}

// Type is whatever store.read returns for this value, without const or reference. The variant is
// converted to it, so a check box's bool stays bool and a combo box's text stays QString.
void PreferenceSetting::write(SettingsStore& store, const QVariant& data) const {
    std::visit(
        [&](const auto& setting) {
            using Type = std::remove_cvref_t<decltype(store.read(setting))>;
            store.write(setting, data.value<Type>());
        },
        value);
}

// The order of the list is the order in which the dialog saves the values.
QList<PreferenceSetting> preferenceSettings(const AppFolders& folders) {
    using namespace Settings;
    // Each default sound is a path in the folders' sound location, built from the file name, so
    // "Birthday.wav" becomes a full path.
    const auto sound = [&folders](const QString& file) { return QVariant(folders.soundPath(file)); };
    return {
        {u"ModemCOMPortsComboBox"_s, ModemComPort, u"COM1"_s},
        {u"ConfirmTermCheckBox"_s, ConfirmTerminate, true},
        {u"ShowHintsCheckBox"_s, ShowHints, true},
        {u"DefaultMailPrgCheckBox"_s, UseDefaultEmailProgram, false},
        {u"StartMinimizedCheckBox"_s, StartMinimized, true},
        {u"RemindBirthdaysCheckBox"_s, RemindBirthdays, true},
        {u"PlayBirthdaySoundCheckbox"_s, PlaySoundOnBirthday, true},
        {u"BirthdaySoundLookup"_s, BirthdaySoundFile, sound(u"Birthday.wav"_s)},
        {u"CheckMinSpinEdit"_s, Pop3CheckMinutes, 0},
        {u"EmailAppLookup"_s, EmailApplication, QString()},
        {u"PlayEmailSoundCheckBox"_s, PlaySoundOnNewMail, true},
        {u"EmailSoundLookup"_s, EmailSoundFile, sound(u"Email.wav"_s)},
        {u"CheckOfflineCheckBox"_s, CheckOffline, false},
        {u"ReminderSoundLookup"_s, ReminderSound, sound(u"Reminder.wav"_s)},
        {u"AppointmentSoundLookup"_s, AppointmentSound, sound(u"Appointment.wav"_s)},
        {u"CallSoundLookup"_s, CallSound, sound(u"Call.wav"_s)},
        {u"BusinessSoundLookup"_s, BusinessSound, sound(u"Business.wav"_s)},
        {u"ConfirmScheduleCB"_s, ConfirmScheduleEventDeletion, true},
        {u"LauncherSoundCB"_s, PlaySoundOnLauncherEvents, true},
        {u"LauncherSoundLookup"_s, LauncherSound, sound(u"Launcher.wav"_s)},
        {u"ConfirmLauncherCB"_s, ConfirmLauncherEventDeletion, true},
    };
}
