/*
 * Runs the Preferences dialog from opening to saving. The constructor builds both pages, wires the
 * enabling rules, loads the stored values and sizes the window; OK then checks the passwords and
 * the mail interval before writing anything. Ordinary settings travel through m_settings, each
 * naming its control by object name, so load, Defaults and save all loop over that list. The modem
 * devices, autostart and the two password pairs are handled beside it. Saving runs as one store
 * transaction, after which autostart is changed on its own and the user is told to restart.
 */
#include "frm_preferences.h"

#include "file_lookup.h"
#include "modem_port_field.h"
#include "password_choice.h"
#include "preference_control.h"

#include "core/app_context.h"
#include "core/app_error.h"
#include "core/app_folders.h"
#include "core/autostart.h"
#include "core/dialogs.h"
#include "core/password_store.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/sound_player.h"
#include "widgets/dialog_frame.h"
#include "widgets/font_scale.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The stored form of the two password switches, compared and written as text.
const QString switchOn = u"1"_s;
const QString switchOff = u"0"_s;
} // namespace

TFrmPreferences::TFrmPreferences(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_settings(preferenceSettings(context.folders)) {
    // Prepared before the layout exists: the height follows the page, not the layout.
    DialogFrame::prepare(this, className(), caption(), HelpTopic);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u"PageControl"_s);
    m_pages->addTab(buildGeneralPage(), u"General"_s);
    m_pages->addTab(buildEmailClientPage(), u"E-mail Client"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buildButtonRow());

    // Rules are connected before load, so a value that load changes fires toggled or valueChanged
    // and re-runs the rules already.
    connectRules();
    load();
    // The explicit pass covers controls whose loaded value equals their initial state and so
    // emitted nothing.
    applyEnablingRules();
    // The width is fixed from the hint with both pages built; only the height changes from page to
    // page.
    setFixedWidth(sizeHint().width());
    connect(m_pages, &QTabWidget::currentChanged, this, &TFrmPreferences::pageChanged);
    // The signal is connected after the tabs were added, so the starting page is sized by this
    // direct call.
    pageChanged(m_pages->currentIndex());
}

void TFrmPreferences::connectRules() {
    // Each box that gates another control re-runs every rule when toggled, so no mapping from box
    // to dependants is kept.
    for (QCheckBox* box : {m_launcherSound, m_remindBirthdays, m_playBirthdaySound, m_passwordBox, m_diaryBox,
                           m_playEmailSound})
        connect(box, &QCheckBox::toggled, this, &TFrmPreferences::applyEnablingRules);
    connect(m_checkMinutes, &QSpinBox::valueChanged, this, &TFrmPreferences::checkMinutesChanged);
}

// ---- Loading ------------------------------------------------------------------------------

void TFrmPreferences::load() {
    SettingsStore& store = m_context.store;
    QStringList unreadable;
    for (const PreferenceSetting& setting : m_settings) {
        // A setting that cannot be read keeps its default and adds its message; loading carries on
        // with the next setting.
        QVariant value = setting.defaultValue;
        try {
            value = setting.read(store);
        } catch (const AppError& error) {
            unreadable.append(error.message());
        }
        setControlValue(setting.control, value);
    }
    m_modemPort->loadDevices(store);
    m_runOnStartup->setChecked(Autostart::exists());
    // The checked state of each password box is kept under FloatLeftX and FloatRight as switchOn
    // or switchOff; whether a password exists is asked of PasswordStore separately.
    loadPasswordBox(m_passwordBox, m_passwordEdit, store.read(Settings::FloatLeftX) == switchOn,
                    PasswordStore(store, Settings::StartupPassword).isSet());
    loadPasswordBox(m_diaryBox, m_diaryEdit, store.read(Settings::FloatRight) == switchOn,
                    PasswordStore(store, Settings::DiaryPassword).isSet());
    // A damaged value shows its default; saving writes it whole again.
    if (!unreadable.isEmpty())
        m_context.dialogs.warn(this, caption(),
                               u"Some settings could not be read and show their defaults:\n"_s +
                                   unreadable.join(u'\n'));
}

