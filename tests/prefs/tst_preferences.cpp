/*
 * Tests TFrmPreferences through PreferencesApp against the preferenceSettings table, whose entries
 * pair a setting name with a control, a default and reads and writes to the store. savedInOrder
 * fixes the order of the saved values, and snapshot reads those values plus both passwords, their
 * two switch values and the autostart entry, so a test can assert exactly which stored values an
 * action changed. The tests cover loading and saving each control, Defaults then Cancel, the rules
 * that enable controls, refused minutes and passwords, the autostart entry, the modem device map,
 * sound test and browse buttons, page-dependent height and help.
 */
#include "preferences_app.h"

#include "core/autostart.h"
#include "core/password_store.h"
#include "phone/modem_ports.h"
#include "core/settings_names.h"
#include "prefs/preference_settings.h"
#include "wave_file.h"
#include "widgets/font_scale.h"

#include <QCoreApplication>
#include <QFile>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// Every value the dialog saves from one control, in the order it saves them.
const QStringList savedInOrder{
    u"Modem COM Port"_s, u"Confirm Terminate"_s, u"Show Hints"_s, u"Use Default E-Mail Program"_s,
    u"Start Minimized"_s, u"Remind Birthdays"_s, u"Play Sound on Birthday"_s, u"Birthday Sound File"_s,
    u"POP3 Check Min."_s, u"Email Application"_s, u"Play Sound on New Mail"_s, u"Email Sound File"_s,
    u"Check Offline"_s, u"Reminder Sound"_s, u"Appointment Sound"_s, u"Call Sound"_s, u"Business Sound"_s,
    u"Confirm Schedule Event Deletion"_s, u"Play Sound on Launcher Events"_s, u"Launcher Sound"_s,
    u"Confirm Launcher Event Deletion"_s};

// The dialog's entry for a setting (by its name) or for a control (by the control's name).
PreferenceSetting settingNamed(const PreferencesApp& app, const QString& name) {
    // Matches the setting's name case-insensitively ("E-mail" and "E-Mail" both find it) or the
    // control's name exactly; the first match wins.
    for (const PreferenceSetting& setting : preferenceSettings(app.home.folders())) {
        if (setting.name().compare(name, Qt::CaseInsensitive) == 0 || setting.control == name)
            return setting;
    }
    // qFatal stops the run, so no value is returned after it.
    qFatal("no setting %s", qPrintable(name));
}

// What the store holds of every value the dialog saves, to see that nothing changed.
QVariantList snapshot(const PreferencesApp& app) {
    // The first entries follow preferenceSettings order, which savesEachControlsSettingInOrder
    // pins to savedInOrder, so a position in savedInOrder indexes the same value here.
    QVariantList values;
    for (const PreferenceSetting& setting : preferenceSettings(app.home.folders()))
        values.append(setting.read(*app.settings));
    // Values saved by the dialog outside the table come last, after the table's entries.
    values << app.settings->read(Settings::StartupPassword) << app.settings->read(Settings::DiaryPassword)
           << app.settings->read(Settings::FloatLeftX) << app.settings->read(Settings::FloatRight)
           << Autostart::exists();
    return values;
}
} // namespace

class TestPreferences : public QObject {
    Q_OBJECT
private slots:
    // The table must name exactly the values of savedInOrder, in that order, ignoring case.
    void savesEachControlsSettingInOrder() {
        PreferencesApp app;
        QStringList names;
        for (const PreferenceSetting& setting : preferenceSettings(app.home.folders()))
            names.append(setting.name());
        QCOMPARE(names.size(), savedInOrder.size());
        for (int i = 0; i < names.size(); ++i)
            QVERIFY2(names.at(i).compare(savedInOrder.at(i), Qt::CaseInsensitive) == 0, qPrintable(names.at(i)));
    }

