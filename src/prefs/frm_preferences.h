#pragma once

#include "preference_settings.h"

#include <QDialog>

class FileLookup;
class ModemPortField;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
struct AppContext;

// The Preferences dialog: every setting the user may change, on the pages "General" and
// "E-mail Client". It reads the settings when it opens and writes them all on OK; the program
// takes them up at its next start. Opened modally and destroyed on close.
class TFrmPreferences : public QDialog {
    Q_OBJECT
public:
    enum Page { GeneralPage, EmailClientPage };
    static constexpr int HelpTopic = 15;
    // The dialog's height on each page, before scaling by the font.
    static constexpr int GeneralPageHeight = 337;
    static constexpr int EmailClientPageHeight = 246;
    // The longest check interval the mail timer can hold, in minutes.
    static constexpr int MaximumCheckMinutes = 35791;
    static QString className() { return QStringLiteral("TFrmPreferences"); }
    static QString caption() { return QStringLiteral("Preferences"); }
    static QString restartMessage() { return QStringLiteral("You need to restart Quillory to activate changes."); }

    TFrmPreferences(AppContext& context, QWidget* parent);

    QTabWidget* pages() const { return m_pages; }

    void OKButtonClick();
    void DefaultsButtonClick();
    void HelpButtonClick();

private:
    QWidget* buildGeneralPage();
    QWidget* buildEmailClientPage();
    QWidget* buildButtonRow();
    FileLookup* soundLookup(const QString& name, const QString& spokenName, const QString& testButtonName,
                            QWidget* parent);
    QCheckBox* checkBox(const QString& name, const QString& text, QWidget* parent);
    void connectRules();

    void load();
    void loadPasswordBox(QCheckBox* box, QLineEdit* edit, bool on, bool isSet);
    QVariant controlValue(const QString& control) const;
    void setControlValue(const QString& control, const QVariant& value);
    // The minutes field's text as a number, or a message naming the fault.
    bool checkMinutes(int& minutes);
    bool checkPasswords();
    void save(int minutes);
    void saveAutostart();

    void applyEnablingRules();
    void checkMinutesChanged(int minutes);
    void pageChanged(int index);
    void testSound(const QString& file);

    AppContext& m_context;
    const QList<PreferenceSetting> m_settings;
    QTabWidget* m_pages = nullptr;
    ModemPortField* m_modemPort = nullptr;
    QCheckBox* m_runOnStartup = nullptr;
    QCheckBox* m_passwordBox = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QCheckBox* m_launcherSound = nullptr;
    FileLookup* m_launcherSoundLookup = nullptr;
    QCheckBox* m_remindBirthdays = nullptr;
    QCheckBox* m_playBirthdaySound = nullptr;
    FileLookup* m_birthdaySoundLookup = nullptr;
    QCheckBox* m_diaryBox = nullptr;
    QLineEdit* m_diaryEdit = nullptr;
    QSpinBox* m_checkMinutes = nullptr;
    QCheckBox* m_playEmailSound = nullptr;
    FileLookup* m_emailSoundLookup = nullptr;
    QCheckBox* m_checkOffline = nullptr;
};
