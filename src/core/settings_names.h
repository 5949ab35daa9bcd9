#pragma once

#include "settings_value.h"

#include <array>

// Every value of the settings store, spelled once. Code reads and writes through these
// constants: store.read(Settings::RemindBirthdays), store.write(Settings::CallTask, 0).
// Defaults written at start live in Configuration::load; defaults owned by one window stand
// next to their values here.
namespace Settings {

using namespace Qt::StringLiterals;

// ---- Preferences --------------------------------------------------------------------------
inline const BoolValue RemindBirthdays{u"Remind Birthdays"_s};
inline const BoolValue PlaySoundOnBirthday{u"Play Sound on Birthday"_s};
inline const StringValue BirthdaySoundFile{u"Birthday Sound File"_s};
inline const StringValue Pop3Host{u"POP3 Host"_s};
inline const StringValue Pop3UserName{u"POP3 User Name"_s};
inline const StringValue Pop3Password{u"POP3 Password"_s};
inline const StringValue EmailSoundFile{u"Email Sound File"_s};
inline const BoolValue CheckOffline{u"Check Offline"_s};
inline const StringValue EmailApplication{u"Email Application"_s};
inline const StringValue ModemComPort{u"Modem COM Port"_s};
inline const BoolValue PlaySoundOnNewMail{u"Play Sound on New Mail"_s};
inline const IntValue Pop3CheckMinutes{u"POP3 Check Min."_s};
inline const BoolValue ConfirmTerminate{u"Confirm Terminate"_s};
inline const BoolValue UseDefaultEmailProgram{u"Use Default E-mail Program"_s};
inline const BoolValue ShowHints{u"Show Hints"_s};
inline const StringValue ReminderSound{u"Reminder Sound"_s};
inline const StringValue AppointmentSound{u"Appointment Sound"_s};
inline const StringValue CallSound{u"Call Sound"_s};
inline const StringValue BusinessSound{u"Business Sound"_s};
inline const BoolValue ConfirmScheduleEventDeletion{u"Confirm Schedule Event Deletion"_s};
inline const BoolValue PlaySoundOnLauncherEvents{u"Play Sound on Launcher Events"_s};
inline const StringValue LauncherSound{u"Launcher Sound"_s};
inline const BoolValue ConfirmLauncherEventDeletion{u"Confirm Launcher Event Deletion"_s};
inline const BoolValue ShowTipsAtStartup{u"Show Tips at Startup"_s};
inline const BoolValue StartMinimized{u"Start Minimized"_s};
// Salted hashes (see PasswordStore); only ever compared, never shown.
inline const StringValue StartupPassword{u"Startup Password"_s};
inline const StringValue DiaryPassword{u"Diary Password"_s};

// ---- The CardDAV/CalDAV sync account (SyncAccount); its password is in the keyring -------
inline const StringValue SyncServer{u"Sync Server"_s};
inline const StringValue SyncUserName{u"Sync User Name"_s};
inline const StringValue SyncAddressBook{u"Sync Address Book"_s};
inline const StringValue SyncCalendar{u"Sync Calendar"_s};
inline const IntValue SyncMinutes{u"Sync Minutes"_s};
// Only where there is no keyring (KeyringPassword).
inline const StringValue SyncPassword{u"Sync Password"_s};

// ---- The maker's addresses (shown in the error message, the web pages of the Help menu) ----
inline const StringValue SupportAddress{u"Support Address"_s};
inline const QString DefaultSupportAddress = u"support@quillory.example"_s;
inline const StringValue WebHost{u"Web Host"_s};
inline const QString DefaultWebHost = u"www.quillory.example"_s;

// ---- Password switches, under the main toolbar's key ("1" on, anything else off) ----------
inline const StringValue FloatLeftX{u"FloatLeftX"_s, SettingsKey::MainToolbar}; // start-up password
inline const StringValue FloatRight{u"FloatRight"_s, SettingsKey::MainToolbar}; // diary password

// ---- Toolbar dock positions, under the toolbars key -----------------------------------------
inline const StringValue ToolbarDockState{u"Dock State"_s, SettingsKey::Toolbars};

// ---- Window state and bookkeeping -------------------------------------------------------
inline const BoolValue FirstRun{u"First Run"_s};
inline const IntValue TipNo{u"Tip No"_s};
inline const BoolValue MainformMaximized{u"Mainform Maximized"_s};
inline const IntValue ActiveContactManagerRecordNo{u"Active Contact Manager Record No"_s};
inline const DateValue LastBirthdayCheck{u"Last Birthday Check"_s};

inline const std::array<IntValue, 4> ScheduleColumnWidths{{{u"ScheduleColumn1Width"_s},
                                                           {u"ScheduleColumn2Width"_s},
                                                           {u"ScheduleColumn3Width"_s},
                                                           {u"ScheduleColumn4Width"_s}}};
inline constexpr std::array<int, 4> ScheduleColumnDefaultWidths{150, 71, 77, 40};
inline const std::array<IntValue, 4> LauncherColumnWidths{{{u"LauncherColumn1Width"_s},
                                                           {u"LauncherColumn2Width"_s},
                                                           {u"LauncherColumn3Width"_s},
                                                           {u"LauncherColumn4Width"_s}}};
inline constexpr std::array<int, 4> LauncherColumnDefaultWidths{116, 70, 40, 137};

// ---- Numbered families ------------------------------------------------------------------
inline const IntValue ScheduleEventCount{u"Schedule Event Count"_s};
inline const FamilyField<QString> ScheduleName{u"ScheduleName"_s};
inline const FamilyField<QString> ScheduleKind{u"ScheduleKind"_s};
inline const FamilyField<QDate> ScheduleDate{u"ScheduleDate"_s};
inline const FamilyField<QString> ScheduleTime{u"ScheduleTime"_s};
inline const FamilyField<QString> ScheduleSound{u"ScheduleSound"_s};
inline const Family ScheduleEvents{ScheduleEventCount,
                                   1,
                                   {ScheduleName.prefix, ScheduleKind.prefix, ScheduleDate.prefix,
                                    ScheduleTime.prefix, ScheduleSound.prefix}};

inline const IntValue LauncherEventCount{u"Launcher Event Count"_s};
inline const FamilyField<QString> LauncherName{u"LauncherName"_s};
inline const FamilyField<QDate> LauncherDate{u"LauncherDate"_s};
inline const FamilyField<QString> LauncherTime{u"LauncherTime"_s};
inline const FamilyField<QString> LauncherPeriod{u"LauncherPeriod"_s};
inline const FamilyField<QString> LauncherProgram{u"LauncherProgram"_s};
inline const Family LauncherEvents{LauncherEventCount,
                                   1,
                                   {LauncherName.prefix, LauncherDate.prefix, LauncherTime.prefix,
                                    LauncherPeriod.prefix, LauncherProgram.prefix}};

inline const IntValue ShortcutCount{u"Shortcut Count"_s};
inline const FamilyField<QString> ShortcutName{u"Shortcut Name"_s};
inline const FamilyField<QString> ShortcutFile{u"Shortcut File"_s};
inline const Family Shortcuts{ShortcutCount, 1, {ShortcutName.prefix, ShortcutFile.prefix}};

// Contact filters are numbered from 0.
inline const IntValue FilterCount{u"Filter Count"_s};
inline const FamilyField<QString> FilterCaption{u"FilterCaption"_s};
inline const FamilyField<QString> FilterData{u"FilterData"_s};
inline const Family ContactFilters{FilterCount, 0, {FilterCaption.prefix, FilterData.prefix}};

// Every numbered family: the store keeps their records so that deleting one costs the same
// however many follow it.
inline const std::array<const Family*, 4> Families{&ScheduleEvents, &LauncherEvents, &Shortcuts,
                                                   &ContactFilters};

// ---- Hand-off values between windows -----------------------------------------------------
// A wizard's result: the flag is set with the five fields; the receiver's poll clears it.
inline const EventHandOff NewScheduleEvent{
    {u"New Schedule Event"_s},
    {u"New Schedule Name"_s, u"New Schedule Kind"_s, u"New Schedule Date"_s, u"New Schedule Time"_s,
     u"New Schedule Sound"_s}};
inline const EventHandOff ModifyScheduleEvent{
    {u"Modify Schedule Event"_s},
    {u"Modify Schedule Name"_s, u"Modify Schedule Kind"_s, u"Modify Schedule Date"_s, u"Modify Schedule Time"_s,
     u"Modify Schedule Sound"_s}};
inline const StringValue ScheduleSelection{u"Schedule Selection"_s}; // "Add" or "Modify"
inline const IntValue ScheduleSelectedEvent{u"Schedule Selected Event"_s};

inline const EventHandOff NewLauncherEvent{
    {u"New Launcher Event"_s},
    {u"New Launcher Name"_s, u"New Launcher Date"_s, u"New Launcher Time"_s, u"New Launcher Period"_s,
     u"New Launcher Program"_s}};
inline const EventHandOff ModifyLauncherEvent{
    {u"Modify Launcher Event"_s},
    {u"Modify Launcher Name"_s, u"Modify Launcher Date"_s, u"Modify Launcher Time"_s, u"Modify Launcher Period"_s,
     u"Modify Launcher Program"_s}};
inline const StringValue LauncherSelection{u"Launcher Selection"_s}; // "Add" or "Modify"
inline const IntValue LauncherSelectedEvent{u"Launcher Selected Event"_s};

// The two event lists with their hand-offs, as the shared event-list store reads them.
inline const EventFamily ScheduleEventFamily{ScheduleEvents,
                                             {EventFamily::FieldType::Text, EventFamily::FieldType::Text,
                                              EventFamily::FieldType::Date, EventFamily::FieldType::Text,
                                              EventFamily::FieldType::Text},
                                             NewScheduleEvent,
                                             ModifyScheduleEvent};
inline const EventFamily LauncherEventFamily{LauncherEvents,
                                             {EventFamily::FieldType::Text, EventFamily::FieldType::Date,
                                              EventFamily::FieldType::Text, EventFamily::FieldType::Text,
                                              EventFamily::FieldType::Text},
                                             NewLauncherEvent,
                                             ModifyLauncherEvent};

inline const IntValue CallTask{u"Call Task"_s};                         // contact record number, 0 none
inline const StringValue FromContactManager{u"From Contact Manager"_s}; // number or person to dial
inline const StringValue EmailTask{u"E-mail Task"_s};                   // an address, or "Send Mail"
inline const IntValue DetailsTask{u"Details Task"_s};                   // contact record number, 0 none
inline const BoolValue EmailPick{u"Email Pick"_s};
inline const StringValue PickedEmailAddress{u"Picked Email Address"_s};
inline const BoolValue DiaryTermination{u"Diary Termination"_s};

// Close requests of the data windows (the backup wizard asks, the window answers).
enum Deactivation : int { DeactivationIdle = 0, DeactivationRequested = 1, DeactivationDone = 2 };
inline const IntValue QuickDialDeactivation{u"Quick Dial Deactivation"_s};
inline const IntValue ContactManagerDeactivation{u"Contact Manager Deactivation"_s};
inline const IntValue QuickNoteDeactivation{u"Quick Note Deactivation"_s};
inline const IntValue DiaryDeactivation{u"Diary Deactivation"_s};

} // namespace Settings
