/*
 * Tests the dialog that picks an e-mail address from the contacts. It covers how the name line is
 * built, searching by first name or surname, how the pick buttons follow the current contact's
 * addresses, and the column headings. It also checks that a pick reaches a separate waiting "To"
 * box through the settings store and a poll that is started after the dialog closes. Finally, it
 * checks that the search mode and text are restored the next time the dialog opens.
 */
#include "contacts/contact_picker.h"
#include "contacts/email_pick_poll.h"
#include "contacts/frm_email_popup.h"
#include "contacts_app.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "modal_driver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
// Three contacts: one with both addresses, one with only a primary address, and one with only a
// middle name, so no name line and no address.
QList<ContactFields> addressBook() {
    return {
        {{u"FirstName"_s, u"Anne"_s}, {u"MiddleName"_s, u"Marie"_s}, {u"SurName"_s, u"Lee"_s},
         {u"EmailAddress1"_s, u"anne@example.org"_s}, {u"EmailAddress2"_s, u"anne.lee@example.net"_s}},
        {{u"FirstName"_s, u"Ödön"_s}, {u"SurName"_s, u"Kovács"_s}, {u"EmailAddress1"_s, u"odon@example.org"_s}},
        {{u"MiddleName"_s, u"Only"_s}},
    };
}

// Finds a dialog label by its object name and returns its text.
QString labelText(QWidget* dialog, const char* name) {
    return child<QLabel>(dialog, QLatin1String(name))->text();
}
} // namespace

