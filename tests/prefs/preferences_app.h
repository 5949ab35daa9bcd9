#pragma once

#include "child_window_fixture.h"
#include "core/settings_names.h"
#include "modal_driver.h"
#include "prefs/frm_preferences.h"
#include "prefs/preference_control.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <memory>

// The Preferences dialog as the main window opens it, over a store whose defaults were
// written at start; the controls read and set by their names, whatever their kind.
struct PreferencesApp : ChildWindowFixture {
    std::unique_ptr<TFrmPreferences> dialog;

    PreferencesApp() {
        config.load(*settings, home.folders());
        settings->write(Settings::FloatLeftX, QStringLiteral("0"));
        settings->write(Settings::FloatRight, QStringLiteral("0"));
    }

    TFrmPreferences& open() {
        dialog = std::make_unique<TFrmPreferences>(context, nullptr);
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog.get()))
            qWarning("the Preferences dialog was not shown");
        return *dialog;
    }
    template <typename W> W* control(const QString& name) const { return child<W>(dialog.get(), name); }
    QPushButton* pushButton(const QString& name) const { return button(dialog.get(), name); }

    // OK with the restart notice expected: true when the dialog saved and closed.
    bool pressOkAndSave() {
        dialogs.expectInform();
        pushButton(QStringLiteral("OKButton"))->click();
        return dialog->result() == QDialog::Accepted && !dialog->isVisible() &&
               dialogs.lastText() == TFrmPreferences::restartMessage();
    }
    // OK that must be refused with a warning: true when the dialog stayed open.
    bool pressOkAndBeRefused() {
        dialogs.expectWarn();
        pushButton(QStringLiteral("OKButton"))->click();
        return dialog->isVisible() && dialogs.allAnswered();
    }

    QVariant shown(const QString& name) const { return PreferenceControl::value(control<QWidget>(name)); }
    void enter(const QString& name, const QVariant& value) const {
        PreferenceControl::setValue(control<QWidget>(name), value);
    }
};