void TFrmPreferences::loadPasswordBox(QCheckBox* box, QLineEdit* edit, bool on, bool isSet) {
    box->setChecked(on);
    // The stored password is a hash: the edit starts empty and only says whether one is set.
    edit->clear();
    edit->setPlaceholderText(isSet ? PasswordChoice::isSetHint() : QString());
}

QVariant TFrmPreferences::controlValue(const QString& control) const {
    // Controls are found by object name among the dialog's descendants, so each setting's control
    // must match a name given in the page builders; an unknown name hands nullptr to
    // PreferenceControl.
    return PreferenceControl::value(findChild<QWidget*>(control));
}

void TFrmPreferences::setControlValue(const QString& control, const QVariant& value) {
    PreferenceControl::setValue(findChild<QWidget*>(control), value);
}

// ---- Rules --------------------------------------------------------------------------------

void TFrmPreferences::applyEnablingRules() {
    m_launcherSoundLookup->setEnabled(m_launcherSound->isChecked());
    m_playBirthdaySound->setEnabled(m_remindBirthdays->isChecked());
    // The birthday sound needs both boxes: with reminders off the lookup stays disabled even when
    // its play box is ticked.
    m_birthdaySoundLookup->setEnabled(m_remindBirthdays->isChecked() && m_playBirthdaySound->isChecked());
    // A disabled edit is greyed by the style.
    m_passwordEdit->setEnabled(m_passwordBox->isChecked());
    m_diaryEdit->setEnabled(m_diaryBox->isChecked());
    // Zero minutes means no mail check. E.g. 0 disables the mail sound box, the offline box and
    // the sound lookup; 5 enables both boxes, and the lookup follows the sound box.
    const bool checkingMail = m_checkMinutes->value() != 0;
    m_playEmailSound->setEnabled(checkingMail);
    m_checkOffline->setEnabled(checkingMail);
    m_emailSoundLookup->setEnabled(checkingMail && m_playEmailSound->isChecked());
}

void TFrmPreferences::checkMinutesChanged(int minutes) {
    // Only a value of 0 or more reaches the rules; e.g. -3 is set to 0, and the rules run on that
    // second pass.
    if (minutes < 0)
        m_checkMinutes->setValue(0); // comes back here with 0
    else
        applyEnablingRules();
}

void TFrmPreferences::pageChanged(int index) {
    // Only the page shown counts for the height, which is the page's own unless its controls
    // need more with the font in use.
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                          i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    layout()->activate();
    const int height = index == EmailClientPage ? EmailClientPageHeight : GeneralPageHeight;
    // E.g. on the E-mail page 246 is scaled by the font, and if the activated layout's minimum
    // height is larger, that minimum is used instead.
    setFixedHeight(qMax(FontScale::scaled(height, this), minimumSizeHint().height()));
}

// ---- Buttons ------------------------------------------------------------------------------

void TFrmPreferences::testSound(const QString& file) {
    try {
        // Any AppError from playing, such as a missing or non-wave file, becomes a warning instead
        // of leaving the slot.
        m_context.sounds.play(file);
    } catch (const AppError& error) {
        m_context.dialogs.warn(this, caption(), error.message());
    }
}

void TFrmPreferences::DefaultsButtonClick() {
    // Defaults only changes the controls; nothing is stored until OK succeeds.
    for (const PreferenceSetting& setting : m_settings)
        setControlValue(setting.control, setting.defaultValue);
    m_modemPort->resetDevices();
    m_runOnStartup->setChecked(true);
    // The password texts stay as typed; with their boxes off they are not saved.
    m_passwordBox->setChecked(false);
    m_diaryBox->setChecked(false);
}

void TFrmPreferences::HelpButtonClick() {
    m_context.actions.showHelp(HelpTopic);
}

void TFrmPreferences::OKButtonClick() {
    // Passwords are checked before the minutes; the first failure switches to its page, focuses
    // the field and returns with nothing written.
    if (!checkPasswords())
        return;
    int minutes = 0;
    if (!checkMinutes(minutes))
        return;
    try {
        // The dialog stays open when saving fails, so the user can retry or cancel.
        save(minutes);
    } catch (const AppError& error) {
        // The settings are written in one transaction: none of them changed.
        m_context.dialogs.warn(this, caption(), error.message());
        return;
    }
    // Autostart is changed only after the store transaction succeeded and lies outside it.
    saveAutostart();
    m_context.dialogs.inform(this, caption(), restartMessage());
    accept();
}

