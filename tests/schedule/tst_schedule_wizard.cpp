/*
 * Tests the add/modify schedule event wizard on its own, with no Schedule window: the checks on
 * time and date at Next, what Finish and Cancel leave behind, Back, the contact pickers, and the
 * layout file that remembers picker orders. init gives each test a fresh ScheduleApp, and cleanup
 * destroys the wizard before the app, so the wizard never outlives the context it was built from.
 * shownWizard writes the ScheduleSelection setting before constructing the wizard, which is how
 * Add or Modify is chosen; in Modify mode the ScheduleSelectedEvent setting, counted from 1, picks
 * the record. What Finish hands over is read back from the hand-off values in the settings.
 */
#include "contacts/contact_picker.h"
#include "core/settings_names.h"
#include "file_contents.h"
#include "widgets/wizard_frame_time_fields.h"
#include "schedule/frm_add_schedule_event_wizard.h"
#include "schedule/schedule_store.h"
#include "schedule_app.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using Wizard = TFrmAddScheduleEventWizard;

namespace {
const QDate today(2026, 12, 2);

void open(Wizard& wizard) {
    // Waiting until the wizard is exposed makes checks on focus and visibility reliable.
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
}

// From the welcome page to the page after the time and date.
void toNamePage(Wizard& wizard, const QString& kindRadio, const QString& time = u"09:30"_s) {
    if (wizard.currentPage() == Wizard::WelcomePage)
        button(&wizard, u"NextButton"_s)->click();
    child<QRadioButton>(&wizard, kindRadio)->setChecked(true);
    button(&wizard, u"NextButton"_s)->click();
    // Set as text, not typed, so entries with blanks such as " 7:30" reach the field unchanged.
    child<QLineEdit>(&wizard, u"TimeEdit"_s)->setText(time);
    child<OptionalDateEdit>(&wizard, u"DateEdit"_s)->setDate(today);
    button(&wizard, u"NextButton"_s)->click();
}
} // namespace

