/*
 * Checks Configuration::load against a settings store, with StoreTest giving each test a fresh
 * home and store. On an empty store, load writes every default under the main key and copies the
 * values into the Configuration fields. Values already stored win and are left as they are. Five
 * start-time values are reset on each load while their neighbours survive. A value of the wrong
 * type stops the load with the store's message, before anything is written or copied.
 */
#include "core/configuration.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "settings_test_util.h"

#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A stored value read with the type of `expected`.
QVariant readLike(const SettingsStore& store, const QString& name, const QVariant& expected) {
    // The read is picked by the expected value's type: true goes through BoolValue, 0 through
    // IntValue, and any other type falls back to a string read. So expected values must be bool,
    // int or QString.
    switch (expected.typeId()) {
    case QMetaType::Bool:
        return store.read(BoolValue{name});
    case QMetaType::Int:
        return store.read(IntValue{name});
    default:
        return store.read(StringValue{name});
    }
}

} // namespace

class TestConfiguration : public StoreTest {
    Q_OBJECT

private Q_SLOTS:
    void freshStoreGetsEveryDefault() {
        Configuration config;
        config.load(store(), folders());

        // The sound defaults are expected under the home's exe/Sounds folder, for example
        // <home>/exe/Sounds/Birthday.wav.
        const QString sounds = homeRoot() + u"/exe/Sounds/"_s;
        // Each value picks its typed read through readLike, so whether it is a bool, an int or a
        // QString matters as much as what it holds.
        const QList<std::pair<QString, QVariant>> expected{
            {u"Remind Birthdays"_s, true},
            {u"Play Sound on Birthday"_s, true},
            {u"Birthday Sound File"_s, QString(sounds + u"Birthday.wav"_s)},
            {u"POP3 Host"_s, QString()},
            {u"POP3 User Name"_s, QString()},
            {u"Email Sound File"_s, QString(sounds + u"Email.wav"_s)},
            {u"Check Offline"_s, false},
            {u"Email Application"_s, QString()},
            {u"Modem COM Port"_s, u"COM1"_s},
            {u"Play Sound on New Mail"_s, true},
            {u"POP3 Check Min."_s, 0},
            {u"Confirm Terminate"_s, true},
            {u"Use Default E-mail Program"_s, false},
            {u"Show Hints"_s, true},
            {u"Active Contact Manager Record No"_s, 1},
            {u"Reminder Sound"_s, QString(sounds + u"Reminder.wav"_s)},
            {u"Appointment Sound"_s, QString(sounds + u"Appointment.wav"_s)},
            {u"Call Sound"_s, QString(sounds + u"Call.wav"_s)},
            {u"Business Sound"_s, QString(sounds + u"Business.wav"_s)},
            {u"Confirm Schedule Event Deletion"_s, true},
            {u"Play Sound on Launcher Events"_s, true},
            {u"Launcher Sound"_s, QString(sounds + u"Launcher.wav"_s)},
            {u"Confirm Launcher Event Deletion"_s, true},
            {u"Shortcut Count"_s, 0},
            {u"POP3 Password"_s, QString()},
            {u"Sync Server"_s, QString()},
            {u"Sync User Name"_s, QString()},
            {u"Sync Address Book"_s, QString()},
            {u"Sync Calendar"_s, QString()},
            {u"Sync Minutes"_s, 0},
            {u"Show Tips at Startup"_s, true},
            {u"Tip No"_s, 0},
            {u"Start Minimized"_s, true},
            {u"Schedule Event Count"_s, 0},
            {u"New Schedule Event"_s, false},
            {u"Modify Schedule Event"_s, false},
            {u"Launcher Event Count"_s, 0},
            {u"New Launcher Event"_s, false},
            {u"Modify Launcher Event"_s, false},
            {u"First Run"_s, true},
            // cleared at every start
            {u"Email Pick"_s, false},
            {u"E-mail Task"_s, QString()},
            {u"From Contact Manager"_s, QString()},
            {u"Details Task"_s, 0},
            {u"Call Task"_s, 0},
        };
        // Existence is checked first, so a default that load failed to write is reported by name.
        // Without it, the failure would be a comparison against whatever an absent value reads as.
        for (const auto& [name, value] : expected) {
            QVERIFY2(store().exists(SettingsKey::Main, name), qPrintable(name));
            QCOMPARE(readLike(store(), name, value), value);
        }
        // These two settings have no default, so load must leave them absent.
        QVERIFY(!store().exists(Settings::StartupPassword));
        QVERIFY(!store().exists(Settings::FilterCount));

        // The fields carry the same values that were written, including the home-based sound
        // paths.
        QCOMPARE(config.birthdaySoundFile, sounds + u"Birthday.wav"_s);
        QCOMPARE(config.launcherSound, sounds + u"Launcher.wav"_s);
        QCOMPARE(config.modemComPort, u"COM1"_s);
        QCOMPARE(config.remindBirthdays, true);
        QCOMPARE(config.checkOffline, false);
        QCOMPARE(config.activeContactManagerRecordNo, 1);
    }

