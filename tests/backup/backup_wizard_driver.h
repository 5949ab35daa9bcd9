/*
 * Drives the TFrmBackup wizard through its pages the way a user does. Each open creates a new
 * wizard over the fixture's context and shows it. Controls are found by object name, and dialog
 * answers are queued on the fixture before the click that opens the dialog. toBackup2 and
 * toRestore1 stop on the file-choice page and check that Next turns on only once a file is chosen.
 * deactivation reads four settings so a test can compare them before and after.
 */
#pragma once

#include "backup/wizard/frm_backup.h"
#include "child_window_fixture.h"
#include "core/settings_names.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

// Drives the Backup & Restore wizard of a child-window fixture as the user does: its pages,
// buttons and the file choices answered through the scripted dialogs.
struct BackupWizardDriver {
    // deactivation returns the values in this order, so comparisons depend on it.
    inline static const IntValue deactivationValues[] = {
        Settings::QuickDialDeactivation, Settings::ContactManagerDeactivation,
        Settings::QuickNoteDeactivation, Settings::DiaryDeactivation};

    ChildWindowFixture& fixture;
    std::unique_ptr<TFrmBackup> wizard;

    explicit BackupWizardDriver(ChildWindowFixture& app)
        : fixture(app) {}

    TFrmBackup& open() {
        // Assigning a new wizard destroys the one from the previous open.
        wizard = std::make_unique<TFrmBackup>(fixture.context, nullptr);
        wizard->show();
        return *wizard;
    }
    template <typename T> T* control(const QString& name) const {
        T* child = wizard->findChild<T*>(name);
        // qFatal ends the whole test process rather than failing one test, so a renamed control
        // stops every later test.
        if (!child)
            qFatal("No control %s", qPrintable(name));
        return child;
    }
    QPushButton* button(const QString& name) const { return control<QPushButton>(name); }
    void click(const QString& name) const { button(name)->click(); }
    int page() const {
        // The page is read from Notebook's currentIndex property and compared with TFrmBackup's
        // page numbers.
        return control<QWidget>(QStringLiteral("Notebook"))->property("currentIndex").toInt();
    }
    QList<int> deactivation() const {
        QList<int> values;
        for (const IntValue& value : deactivationValues)
            values.append(fixture.settings->read(value));
        return values;
    }
    // Welcome, then Backup1 with the sets as remembered, then Backup2 with the file chosen.
    void toBackup2(const QString& target, bool replaceAsked = false) {
        open();
        click(QStringLiteral("NextButton"));
        click(QStringLiteral("NextButton"));
        QCOMPARE(page(), int(TFrmBackup::Backup2Page));
        QVERIFY(!button(QStringLiteral("NextButton"))->isEnabled());
        // The answer is queued first because the save dialog opens inside the click. replaceAsked
        // adds the Yes for the question asked when the target already exists.
        fixture.dialogs.answerSaveFile(target);
        if (replaceAsked)
            fixture.dialogs.answerYes();
        click(QStringLiteral("BackupFileButton"));
        QVERIFY(button(QStringLiteral("NextButton"))->isEnabled());
    }
    void toRestore1(const QString& archive) {
        open();
        // Choosing Restore on the welcome page makes a single Next lead to Restore1.
        control<QRadioButton>(QStringLiteral("WelcomeRG_Restore"))->setChecked(true);
        click(QStringLiteral("NextButton"));
        QCOMPARE(page(), int(TFrmBackup::Restore1Page));
        QVERIFY(!button(QStringLiteral("NextButton"))->isEnabled());
        fixture.dialogs.answerOpenFile(archive);
        click(QStringLiteral("RestoreFileButton"));
        QVERIFY(button(QStringLiteral("NextButton"))->isEnabled());
    }
};