bool TFrmPreferences::checkPasswords() {
    SettingsStore& store = m_context.store;
    // value binds by reference to the Settings constants; the table lets both pairs share one
    // check.
    const struct {
        QCheckBox* box;
        QLineEdit* edit;
        const StringValue& value;
    } passwords[] = {{m_passwordBox, m_passwordEdit, Settings::StartupPassword},
                     {m_diaryBox, m_diaryEdit, Settings::DiaryPassword}};
    for (const auto& password : passwords) {
        // The check takes the box state, the typed text and whether a password is already stored,
        // so an empty edit can still be acceptable with one set.
        if (!PasswordChoice::acceptable(password.box->isChecked(), password.edit->text(),
                                        PasswordStore(store, password.value).isSet())) {
            m_context.dialogs.warn(this, caption(), PasswordChoice::tooShortMessage());
            m_pages->setCurrentIndex(GeneralPage);
            password.edit->setFocus();
            return false;
        }
    }
    return true;
}

bool TFrmPreferences::checkMinutes(int& minutes) {
    // cleanText is the typed text without the spin's prefix or suffix, parsed with the spin's own
    // locale.
    const QString text = m_checkMinutes->cleanText().trimmed();
    bool whole = false;
    minutes = m_checkMinutes->locale().toInt(text, &whole);
    // E.g. "15" passes; "-2" parses but fails the range; "abc" leaves whole false.
    if (whole && minutes >= 0 && minutes <= MaximumCheckMinutes)
        return true;
    m_context.dialogs.warn(this, caption(),
                           u"\"%1\" is not a number of minutes for the mail check. Type a whole number from 0 "
                           u"(no check) to %2. Nothing was saved."_s.arg(text)
                               .arg(MaximumCheckMinutes));
    m_pages->setCurrentIndex(EmailClientPage);
    m_checkMinutes->setFocus();
    return false;
}

void TFrmPreferences::save(int minutes) {
    SettingsStore& store = m_context.store;
    // PasswordChoice picks the action from the box and the typed text: Keep leaves the stored
    // password untouched, Replace stores the typed text, Clear removes it.
    const auto savePassword = [&store](const StringValue& value, QCheckBox* box, QLineEdit* edit) {
        PasswordStore password(store, value);
        switch (PasswordChoice::action(box->isChecked(), edit->text())) {
        case PasswordChoice::Action::Keep:
            break;
        case PasswordChoice::Action::Replace:
            password.set(edit->text());
            break;
        case PasswordChoice::Action::Clear:
            password.clear();
            break;
        }
    };
    // Every write in the lambda shares the one transaction; an AppError from any of them reaches
    // OKButtonClick.
    store.transaction([&] {
        for (const PreferenceSetting& setting : m_settings)
            setting.write(store, setting.control == m_checkMinutes->objectName() ? QVariant(minutes)
                                                                                 : controlValue(setting.control));
        m_modemPort->saveDevices(store);
        savePassword(Settings::StartupPassword, m_passwordBox, m_passwordEdit);
        savePassword(Settings::DiaryPassword, m_diaryBox, m_diaryEdit);
        // The switches are written after the passwords, from the same boxes that chose each
        // password's action.
        store.write(Settings::FloatLeftX, m_passwordBox->isChecked() ? switchOn : switchOff);
        store.write(Settings::FloatRight, m_diaryBox->isChecked() ? switchOn : switchOff);
    });
}

void TFrmPreferences::saveAutostart() {
    // The settings are saved by now; a failure here is told and changes nothing else.
    try {
        // The autostart entry is written with this executable's path and the home folder override.
        if (m_runOnStartup->isChecked())
            Autostart::write(QCoreApplication::applicationFilePath(), AppFolders::homeOverride());
        else
            Autostart::remove();
    } catch (const AppError& error) {
        m_context.dialogs.warn(this, caption(), u"The start at log-in could not be changed: "_s + error.message());
    }
}