    // Each row gives the control, its setting, a value written to the store before opening and a
    // different value typed into the control.
    void loadsAndSavesEverySetting_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("typed");
        // The control name doubles as the row's tag.
        const auto row = [](const char* control, const QString& setting, const QVariant& stored,
                            const QVariant& typed) {
            QTest::newRow(control) << QString::fromLatin1(control) << setting << stored << typed;
        };
        row("ModemCOMPortsComboBox", u"Modem COM Port"_s, u"COM3"_s, u"COM5"_s);
        row("ConfirmTermCheckBox", u"Confirm Terminate"_s, false, true);
        row("ShowHintsCheckBox", u"Show Hints"_s, false, true);
        row("DefaultMailPrgCheckBox", u"Use Default E-mail Program"_s, true, false);
        row("StartMinimizedCheckBox", u"Start Minimized"_s, false, true);
        row("RemindBirthdaysCheckBox", u"Remind Birthdays"_s, false, true);
        row("PlayBirthdaySoundCheckbox", u"Play Sound on Birthday"_s, false, true);
        row("BirthdaySoundLookup", u"Birthday Sound File"_s, u"/snd/birthday one.wav"_s, u"/snd/b2.wav"_s);
        row("CheckMinSpinEdit", u"POP3 Check Min."_s, 15, 3);
        row("EmailAppLookup", u"Email Application"_s, u"/usr/bin/mailer --new"_s, u"/opt/mail/bin/m"_s);
        row("PlayEmailSoundCheckBox", u"Play Sound on New Mail"_s, false, true);
        row("EmailSoundLookup", u"Email Sound File"_s, u"/snd/mail.wav"_s, u"/snd/mail2.wav"_s);
        row("CheckOfflineCheckBox", u"Check Offline"_s, true, false);
        row("ReminderSoundLookup", u"Reminder Sound"_s, u"/snd/r.wav"_s, u"/snd/r2.wav"_s);
        row("AppointmentSoundLookup", u"Appointment Sound"_s, u"/snd/a.wav"_s, u"/snd/a2.wav"_s);
        row("CallSoundLookup", u"Call Sound"_s, u"/snd/c.wav"_s, u"/snd/c2.wav"_s);
        row("BusinessSoundLookup", u"Business Sound"_s, u"/snd/b.wav"_s, u"/snd/b3.wav"_s);
        row("ConfirmScheduleCB", u"Confirm Schedule Event Deletion"_s, false, true);
        row("LauncherSoundCB", u"Play Sound on Launcher Events"_s, false, true);
        row("LauncherSoundLookup", u"Launcher Sound"_s, u"/snd/l.wav"_s, u"/snd/l2.wav"_s);
        row("ConfirmLauncherCB", u"Confirm Launcher Event Deletion"_s, false, true);
    }
    void loadsAndSavesEverySetting() {
        QFETCH(QString, control);
        QFETCH(QString, setting);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, typed);
        PreferencesApp app;
        const PreferenceSetting value = settingNamed(app, setting);
        // The table must pair this setting with this control.
        QCOMPARE(value.control, control);
        // Written before the dialog opens, so the control must show it on loading.
        value.write(*app.settings, stored);
        QVariantList before = snapshot(app);

        app.open();
        QCOMPARE(app.shown(control), stored);
        app.enter(control, typed);
        QVERIFY(app.pressOkAndSave());
        QCOMPARE(value.read(*app.settings), typed);
        // Only that value changed (the autostart entry follows its unticked box: none).
        QVariantList after = snapshot(app);
        // Only the tested setting's slot is taken from `after`; every other value must be
        // unchanged.
        for (int i = 0; i < savedInOrder.size(); ++i) {
            if (savedInOrder.at(i).compare(setting, Qt::CaseInsensitive) == 0)
                before[i] = after[i];
        }
        QCOMPARE(after, before);
    }

    // Every setting gets a value other than its default, so that Defaults visibly changes each
    // control and Cancel must put nothing of it into the store.
    void defaultsThenCancelChangeNothing() {
        PreferencesApp app;
        for (const PreferenceSetting& setting : preferenceSettings(app.home.folders())) {
            // A bool default is flipped, an int default becomes 7, any other becomes a path
            // string.
            const QVariant other = setting.defaultValue.typeId() == QMetaType::Bool ? QVariant(!setting.defaultValue.toBool())
                                   : setting.defaultValue.typeId() == QMetaType::Int ? QVariant(7)
                                                                                    : QVariant(u"/elsewhere/x"_s);
            setting.write(*app.settings, other);
        }
        const QVariantList before = snapshot(app);
        app.open();
        app.pushButton(u"DefaultsButton"_s)->click();

        // The combo box and the minutes show these values after Defaults; the reminder sound
        // points into the home's sound folder and run-on-startup is ticked while both password
        // boxes are cleared.
        QCOMPARE(app.shown(u"ModemCOMPortsComboBox"_s), QVariant(u"COM1"_s));
        QCOMPARE(app.shown(u"CheckMinSpinEdit"_s), QVariant(0));
        QCOMPARE(app.shown(u"EmailAppLookup"_s), QVariant(QString()));
        QCOMPARE(app.shown(u"ReminderSoundLookup"_s), QVariant(app.home.folders().soundPath(u"Reminder.wav"_s)));
        QCOMPARE(app.shown(u"RunOnStartupCheckBox"_s), QVariant(true));
        QCOMPARE(app.shown(u"PasswordCheckBox"_s), QVariant(false));
        QCOMPARE(app.shown(u"DiaryCheckbox"_s), QVariant(false));
        // With 0 minutes the mail sound and the off-line box are off; both password edits too.
        for (const QString& name : {u"PlayEmailSoundCheckBox"_s, u"EmailSoundLookup"_s, u"EmailTestButton"_s,
                                    u"CheckOfflineCheckBox"_s, u"PasswordEdit"_s, u"DiaryEdit"_s})
            QVERIFY2(!app.control<QWidget>(name)->isEnabled(), qPrintable(name));
        // The two controls checked above are skipped; every other control must show its table
        // default.
        for (const PreferenceSetting& setting : preferenceSettings(app.home.folders())) {
            if (setting.control != u"ModemCOMPortsComboBox"_s && setting.control != u"CheckMinSpinEdit"_s)
                QCOMPARE(app.shown(setting.control), setting.defaultValue);
        }

        app.pushButton(u"CancelButton"_s)->click();
        QVERIFY(!app.dialog->isVisible());
        // Cancel leaves the store and the autostart entry as they were before opening.
        QCOMPARE(snapshot(app), before);
    }

    // Launcher sound enables its lookup and test button; remind birthdays enables the birthday
    // sound box, and both boxes enable the birthday sound; more than 0 minutes enables the mail
    // sound box and the off-line box, and with the mail sound box also the mail sound.
    void enablingRules_data() {
        QTest::addColumn<bool>("launcherSound");
        QTest::addColumn<bool>("remind");
        QTest::addColumn<bool>("birthdaySound");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("mailSound");
        // What is enabled: launcher sound, birthday sound box, birthday sound, mail sound box,
        // mail sound, off-line box.
        QTest::addColumn<QList<bool>>("enabled");
        QTest::newRow("all on") << true << true << true << 10 << true << QList{true, true, true, true, true, true};
        QTest::newRow("launcher sound off") << false << true << true << 10 << true
                                            << QList{false, true, true, true, true, true};
        QTest::newRow("birthdays off") << true << false << true << 10 << true
                                       << QList{true, false, false, true, true, true};
        QTest::newRow("birthday sound off") << true << true << false << 10 << true
                                            << QList{true, true, false, true, true, true};
        QTest::newRow("no mail check") << true << true << true << 0 << true
                                       << QList{true, true, true, false, false, false};
        QTest::newRow("mail sound off") << true << true << true << 1 << false
                                        << QList{true, true, true, true, false, true};
        // Negative minutes count as none: -4 disables the mail controls just like 0.
        QTest::newRow("negative minutes are none") << true << true << true << -4 << true
                                                   << QList{true, true, true, false, false, false};
    }
    void enablingRules() {
        QFETCH(bool, launcherSound);
        QFETCH(bool, remind);
        QFETCH(bool, birthdaySound);
        QFETCH(int, minutes);
        QFETCH(bool, mailSound);
        QFETCH(QList<bool>, enabled);
        // The same rules must hold whether the values come from the store when the dialog opens or
        // are entered in the open dialog.
        for (const bool whenLoaded : {true, false}) {
            PreferencesApp app;
            const QList<std::pair<QString, QVariant>> choices{
                {u"LauncherSoundCB"_s, launcherSound}, {u"RemindBirthdaysCheckBox"_s, remind},
                {u"PlayBirthdaySoundCheckbox"_s, birthdaySound}, {u"CheckMinSpinEdit"_s, minutes},
                {u"PlayEmailSoundCheckBox"_s, mailSound}};
            if (whenLoaded) {
                for (const auto& [control, value] : choices)
                    settingNamed(app, control).write(*app.settings, value);
            }
            app.open();
            if (!whenLoaded) {
                for (const auto& [control, value] : choices)
                    app.enter(control, value);
            }
            // Minutes below zero are shown as 0; -4 shows 0, 10 shows 10.
            QCOMPARE(app.shown(u"CheckMinSpinEdit"_s).toInt(), qMax(0, minutes));
            // Each group lines up with the same position in `enabled`.
            const QList<QStringList> ruled{{u"LauncherSoundLookup"_s, u"LauncherTestButton"_s},
                                           {u"PlayBirthdaySoundCheckbox"_s},
                                           {u"BirthdaySoundLookup"_s, u"BirthdayTestButton"_s},
                                           {u"PlayEmailSoundCheckBox"_s},
                                           {u"EmailSoundLookup"_s, u"EmailTestButton"_s},
                                           {u"CheckOfflineCheckBox"_s}};
            for (int i = 0; i < ruled.size(); ++i) {
                for (const QString& name : ruled.at(i))
                    QVERIFY2(app.control<QWidget>(name)->isEnabled() == enabled.at(i), qPrintable(name));
            }
            // The rest is always enabled.
            for (const QString& name : {u"ReminderSoundLookup"_s, u"CallTestButton"_s, u"EmailAppLookup"_s,
                                        u"ConfirmLauncherCB"_s, u"RunOnStartupCheckBox"_s})
                QVERIFY2(app.control<QWidget>(name)->isEnabled(), qPrintable(name));
        }
    }

    void negativeMinutesTypedBecomeZero() {
        PreferencesApp app;
        app.settings->write(Settings::Pop3CheckMinutes, 5);
        app.open();
        // Typed into the spin box's own line edit, as a user would, rather than set through its
        // value.
        auto* edit = app.control<QSpinBox>(u"CheckMinSpinEdit"_s)->findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClicks(edit, u"-3"_s);
        QCOMPARE(app.shown(u"CheckMinSpinEdit"_s), QVariant(0));
        QVERIFY(!app.control<QWidget>(u"CheckOfflineCheckBox"_s)->isEnabled());
    }

    // Minutes that are no whole number: an emptied edit, blanks only and letters.
    void minutesThatAreNoNumberSaveNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("emptied") << QString();
        QTest::newRow("blanks") << u"   "_s;
        QTest::newRow("letters") << u"ten"_s;
    }
    void minutesThatAreNoNumberSaveNothing() {
        QFETCH(QString, text);
        PreferencesApp app;
        const QVariantList before = snapshot(app);
        app.open();
        // Other controls are changed too, so that a refused OK is seen to save none of them, the
        // autostart entry included.
        app.enter(u"ConfirmTermCheckBox"_s, false);
        app.enter(u"RunOnStartupCheckBox"_s, true);
        app.control<QSpinBox>(u"CheckMinSpinEdit"_s)->findChild<QLineEdit*>()->setText(text);
        QVERIFY(app.pressOkAndBeRefused());
        QVERIFY(app.dialogs.lastText().contains(u"whole number"_s));
        // The refusal switches to the page that holds the minutes.
        QCOMPARE(app.dialog->pages()->currentIndex(), int(TFrmPreferences::EmailClientPage));
        QCOMPARE(snapshot(app), before);
    }

    // Which password: the start-up password or the diary's.
    void passwordRules_data() {
        QTest::addColumn<bool>("diary");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("boxOn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("matchesAfter"); // the password that works afterwards ("" none)
        // Every row is made once for each password.
        for (const bool diary : {false, true}) {
            // Prefixes the tag with which password it is and returns the row's data stream, so the
            // remaining columns can be streamed onto it.
            const auto row = [diary](const char* name) {
                return &(QTest::newRow(qPrintable((diary ? u"diary, "_s : u"start-up, "_s) + QLatin1String(name)))
                         << diary);
            };
            *row("one character, box on") << QString() << true << u"x"_s << false << QString();
            *row("one character, box off") << QString() << false << u"x"_s << true << QString();
            *row("box on, nothing typed or stored") << QString() << true << QString() << false << QString();
            *row("two characters set it") << QString() << true << u"ab"_s << true << u"ab"_s;
            *row("empty edit keeps it") << u"secret"_s << true << QString() << true << u"secret"_s;
            *row("typing replaces it") << u"secret"_s << true << u"new one"_s << true << u"new one"_s;
            *row("short replacement refused") << u"secret"_s << true << u"n"_s << false << u"secret"_s;
            *row("box off clears it") << u"secret"_s << false << QString() << true << QString();
        }
    }
    void passwordRules() {
        QFETCH(bool, diary);
        QFETCH(QString, stored);
        QFETCH(bool, boxOn);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, matchesAfter);
        // Each password has its own switch value, written as "1" or "0", next to the stored
        // password.
        const StringValue& value = diary ? Settings::DiaryPassword : Settings::StartupPassword;
        const StringValue& switchValue = diary ? Settings::FloatRight : Settings::FloatLeftX;
        const QString box = diary ? u"DiaryCheckbox"_s : u"PasswordCheckBox"_s;
        const QString edit = diary ? u"DiaryEdit"_s : u"PasswordEdit"_s;
        PreferencesApp app;
        PasswordStore password(*app.settings, value);
        password.set(stored);
        // The switch is written to match, so the box opens ticked exactly when a password is
        // stored.
        app.settings->write(switchValue, stored.isEmpty() ? u"0"_s : u"1"_s);
        // The stored text, kept to show that a refused OK leaves it untouched.
        const QString storedForm = app.settings->read(value);

        app.open();
        // Never shown: the edit starts empty and only says that a password is set.
        auto* passwordEdit = app.control<QLineEdit>(edit);
        QVERIFY(passwordEdit->text().isEmpty());
        QCOMPARE(passwordEdit->echoMode(), QLineEdit::Password);
        QCOMPARE(passwordEdit->placeholderText(),
                 stored.isEmpty() ? QString() : u"A password is set; type a new one to change it"_s);
        QCOMPARE(app.shown(box), QVariant(!stored.isEmpty()));

        app.enter(box, boxOn);
        passwordEdit->setText(typed);
        // A second change that shows whether OK saved anything at all.
        app.enter(u"ShowHintsCheckBox"_s, false);
        if (!accepted) {
            QVERIFY(app.pressOkAndBeRefused());
            QCOMPARE(app.dialogs.lastText(), u"Your password must be at least 2 characters"_s);
            QCOMPARE(app.settings->read(value), storedForm);
            QVERIFY(app.settings->read(Settings::ShowHints));
            return;
        }
        QVERIFY(app.pressOkAndSave());
        // An empty `matchesAfter` means no password is kept, and verifying with empty text must
        // then succeed.
        QCOMPARE(password.isSet(), !matchesAfter.isEmpty());
        QVERIFY(password.verify(matchesAfter));
        // Only a hash is kept.
        const QString kept = app.settings->read(value);
        // An empty store is only allowed when no password remains; otherwise only the argon2 form
        // is kept.
        QVERIFY(kept.isEmpty() ? matchesAfter.isEmpty() : kept.startsWith(u"$argon2"_s));
        QCOMPARE(app.settings->read(switchValue), boxOn ? u"1"_s : u"0"_s);
        QVERIFY(!app.settings->read(Settings::ShowHints));
    }

    void autostartEntryFollowsTheBox_data() {
        QTest::addColumn<bool>("entryBefore");
        QTest::addColumn<bool>("boxOn");
        QTest::newRow("ticked: written") << false << true;
        QTest::newRow("ticked over an entry: rewritten") << true << true;
        QTest::newRow("unticked: removed") << true << false;
        QTest::newRow("unticked without entry: nothing") << false << false;
    }
    void autostartEntryFollowsTheBox() {
        QFETCH(bool, entryBefore);
        QFETCH(bool, boxOn);
        PreferencesApp app;
        // An entry pointing at some other program, so a rewrite is visible in its Exec line.
        if (entryBefore)
            Autostart::write(u"/old/place/quillory"_s);
        app.open();
        // The box mirrors whether the entry exists when the dialog opens.
        QCOMPARE(app.shown(u"RunOnStartupCheckBox"_s), QVariant(entryBefore));
        app.enter(u"RunOnStartupCheckBox"_s, boxOn);
        QVERIFY(app.pressOkAndSave());
        QCOMPARE(Autostart::exists(), boxOn);
        if (boxOn) {
            QFile entry(Autostart::entryPath());
            QVERIFY(entry.open(QIODevice::ReadOnly));
            // After a ticked save the entry starts this program with the test's home override,
            // whatever it held before.
            const QString exec =
                u"Exec="_s + Autostart::execLine(QCoreApplication::applicationFilePath(), AppFolders::homeOverride());
            QVERIFY(QString::fromUtf8(entry.readAll()).split(u'\n').contains(exec));
        }
    }

    // The device edit shows the device of the chosen COM port, and devices typed per port are
    // saved together when OK is pressed.
    void modemPortShowsAndMapsItsDevice() {
        PreferencesApp app;
        app.settings->write(Settings::ModemComPort, u"COM3"_s);
        // Index 2 is COM3's device, so the edit opens on /dev/ttyUSB0.
        app.settings->write(ModemPorts::deviceSettings[2], u"/dev/ttyUSB0"_s);
        app.open();
        auto* device = app.control<QLineEdit>(u"ModemDeviceEdit"_s);
        QCOMPARE(device->text(), u"/dev/ttyUSB0"_s);
        app.enter(u"ModemCOMPortsComboBox"_s, u"COM1"_s);
        QCOMPARE(device->text(), u"/dev/ttyS0"_s);
        device->selectAll();
        QTest::keyClicks(device, u"/dev/ttyACM0"_s);
        // COM5 has no device slot: the edit is emptied and disabled, while the device typed for
        // COM1 is kept.
        app.enter(u"ModemCOMPortsComboBox"_s, u"COM5"_s);
        QVERIFY(!device->isEnabled());
        QVERIFY(device->text().isEmpty());
        app.enter(u"ModemCOMPortsComboBox"_s, u"COM1"_s);
        QVERIFY(app.pressOkAndSave());
        QCOMPARE(app.settings->read(Settings::ModemComPort), u"COM1"_s);
        // COM1 keeps the typed device, COM2 its default and COM3 the stored one.
        const ModemPorts::DeviceMap map = ModemPorts::DeviceMap::fromStore(*app.settings);
        QCOMPARE(map.devices[0], u"/dev/ttyACM0"_s);
        QCOMPARE(map.devices[1], u"/dev/ttyS1"_s);
        QCOMPARE(map.devices[2], u"/dev/ttyUSB0"_s);
    }

    void testButtonsPlayTheirField_data() {
        QTest::addColumn<QString>("testButton");
        QTest::addColumn<QString>("lookup");
        QTest::newRow("birthday") << u"BirthdayTestButton"_s << u"BirthdaySoundLookup"_s;
        QTest::newRow("reminder") << u"ReminderTestButton"_s << u"ReminderSoundLookup"_s;
        QTest::newRow("appointment") << u"AppointmentTestButton"_s << u"AppointmentSoundLookup"_s;
        QTest::newRow("call") << u"CallTestButton"_s << u"CallSoundLookup"_s;
        QTest::newRow("business") << u"BusinessTestButton"_s << u"BusinessSoundLookup"_s;
        QTest::newRow("launcher") << u"LauncherTestButton"_s << u"LauncherSoundLookup"_s;
        QTest::newRow("e-mail") << u"EmailTestButton"_s << u"EmailSoundLookup"_s;
    }
    void testButtonsPlayTheirField() {
        QFETCH(QString, testButton);
        QFETCH(QString, lookup);
        PreferencesApp app;
        // More than 0 minutes keeps the e-mail test button enabled.
        app.settings->write(Settings::Pop3CheckMinutes, 10);
        const QVariantList before = snapshot(app);
        app.open();
        // A playable silent file whose name holds a space, placed under the test home.
        const QString sound = app.home.root() + u"/typed here.wav"_s;
        QVERIFY(WaveFile::writeSilent(sound));
        app.enter(lookup, sound);
        app.pushButton(testButton)->click();
        // The test button plays whatever is in its field right now, even before OK.
        QCOMPARE(app.sounds.currentFile(), sound);

        // A file that cannot be played is told; the dialog stays.
        const QString missing = app.home.root() + u"/missing.wav"_s;
        app.enter(lookup, missing);
        app.dialogs.expectWarn();
        app.pushButton(testButton)->click();
        QVERIFY(app.dialogs.lastText().contains(missing));
        QVERIFY(app.dialog->isVisible());
        // Test buttons save nothing, neither the played path nor the missing one.
        QCOMPARE(snapshot(app), before);
    }

    void browseFillsTheField_data() {
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("title");
        QTest::newRow("sound") << u"CallSoundLookup"_s << u"Choose a sound file..."_s;
        QTest::newRow("e-mail application") << u"EmailAppLookup"_s << u"Specify your e-mail application..."_s;
    }
    // Each lookup's browse button is named after it plus "Browse"; the scripted file choice must
    // end up in the field.
    void browseFillsTheField() {
        QFETCH(QString, lookup);
        QFETCH(QString, title);
        PreferencesApp app;
        app.open();
        app.dialogs.answerOpenFile(u"/chosen/file"_s);
        app.control<QToolButton>(lookup + u"Browse"_s)->click();
        QCOMPARE(app.dialogs.asked().last().title, title);
        QCOMPARE(app.shown(lookup), QVariant(u"/chosen/file"_s));
        QCOMPARE(app.control<QToolButton>(lookup + u"Browse"_s)->toolTip(), u"Browse"_s);
    }

    // The dialog resizes to the current page: the General page needs more height than the E-mail
    // Client page, and going back restores the first height.
    void heightFollowsThePage() {
        PreferencesApp app;
        TFrmPreferences& dialog = app.open();
        QCOMPARE(dialog.windowTitle(), u"Preferences"_s);
        QCOMPARE(dialog.pages()->tabText(0), u"General"_s);
        QCOMPARE(dialog.pages()->tabText(1), u"E-mail Client"_s);
        const int general = dialog.height();
        // Heights are compared after font scaling, so larger fonts still pass.
        QVERIFY(general >= FontScale::scaled(TFrmPreferences::GeneralPageHeight, &dialog));
        dialog.pages()->setCurrentIndex(TFrmPreferences::EmailClientPage);
        const int mail = dialog.height();
        QVERIFY2(mail < general, qPrintable(u"%1 against %2"_s.arg(mail).arg(general)));
        QVERIFY(mail >= FontScale::scaled(TFrmPreferences::EmailClientPageHeight, &dialog));
        dialog.pages()->setCurrentIndex(TFrmPreferences::GeneralPage);
        QCOMPARE(dialog.height(), general);
    }

    void helpButtonOpensItsTopic() {
        PreferencesApp app;
        app.open();
        app.pushButton(u"HelpButton"_s)->click();
        // Help reports topic 15 and leaves the dialog open.
        QCOMPARE(app.actions.helpTopics, QList<int>{15});
        QVERIFY(app.dialog->isVisible());
    }

};

// The dialog needs a full QApplication.
QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