// The wizard's pages, their rules, the contact pickers and what Finish hands over.
class TestScheduleWizard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_app = std::make_unique<ScheduleApp>(); }
    void cleanup() {
        m_wizard.reset();
        m_app.reset();
    }

    // Each row gives the page reached after Next, the number of beeps, and whether a message box
    // appears: an incomplete time (a blank digit) beeps and stays put, while an out-of-range time
    // such as "24:00" or "12:60" informs and stays put.
    void theTimeIsCheckedOnNext_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<bool>("message");
        QTest::newRow("23:59 passes") << u"23:59"_s << int(Wizard::ReminderPage) << 0 << false;
        QTest::newRow("00:00 passes") << u"00:00"_s << int(Wizard::ReminderPage) << 0 << false;
        QTest::newRow("24:00 is refused") << u"24:00"_s << int(Wizard::DateTimePage) << 0 << true;
        QTest::newRow("a minute of 60") << u"12:60"_s << int(Wizard::DateTimePage) << 0 << true;
        QTest::newRow("7:30 with a blank first digit")
            << u" 7:30"_s << int(Wizard::DateTimePage) << 1 << false;
        QTest::newRow("one blank minute digit") << u"07:3 "_s << int(Wizard::DateTimePage) << 1 << false;
    }
    void theTimeIsCheckedOnNext() {
        QFETCH(QString, time);
        QFETCH(int, page);
        QFETCH(int, beeps);
        QFETCH(bool, message);
        // The expectation is set before Next, so the message box gets an answer.
        if (message)
            m_app->dialogs.expectInform();
        Wizard& wizard = shownWizard(u"Add"_s);
        toNamePage(wizard, u"ReminderRadio"_s, time);
        QCOMPARE(wizard.currentPage(), page);
        QCOMPARE(m_app->dialogs.beeps(), beeps);
        if (message)
            QCOMPARE(m_app->dialogs.lastText(), WizardTimeFields::invalidTimeMessage());
    }

    void nextWaitsForTimeAndDate() {
        Wizard& wizard = shownWizard(u"Add"_s);
        QCOMPARE(wizard.currentPage(), int(Wizard::WelcomePage));
        QVERIFY(!button(&wizard, u"BackButton"_s)->isEnabled());
        button(&wizard, u"NextButton"_s)->click();
        button(&wizard, u"NextButton"_s)->click();
        QCOMPARE(wizard.currentPage(), int(Wizard::DateTimePage));
        auto* time = child<QLineEdit>(&wizard, u"TimeEdit"_s);
        // The empty mask shows only its separator.
        QCOMPARE(time->displayText(), u"  :  "_s);
        QVERIFY(!button(&wizard, u"NextButton"_s)->isEnabled());
        // Typed digits fill the mask around the colon: "0815" reads "08:15".
        QTest::keyClicks(time, u"0815"_s);
        QCOMPARE(time->displayText(), u"08:15"_s);
        QVERIFY(!button(&wizard, u"NextButton"_s)->isEnabled()); // no date yet
        child<OptionalDateEdit>(&wizard, u"DateEdit"_s)->setDate(today);
        QVERIFY(button(&wizard, u"NextButton"_s)->isEnabled());
        QVERIFY(
            child<QLabel>(&wizard, u"CurrentTimeLabel"_s)->text().startsWith(u"Current Time: 14:07:45"_s));
    }

    // The name gives the range two-digit years map into.
    void twoDigitYearsAreTakenAs1950To2049() {
        OptionalDateEdit edit;
        // An empty edit has the null date as its value.
        QVERIFY(edit.isEmpty());
        QCOMPARE(edit.value(), QDate());
        QString text = u"12.02.26"_s;
        // "26" becomes 2026 and "50" becomes 1950.
        edit.fixup(text);
        QCOMPARE(text, u"12.02.2026"_s);
        text = u"12.02.50"_s;
        edit.fixup(text);
        QCOMPARE(text, u"12.02.1950"_s);
    }

    void finishHandsTheEventOver_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("kindRadio");
        QTest::newRow("add a reminder") << u"Add"_s << u"ReminderRadio"_s;
        QTest::newRow("modify into a business meeting") << u"Modify"_s << u"BusinessRadio"_s;
    }
    void finishHandsTheEventOver() {
        QFETCH(QString, mode);
        QFETCH(QString, kindRadio);
        m_app->writeRecords({makeEvent(u"x"_s, today, u"10:00"_s)});
        // Picks the only record, counted from 1, for the Modify row.
        m_app->settings->write(Settings::ScheduleSelectedEvent, 1);
        // Adding and modifying each have their own hand-off values.
        const auto& handOff = mode == u"Add"_s ? Settings::NewScheduleEvent : Settings::ModifyScheduleEvent;
        // Cleared first, so the true read after Finish proves that Finish set it.
        m_app->settings->write(handOff.waiting, false);
        Wizard& wizard = shownWizard(mode);
        toNamePage(wizard, kindRadio, u"18:45"_s);
        // The name page is the last page, and with an empty name neither Finish nor Next is
        // enabled.
        QVERIFY(!button(&wizard, u"FinishButton"_s)->isEnabled());
        QVERIFY(!button(&wizard, u"NextButton"_s)->isEnabled());
        child<QCheckBox>(&wizard, u"PlaySoundCheckBox"_s)->setChecked(false);
        if (kindRadio == u"ReminderRadio"_s)
            QTest::keyClicks(child<QPlainTextEdit>(&wizard, u"ReminderMemo"_s), u"Anna"_s);
        else
            child<QLineEdit>(&wizard, u"MeetingEdit"_s)->setText(u"Anna"_s);
        QVERIFY(button(&wizard, u"FinishButton"_s)->isEnabled());
        button(&wizard, u"FinishButton"_s)->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(m_app->settings->read(handOff.waiting), true);
        QCOMPARE(ScheduleStore::readHandOff(*m_app->settings, handOff),
                 makeEvent(u"Anna"_s, today, u"18:45"_s, kindRadio.chopped(5), u"No"_s));
    }

    void cancelWritesNothing() {
        m_app->settings->write(Settings::NewScheduleEvent.waiting, false);
        Wizard& wizard = shownWizard(u"Add"_s);
        toNamePage(wizard, u"CallRadio"_s);
        child<QLineEdit>(&wizard, u"CallEdit"_s)->setText(u"555"_s);
        button(&wizard, u"CancelButton"_s)->click();
        QCOMPARE(wizard.result(), int(QDialog::Rejected));
        // The waiting flag stays false, so nothing was handed over.
        QCOMPARE(m_app->settings->read(Settings::NewScheduleEvent.waiting), false);
    }

    void backKeepsTheTextsAndSwitchesFinishOff() {
        Wizard& wizard = shownWizard(u"Add"_s);
        toNamePage(wizard, u"AppointmentRadio"_s);
        // An appointment leads to the meet page.
        QCOMPARE(wizard.currentPage(), int(Wizard::MeetPage));
        child<QLineEdit>(&wizard, u"MeetEdit"_s)->setText(u"Ann"_s);
        QVERIFY(button(&wizard, u"FinishButton"_s)->isEnabled());
        button(&wizard, u"BackButton"_s)->click();
        QCOMPARE(wizard.currentPage(), int(Wizard::DateTimePage));
        // Finish is enabled only on the name page.
        QVERIFY(!button(&wizard, u"FinishButton"_s)->isEnabled());
        button(&wizard, u"NextButton"_s)->click();
        // The name typed before Back is still there.
        QCOMPARE(child<QLineEdit>(&wizard, u"MeetEdit"_s)->text(), u"Ann"_s);
        QVERIFY(button(&wizard, u"FinishButton"_s)->isEnabled());
    }

    void thePickerOrdersAreRemembered() {
        // (The welcome box is the frame's own: tests/widgets.)
        Wizard& first = shownWizard(u"Add"_s);
        // Only the call picker's order changes; the meet picker keeps its default.
        child<QRadioButton>(&first, u"CallBySurnameRadio"_s)->setChecked(true);
        button(&first, u"CancelButton"_s)->click();
        // Destroying the wizard is what writes its layout section.
        m_wizard.reset(); // closed and gone: what it keeps is in the layout file
        LayoutIni reread(m_app->home.folders().layoutIniPath());
        QVERIFY(reread.hasSection(u"TFrmAddScheduleEventWizard"_s));
        Wizard& wizard = shownWizard(u"Add"_s);
        QVERIFY(child<QRadioButton>(&wizard, u"CallBySurnameRadio"_s)->isChecked());
        QVERIFY(child<QRadioButton>(&wizard, u"MeetByNameRadio"_s)->isChecked());
    }

    void pickingAContactFillsTheField() {
        m_app->addContact(u"John"_s, u"Smith"_s);
        m_app->addContact(u"Mary"_s, u"Adams"_s);
        Wizard& wizard = shownWizard(u"Add"_s);
        toNamePage(wizard, u"CallRadio"_s);
        auto* grid = child<QTableView>(&wizard, u"CallGrid"_s);
        // Both contacts are listed, and with the by-name order the first column is the first name.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), u"First Name"_s);
        // Picking a row writes "first name, blank, surname" into the call field.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QCOMPARE(child<QLineEdit>(&wizard, u"CallEdit"_s)->text(), u"Mary Adams"_s);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QCOMPARE(child<QLineEdit>(&wizard, u"CallEdit"_s)->text(), u"John Smith"_s);
        // The field also takes a typed value, and a typed value is enough to enable Finish.
        child<QLineEdit>(&wizard, u"CallEdit"_s)->setText(u"+1 555 0134"_s); // a number by hand
        QVERIFY(button(&wizard, u"FinishButton"_s)->isEnabled());
    }

    void worksWithoutTheContactTable() {
        // Contacts.dat that cannot be opened: the pickers say so and a name is typed by hand.
        writeFile(m_app->home.folders().dataDir() + u"/Contacts.dat"_s, "not a table");
        Wizard& wizard = shownWizard(u"Add"_s);
        toNamePage(wizard, u"CallRadio"_s);
        QVERIFY(child<QLabel>(&wizard, u"CallFailure"_s)->text().startsWith(u"The contacts cannot be shown: "_s));
        // Without a table the picker has no table object, but the search box and the order radio
        // still respond.
        QVERIFY(!child<ContactPicker>(&wizard, u"CallPicker"_s)->table());
        QTest::keyClicks(child<QLineEdit>(&wizard, u"CallSearchEdit"_s), u"sm"_s);
        child<QRadioButton>(&wizard, u"CallBySurnameRadio"_s)->setChecked(true);
        child<QLineEdit>(&wizard, u"CallEdit"_s)->setText(u"+1 555 0134"_s);
        button(&wizard, u"FinishButton"_s)->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        // The first hand-off field holds the name that was typed.
        QCOMPARE(m_app->settings->read(StringValue{Settings::NewScheduleEvent.fieldNames.at(0)}), u"+1 555 0134"_s);
    }

    void searchingBySurnameIgnoresCase() {
        m_app->addContact(u"Zoe"_s, u"Turner"_s);
        // The lowercase surname tests how case is handled.
        m_app->addContact(u"Al"_s, u"smythe"_s);
        m_app->addContact(u"Bo"_s, u"Baker"_s);
        m_app->addContact(u"Cy"_s, u"Smith"_s);
        Wizard& wizard = shownWizard(u"Add"_s);
        toNamePage(wizard, u"AppointmentRadio"_s);
        child<QRadioButton>(&wizard, u"MeetBySurnameRadio"_s)->setChecked(true);
        auto* grid = child<QTableView>(&wizard, u"MeetGrid"_s);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), u"Surname"_s);
        QTest::keyClicks(child<QLineEdit>(&wizard, u"MeetSearchEdit"_s), u"sm"_s);
        // "sm" finds Smith rather than smythe: with case ignored, Smith comes first by surname
        // ("i" before "y").
        QCOMPARE(child<QLineEdit>(&wizard, u"MeetEdit"_s)->text(), u"Cy Smith"_s);
        // Still in record-number order, on the record found.
        QCOMPARE(grid->currentIndex().row(), 3);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), u"Turner"_s);
    }

    void theMeetingPageOffersColleaguesAndKeepsTheStoredPerson() {
        m_app->addContact(u"Al"_s, u"Friend"_s, u"Friends"_s);
        // A contact with no first name, used below to check the format of the name.
        m_app->addContact(QString(), u"Berg"_s, u"Colleagues"_s);
        m_app->addContact(u"Cy"_s, u"Cole"_s, u"Colleagues"_s);
        m_app->writeRecords({makeEvent(u"Board of directors"_s, today, u"10:00"_s, u"Business"_s)});
        m_app->settings->write(Settings::ScheduleSelectedEvent, 1);
        Wizard& wizard = shownWizard(u"Modify"_s);
        // The Modify wizard preselects the record's kind.
        QVERIFY(child<QRadioButton>(&wizard, u"BusinessRadio"_s)->isChecked());
        button(&wizard, u"NextButton"_s)->click(); // welcome
        button(&wizard, u"NextButton"_s)->click(); // kind
        // The stored time is shown already filled in.
        QCOMPARE(child<QLineEdit>(&wizard, u"TimeEdit"_s)->displayText(), u"10:00"_s);
        button(&wizard, u"NextButton"_s)->click();
        QCOMPARE(wizard.currentPage(), int(Wizard::MeetingPage));
        auto* edit = child<QLineEdit>(&wizard, u"MeetingEdit"_s);
        QCOMPARE(edit->text(), u"Board of directors"_s);
        QVERIFY(button(&wizard, u"FinishButton"_s)->isEnabled());
        auto* grid = child<QTableView>(&wizard, u"MeetingGrid"_s);
        // Only the two Colleagues contacts are listed, although the table holds three records, as
        // checked after Back.
        QCOMPARE(grid->model()->rowCount(), 2);
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QCOMPARE(edit->text(), u"Cy Cole"_s);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QCOMPARE(edit->text(), u"Berg"_s); // no first name: no leading blank
        button(&wizard, u"BackButton"_s)->click();
        QCOMPARE(child<ContactPicker>(&wizard, u"MeetingPicker"_s)->table()->recordCount(), 3);
    }

private:
    // A wizard to add or modify ("Add", "Modify") an event, shown; it lives until the next one.
    Wizard& shownWizard(const QString& selection) {
        // The previous wizard is destroyed before the setting changes, so only one wizard exists
        // at a time.
        m_wizard.reset();
        m_app->settings->write(Settings::ScheduleSelection, selection);
        // Created without a parent and owned only by m_wizard.
        m_wizard = std::make_unique<Wizard>(m_app->context, nullptr);
        open(*m_wizard);
        return *m_wizard;
    }

    std::unique_ptr<ScheduleApp> m_app;
    std::unique_ptr<Wizard> m_wizard;
};

QTEST_MAIN(TestScheduleWizard)
#include "tst_schedule_wizard.moc"