    void storedValuesWinAndAreKept() {
        using namespace Settings;
        store().write(RemindBirthdays, false);
        store().write(BirthdaySoundFile, u"/home/me/cake.wav"_s);
        // Written under a name that differs only in letter case, yet it comes back as
        // useDefaultEmailProgram below. So names must match regardless of case.
        store().write(BoolValue{u"use default e-MAIL program"_s}, true);
        store().write(Pop3CheckMinutes, 15);
        store().write(ModemComPort, u"COM3"_s);
        store().write(ShortcutCount, 2);
        store().write(Pop3Password, u"kept as it is"_s);
        store().write(TipNo, 7);
        store().write(FirstRun, false);
        store().write(ConfirmLauncherEventDeletion, false);

        Configuration config;
        config.load(store(), folders());
        QCOMPARE(config.remindBirthdays, false);
        QCOMPARE(config.birthdaySoundFile, u"/home/me/cake.wav"_s);
        QCOMPARE(config.useDefaultEmailProgram, true);
        QCOMPARE(config.pop3CheckMinutes, 15);
        QCOMPARE(config.modemComPort, u"COM3"_s);
        QCOMPARE(config.shortcutCount, 2);
        QCOMPARE(config.confirmLauncherEventDeletion, false);
        // Never written, so its default true shows up next to the stored values.
        QCOMPARE(config.confirmScheduleEventDeletion, true);

        // The store still holds what was written: load did not replace stored values with
        // defaults.
        QCOMPARE(store().read(RemindBirthdays), false);
        QCOMPARE(store().read(Pop3Password), u"kept as it is"_s);
        QCOMPARE(store().read(TipNo), 7);
        QCOMPARE(store().read(FirstRun), false);
    }

    void onlyTheFiveStartClearedValuesAreCleared() {
        using namespace Settings;
        // Every value here is set to something other than its cleared state, so a reset shows up
        // as a change.
        store().write(EmailPick, true);
        store().write(PickedEmailAddress, u"ann@example.org"_s);
        store().write(EmailTask, u"Send Mail"_s);
        store().write(FromContactManager, u"555 0100"_s);
        store().write(DetailsTask, 4);
        store().write(CallTask, 9);
        store().write(NewScheduleEvent.waiting, true);
        store().write(ModifyLauncherEvent.waiting, true);
        store().write(DiaryTermination, true);
        store().write(QuickDialDeactivation, DeactivationRequested);

        // Only the effect on the store matters here, so a temporary Configuration is enough.
        Configuration().load(store(), folders());
        QCOMPARE(store().read(EmailPick), false);
        QCOMPARE(store().read(EmailTask), QString());
        QCOMPARE(store().read(FromContactManager), QString());
        QCOMPARE(store().read(DetailsTask), 0);
        QCOMPARE(store().read(CallTask), 0);
        // A picked address, waiting flags, diary termination and the quick-dial request all
        // survive the load untouched.
        QCOMPARE(store().read(PickedEmailAddress), u"ann@example.org"_s);
        QCOMPARE(store().read(NewScheduleEvent.waiting), true);
        QCOMPARE(store().read(ModifyLauncherEvent.waiting), true);
        QCOMPARE(store().read(DiaryTermination), true);
        QCOMPARE(store().read(QuickDialDeactivation), int(DeactivationRequested));
    }

    // A value of the wrong type stops the start with the store's message and writes nothing.
    void wrongTypeChangesNothing_data() {
        // In both rows the text "yes" is stored under a name that load reads as a bool or an int.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("bool stored as text") << u"Show Hints"_s << u"Failed to get data for 'Show Hints'"_s;
        QTest::newRow("integer stored as text")
            << u"Shortcut Count"_s << u"Failed to get data for 'Shortcut Count'"_s;
    }
    void wrongTypeChangesNothing() {
        QFETCH(QString, name);
        QFETCH(QString, error);
        store().write(StringValue{name}, u"yes"_s);
        // Load would clear CallTask to 0 if it got that far, so finding 3 afterwards shows it
        // stopped before writing.
        store().write(Settings::CallTask, 3);
        Configuration config;
        // A sentinel in a field load would fill: it stays if the load copies nothing.
        config.modemComPort = u"untouched"_s;
        QCOMPARE(errorOf([&] { config.load(store(), folders()); }), error);
        QCOMPARE(config.modemComPort, u"untouched"_s);
        // RemindBirthdays would have been written as a default, so its absence shows no defaults
        // were written either.
        QVERIFY(!store().exists(Settings::RemindBirthdays));
        QCOMPARE(store().read(Settings::CallTask), 3);
        QCOMPARE(store().read(StringValue{name}), u"yes"_s);
    }
};

QTEST_GUILESS_MAIN(TestConfiguration)
#include "tst_configuration.moc"