class TestEmailPopup : public QObject {
    Q_OBJECT
private slots:
    // The name line joins first, middle and surname with spaces, skipping an empty middle name.
    // With no first name, it is a space plus the surname and the middle name is dropped. With
    // neither first name nor surname, it is "No name available".
    void nameLine_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("line");
        QTest::newRow("all three") << u"Anne"_s << u"Marie"_s << u"Lee"_s << u"Anne Marie Lee"_s;
        QTest::newRow("first and surname") << u"Anne"_s << QString() << u"Lee"_s << u"Anne Lee"_s;
        QTest::newRow("surname only") << QString() << u"Marie"_s << u"Lee"_s << u" Lee"_s;
        QTest::newRow("middle name only") << QString() << u"Marie"_s << QString() << u"No name available"_s;
        QTest::newRow("none") << QString() << QString() << QString() << u"No name available"_s;
    }
    void nameLine() {
        QFETCH(QString, first);
        QFETCH(QString, middle);
        QFETCH(QString, surname);
        QFETCH(QString, line);
        QCOMPARE(TFrmEmailPopup::nameLine(first, middle, surname), line);
    }

    void searchAndButtons() {
        ContactsApp app;
        app.addContacts(addressBook());
        TFrmEmailPopup dialog(app.context, nullptr);
        QCOMPARE(dialog.windowTitle(), u"Get e-mail address from database..."_s);
        QVERIFY(child<QRadioButton>(&dialog, u"ByNameRadio"_s)->isChecked());
        // The dialog starts searching by name on the first contact, who has both addresses, so
        // both pick buttons are enabled.
        QCOMPARE(labelText(&dialog, "NameLabel"), u"Anne Marie Lee"_s);
        QVERIFY(button(&dialog, u"PickButton"_s)->isEnabled());
        QVERIFY(button(&dialog, u"Pick2Button"_s)->isEnabled());

        child<QRadioButton>(&dialog, u"BySurnameRadio"_s)->setChecked(true);
        auto* search = child<QLineEdit>(&dialog, u"SearchEdit"_s);
        // Searching by surname for "kov" lands on Kovács. He has no second address, so the
        // secondary label is empty and the second pick button is disabled.
        search->setText(u"kov"_s);
        QCOMPARE(labelText(&dialog, "NameLabel"), u"Ödön Kovács"_s);
        QCOMPARE(labelText(&dialog, "PrimaryEmailLabel"), u"odon@example.org"_s);
        QCOMPARE(labelText(&dialog, "SecondaryEmailLabel"), QString());
        QVERIFY(button(&dialog, u"PickButton"_s)->isEnabled());
        QVERIFY(!button(&dialog, u"Pick2Button"_s)->isEnabled());

        // The grid shows the contacts in record order with the surname first.
        auto* grid = child<QTableView>(&dialog, u"Grid"_s);
        // The first column heading follows the search mode: Surname when searching by surname,
        // First Name when searching by name.
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), u"Surname"_s);
        QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), u"Secondary Address"_s);
        // In record order Kovács is row 1.
        QCOMPARE(grid->currentIndex().row(), 1);
        child<QRadioButton>(&dialog, u"ByNameRadio"_s)->setChecked(true);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), u"First Name"_s);

        // Row 2 is the contact with only a middle name, so the name line falls back and the
        // primary pick button is disabled.
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QCOMPARE(labelText(&dialog, "NameLabel"), u"No name available"_s);
        QVERIFY(!button(&dialog, u"PickButton"_s)->isEnabled());
    }

    void pickHandedToTheWaitingWindow_data() {
        QTest::addColumn<QString>("pickButton");
        QTest::addColumn<QString>("address");
        QTest::newRow("primary") << u"PickButton"_s << u"anne@example.org"_s;
        QTest::newRow("secondary") << u"Pick2Button"_s << u"anne.lee@example.net"_s;
        // An empty button name means the dialog is closed without a pick. The address expected
        // afterwards is then the one seeded before it opened.
        QTest::newRow("closed without a pick") << QString() << u"before@example.org"_s;
    }
    void pickHandedToTheWaitingWindow() {
        QFETCH(QString, pickButton);
        QFETCH(QString, address);
        ContactsApp app;
        app.addContacts(addressBook());
        // The seeded value shows whether closing without a pick leaves the stored address
        // unchanged.
        app.settings->write(Settings::PickedEmailAddress, u"before@example.org"_s);
        // The waiting window: a "To" box filled from the pick once the picker has closed.
        QLineEdit to;
        EmailPickPoll poll(*app.settings, app.actions, &to);
        connect(&poll, &EmailPickPoll::picked, &to, &QLineEdit::setText);

        // The driver acts on the dialog once it runs modally, because pick() blocks until the
        // dialog closes. It either rejects the dialog or clicks the named button.
        WhenModal<TFrmEmailPopup> driver([&pickButton](TFrmEmailPopup* dialog) {
            if (pickButton.isEmpty())
                dialog->reject();
            else
                QTest::mouseClick(button(dialog, pickButton), Qt::LeftButton);
        });
        TFrmEmailPopup::pick(app.context, nullptr);
        QVERIFY(driver.done());
        QCOMPARE(app.actions.modalsRun, 1); // with the tray icon off
        // The poll is started only after the picker has closed, so it sees whatever the dialog
        // left in the store.
        poll.start();

        if (pickButton.isEmpty()) {
            // Waits twice the poll delay so the poll has had a chance to run. The box must stay
            // empty and the EmailPick key must never have been written.
            QTest::qWait(2 * EmailPickPoll::DelayMs);
            QCOMPARE(to.text(), QString());
            QVERIFY(!app.settings->exists(Settings::EmailPick));
        } else {
            // Waits until the poll delivers the address to the box. EmailPick then reads false.
            QTRY_COMPARE(to.text(), address);
            QCOMPARE(app.settings->read(Settings::EmailPick), false);
        }
        // Holds the picked address, or the seeded one when nothing was picked.
        QCOMPARE(app.settings->read(Settings::PickedEmailAddress), address);
    }

    void choicesKeptInTheLayoutFile() {
        ContactsApp app;
        app.addContacts(addressBook());
        {
            TFrmEmailPopup dialog(app.context, nullptr);
            child<QRadioButton>(&dialog, u"ByNameRadio"_s)->setChecked(true);
            child<QLineEdit>(&dialog, u"SearchEdit"_s)->setText(u"Öd"_s);
            // The choices are kept even though the first dialog is rejected rather than accepted.
            dialog.reject();
        }
        TFrmEmailPopup dialog(app.context, nullptr);
        QVERIFY(child<QRadioButton>(&dialog, u"ByNameRadio"_s)->isChecked());
        QCOMPARE(child<QLineEdit>(&dialog, u"SearchEdit"_s)->text(), u"Öd"_s);
        // The restored search text is applied again on opening, so the dialog lands on Ödön
        // Kovács.
        QCOMPARE(labelText(&dialog, "NameLabel"), u"Ödön Kovács"_s);
    }
};

// QTEST_MAIN creates a full application object, which the dialogs and the "To" box need.
QTEST_MAIN(TestEmailPopup)
#include "tst_email_popup.moc"
