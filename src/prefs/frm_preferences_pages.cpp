// The controls of the Preferences dialog, page by page.
#include "file_lookup.h"
#include "frm_preferences.h"
#include "modem_port_field.h"

#include "core/app_context.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shared by both password rows: masked echo, and an accessible name equal to the row's label.
QLineEdit* passwordEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setAccessibleName(u"Your password"_s);
    return edit;
}

} // namespace

// The object name is what findChild uses to reach the control, so it must match the control name
// its setting carries.
QCheckBox* TFrmPreferences::checkBox(const QString& name, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

FileLookup* TFrmPreferences::soundLookup(const QString& name, const QString& spokenName,
                                         const QString& testButtonName, QWidget* parent) {
    // Sound lookups use the wave filter and each gets a Test button whose request goes to
    // testSound.
    auto* lookup = new FileLookup(name, FileLookup::soundBrowse(), m_context.dialogs, parent);
    // A row's label names the whole lookup, not its file name field: a screen reader needs this.
    lookup->edit()->setAccessibleName(spokenName);
    lookup->addTestButton(testButtonName);
    // Every sound lookup plays through the same testSound, so a new test starts only after the
    // sound before it is stopped.
    connect(lookup, &FileLookup::testRequested, this, &TFrmPreferences::testSound);
    return lookup;
}

QWidget* TFrmPreferences::buildGeneralPage() {
    // The page is made without a parent; addTab puts it into the tab widget.
    auto* page = new QWidget;
    page->setObjectName(u"GeneralSheet"_s);

    auto* misc = new QGroupBox(u" Miscellaneous "_s, page);
    // Controls kept in members are the ones the enabling rules, load or save use directly.
    m_modemPort = new ModemPortField(misc);
    m_runOnStartup = checkBox(u"RunOnStartupCheckBox"_s, u"Run on startup"_s, misc);
    m_passwordBox = checkBox(u"PasswordCheckBox"_s, u"Ask for Password"_s, misc);
    m_passwordEdit = passwordEdit(u"PasswordEdit"_s, misc);
    auto* miscLayout = new QVBoxLayout(misc);
    miscLayout->addWidget(m_modemPort);
    // Boxes not kept in a member are reached only through their object names when the settings are
    // loaded, defaulted and saved.
    miscLayout->addWidget(checkBox(u"ConfirmTermCheckBox"_s, u"Confirm Terminate"_s, misc));
    miscLayout->addWidget(checkBox(u"ShowHintsCheckBox"_s, u"Show hints"_s, misc));
    miscLayout->addWidget(checkBox(u"DefaultMailPrgCheckBox"_s, u"Use Default E-mail Program"_s, misc));
    miscLayout->addWidget(checkBox(u"StartMinimizedCheckBox"_s, u"Start Minimized"_s, misc));
    miscLayout->addWidget(m_runOnStartup);
    // The box takes a whole row and the edit gets the visible label, so the two read as one
    // choice.
    auto* startupPassword = new QFormLayout;
    startupPassword->addRow(m_passwordBox);
    startupPassword->addRow(u"Your password"_s, m_passwordEdit);
    miscLayout->addLayout(startupPassword);

    auto* diary = new QGroupBox(u" Diary "_s, page);
    m_diaryBox = checkBox(u"DiaryCheckbox"_s, u"Ask for Password"_s, diary);
    m_diaryEdit = passwordEdit(u"DiaryEdit"_s, diary);
    auto* diaryLayout = new QFormLayout(diary);
    diaryLayout->addRow(m_diaryBox);
    diaryLayout->addRow(u"Your password"_s, m_diaryEdit);

    // One ampersand shows: the doubled one is not a mnemonic.
    auto* schedule = new QGroupBox(u" Schedule && Launcher "_s, page);
    auto* sounds = new QFormLayout;
    // The four schedule sounds have no play box and no enabling rule: they stay enabled at all
    // times.
    sounds->addRow(u"Reminder"_s, soundLookup(u"ReminderSoundLookup"_s, u"Reminder sound file"_s,
                                              u"ReminderTestButton"_s, schedule));
    sounds->addRow(u"Appointment"_s, soundLookup(u"AppointmentSoundLookup"_s, u"Appointment sound file"_s,
                                                 u"AppointmentTestButton"_s, schedule));
    sounds->addRow(u"Call"_s,
                   soundLookup(u"CallSoundLookup"_s, u"Call sound file"_s, u"CallTestButton"_s, schedule));
    sounds->addRow(u"Business"_s, soundLookup(u"BusinessSoundLookup"_s, u"Business sound file"_s,
                                              u"BusinessTestButton"_s, schedule));
    // Kept in members because the rules enable the launcher lookup only while this box is ticked.
    m_launcherSound = checkBox(u"LauncherSoundCB"_s, u"Play sound on launcher events"_s, schedule);
    m_launcherSoundLookup =
        soundLookup(u"LauncherSoundLookup"_s, u"Launcher sound file"_s, u"LauncherTestButton"_s, schedule);
    auto* scheduleLayout = new QVBoxLayout(schedule);
    scheduleLayout->addLayout(sounds);
    scheduleLayout->addWidget(
        checkBox(u"ConfirmScheduleCB"_s, u"Confirm Schedule Event Deletion"_s, schedule));
    scheduleLayout->addWidget(m_launcherSound);
    scheduleLayout->addWidget(m_launcherSoundLookup);
    scheduleLayout->addWidget(
        checkBox(u"ConfirmLauncherCB"_s, u"Confirm Launcher Event Deletion"_s, schedule));

    auto* birthdays = new QGroupBox(u" Birthday Reminder "_s, page);
    m_remindBirthdays = checkBox(u"RemindBirthdaysCheckBox"_s, u"Remind birthdays"_s, birthdays);
    m_playBirthdaySound = checkBox(u"PlayBirthdaySoundCheckbox"_s, u"Play sound on birthday"_s, birthdays);
    m_birthdaySoundLookup =
        soundLookup(u"BirthdaySoundLookup"_s, u"Birthday sound file"_s, u"BirthdayTestButton"_s, birthdays);
    auto* birthdayLayout = new QVBoxLayout(birthdays);
    birthdayLayout->addWidget(m_remindBirthdays);
    birthdayLayout->addWidget(m_playBirthdaySound);
    birthdayLayout->addWidget(m_birthdaySoundLookup);

    auto* layout = new QGridLayout(page);
    layout->addWidget(misc, 0, 0);
    layout->addWidget(diary, 1, 0);
    layout->addWidget(schedule, 0, 1);
    layout->addWidget(birthdays, 1, 1);
    // Row 2 is empty and takes the spare height, so the groups stay at the top when pageChanged
    // makes the dialog taller than the grid.
    layout->setRowStretch(2, 1);
    return page;
}

QWidget* TFrmPreferences::buildEmailClientPage() {
    auto* page = new QWidget;
    page->setObjectName(u"EmailClientSheet"_s);
    auto* mail = new QGroupBox(u" Check Mail "_s, page);

    m_checkMinutes = new QSpinBox(mail);
    m_checkMinutes->setObjectName(u"CheckMinSpinEdit"_s);
    // Negative numbers may be typed; the rule puts them back to 0.
    m_checkMinutes->setRange(-MaximumCheckMinutes, MaximumCheckMinutes);
    auto* minutesRow = new QHBoxLayout;
    auto* every = new QLabel(u"Check for new e-mail messages every"_s, mail);
    // The buddy ties the leading label to the spin box as its label.
    every->setBuddy(m_checkMinutes);
    minutesRow->addWidget(every);
    minutesRow->addWidget(m_checkMinutes);
    minutesRow->addWidget(new QLabel(u"minute(s)  (Choose 1 minute or more to enable check mail)"_s, mail));
    minutesRow->addStretch(1);

    // The e-mail program lookup has the program filter and no Test button; it is reached only by
    // its name EmailAppLookup.
    auto* application =
        new FileLookup(u"EmailAppLookup"_s, FileLookup::programBrowse(), m_context.dialogs, mail);
    application->edit()->setAccessibleName(u"E-mail program"_s);
    // The play box, sound lookup and offline box are kept because a zero interval disables them.
    m_playEmailSound = checkBox(u"PlayEmailSoundCheckBox"_s, u"Play sound on new e-mail"_s, mail);
    m_emailSoundLookup =
        soundLookup(u"EmailSoundLookup"_s, u"E-mail sound file"_s, u"EmailTestButton"_s, mail);
    m_checkOffline = checkBox(u"CheckOfflineCheckBox"_s,
                              u"Check for new e-mail messages even when I seem offline"_s, mail);
    auto* applicationRow = new QFormLayout;
    applicationRow->addRow(u"E-mail Application"_s, application);

    auto* mailLayout = new QVBoxLayout(mail);
    mailLayout->addLayout(minutesRow);
    mailLayout->addLayout(applicationRow);
    mailLayout->addWidget(m_playEmailSound);
    mailLayout->addWidget(m_emailSoundLookup);
    mailLayout->addWidget(new QLabel(u"Quillory can detect your internet connection only if you are connecting "
                                     u"via dial-up(regular modem). But if\nyou are connected to internet via LAN "
                                     u"or cable modem, you can enable check mail even you seem offline:"_s,
                                     mail));
    mailLayout->addWidget(m_checkOffline);

    // The page layout holds the group, a hint label and a stretch that keeps both at the top.
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(mail);
    layout->addWidget(new QLabel(
        u"Open \"E-mail Client\" and choose the configuration page in order to setup your account information."_s,
        page));
    layout->addStretch(1);
    return page;
}

QWidget* TFrmPreferences::buildButtonRow() {
    auto* row = new QWidget(this);
    auto* ok = new QPushButton(u"&OK"_s, row);
    ok->setObjectName(u"OKButton"_s);
    // OK is the only default button; the others drop autoDefault below so Enter in any field
    // presses OK.
    ok->setDefault(true);
    auto* defaults = new QPushButton(u"&Defaults"_s, row);
    defaults->setObjectName(u"DefaultsButton"_s);
    auto* cancel = new QPushButton(u"&Cancel"_s, row);
    cancel->setObjectName(u"CancelButton"_s);
    auto* help = new QPushButton(u"&Help"_s, row);
    help->setObjectName(u"HelpButton"_s);
    for (QPushButton* button : {defaults, cancel, help})
        button->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFrmPreferences::OKButtonClick);
    connect(defaults, &QPushButton::clicked, this, &TFrmPreferences::DefaultsButtonClick);
    // Cancel rejects without writing: load changed only controls, never the store.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &TFrmPreferences::HelpButtonClick);

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    // The order of the buttons in the row is OK, Defaults, Cancel, Help, pushed to the right by
    // the stretch.
    for (QPushButton* button : {ok, defaults, cancel, help})
        layout->addWidget(button);
    return row;
}
