/*
 * Drives the Schedule window as a user would: adding, modifying and removing events with the
 * wizard, the due check that opens pop-ups and snoozes or removes events, the questions about
 * expired events at start, and the list's column sizes. Each test builds a fresh ScheduleApp,
 * seeds records with writeRecords where it needs them, and opens the window through openSchedule.
 * Every modal dialog is answered by a WhenModal handler created before the action that opens it,
 * and every message box by an answer set on app.dialogs beforehand, so no step blocks. Results are
 * checked both in the window's store and in app.storedRecords(), so the in-memory list and the
 * saved records must agree.
 */
#include "schedule/frm_add_schedule_event_wizard.h"
#include "schedule/frm_schedule.h"
#include "schedule/frm_schedule_popup.h"
#include "schedule_app.h"
#include "text_fit.h"
#include "widgets/font_scale.h"
#include "widgets/wizard_frame_time_fields.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Every date below is derived from this one, so an event at 14:07 today is due on the first check
// and events on later days are not.
const QDate today(2026, 12, 2); // the ManualClock's day; it reads 14:07:45

// Answers the wizard: kind, time and date, then the name; Finish.
void fillWizard(TFrmAddScheduleEventWizard* wizard, const QString& kindRadio, const QString& time,
                const QDate& date, const QString& name) {
    // The welcome page is skipped only when the wizard opens on it, so the helper works from
    // either starting page.
    if (wizard->currentPage() == TFrmAddScheduleEventWizard::WelcomePage)
        button(wizard, u"NextButton"_s)->click();
    wizard->findChild<QRadioButton*>(kindRadio)->setChecked(true);
    button(wizard, u"NextButton"_s)->click();
    auto* timeEdit = wizard->findChild<QLineEdit*>(u"TimeEdit"_s);
    // Selecting first makes the keystrokes replace a time a modify wizard shows, instead of adding
    // to it; typed keys fill the field's mask, so "0930" reads "09:30".
    timeEdit->selectAll();
    QTest::keyClicks(timeEdit, time);
    wizard->findChild<OptionalDateEdit*>(u"DateEdit"_s)->setDate(date);
    button(wizard, u"NextButton"_s)->click();
    // A reminder keeps its text in a multi-line memo; for the other kinds the name field is
    // reached through the focus the name page gives it, so it need not be named per kind.
    if (kindRadio == u"ReminderRadio"_s) {
        auto* note = wizard->findChild<QPlainTextEdit*>(u"ReminderMemo"_s);
        note->setPlainText(name);
    } else {
        auto* edit = qobject_cast<QLineEdit*>(wizard->focusWidget());
        edit->setText(name);
    }
    button(wizard, u"FinishButton"_s)->click();
}

// The Schedule window, hosted in the fixture's MDI area.
TFrmSchedule* openSchedule(ScheduleApp& app) {
    // The records are loaded before the window is hosted, and the list is activated so that key
    // presses sent to it reach it.
    auto* window = new TFrmSchedule(app.context);
    window->load();
    app.host(window);
    app.activate(window->list());
    return window;
}
} // namespace

// The Schedule window driven as the user does: its wizard, its list, the due check. The list
// window it is built on has its own test (tests/widgets).
class TestScheduleWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addModifyAndRemoveThroughTheWizard() {
        ScheduleApp app;
        TFrmSchedule* window = openSchedule(app);
        QCOMPARE(window->windowTitle(), u"Schedule [No Events]"_s);
        QCOMPARE(window->statusText(), u"Ready."_s);

        // The handler runs once the click below opens the wizard modally; done() then confirms it
        // really ran.
        WhenModal<TFrmAddScheduleEventWizard> add([&](TFrmAddScheduleEventWizard* wizard) {
            QCOMPARE(wizard->windowTitle(), u"Add Schedule Event Wizard"_s);
            fillWizard(wizard, u"CallRadio"_s, u"0930"_s, today.addDays(1), u"555-0134"_s);
        });
        button(window, u"AddEventButton"_s)->click();
        QVERIFY(add.done());
        // Polled rather than compared once, so a store update that lands after the wizard closes
        // is still seen.
        QTRY_COMPARE(window->store().count(), 1);
        // Kind "Call" comes from CallRadio, and the typed "0930" is stored as "09:30"; the last
        // field is "Yes" although the helper never touches the sound box.
        const ScheduleEvent added{u"555-0134"_s, u"Call"_s, today.addDays(1), u"09:30"_s, u"Yes"_s};
        QCOMPARE(app.storedRecords(), QList{added});
        QCOMPARE(window->statusText(), u"New event has been added."_s);
        QCOMPARE(window->windowTitle(), u"Schedule [1 Event]"_s);
        QCOMPARE(window->selectedRow(), 0);
        // The window records the mode it opened the wizard in; the wizard test writes this same
        // setting to choose between adding and modifying.
        QCOMPARE(app.settings->read(Settings::ScheduleSelection), u"Add"_s);

        WhenModal<TFrmAddScheduleEventWizard> second([&](TFrmAddScheduleEventWizard* wizard) {
            fillWizard(wizard, u"ReminderRadio"_s, u"2359"_s, today, u"Two lines\nof note"_s);
        });
        button(window, u"AddEventButton"_s)->click();
        QTRY_COMPARE(window->windowTitle(), u"Schedule [2 Events]"_s);
        // The reminder's date (today) is earlier than the call's (tomorrow), yet it lands at row
        // 1: rows keep the order of insertion, not of date.
        QCOMPARE(window->selectedRow(), 1);

        // Modify the first: the wizard opens with its fields; the time changes.
        window->selectRow(0);
        WhenModal<TFrmAddScheduleEventWizard> modify([&](TFrmAddScheduleEventWizard* wizard) {
            QCOMPARE(wizard->windowTitle(), u"Modify Schedule Event Wizard"_s);
            // The modify wizard is handed the selected event as stored, equal to the one added
            // above.
            QCOMPARE(wizard->event(), added);
            fillWizard(wizard, u"CallRadio"_s, u"1015"_s, today.addDays(1), u"555-0134"_s);
        });
        app.activate(window->list());
        // Ctrl+M on the focused list opens the modify wizard.
        QTest::keyClick(window->list(), Qt::Key_M, Qt::ControlModifier);
        QTRY_COMPARE(window->statusText(), u"Selected event has been modified."_s);
        // The selected-event setting counts from 1, so row 0 is stored as 1.
        QCOMPARE(app.settings->read(Settings::ScheduleSelectedEvent), 1);
        QCOMPARE(window->store().at(0).time, u"10:15"_s);
        QCOMPARE(app.storedRecords().at(0).time, u"10:15"_s);

        // Remove with the confirmation on: the question quotes the event.
        window->selectRow(0);
        // The answer is set before Delete, so the confirmation box is answered without blocking.
        app.dialogs.answerYes();
        app.activate(window->list());
        QTest::keyClick(window->list(), Qt::Key_Delete);
        // The question quotes the event's name field.
        QCOMPARE(app.dialogs.lastText(), u"Are you sure want to delete the event '555-0134'?"_s);
        QCOMPARE(window->statusText(), u"Selected event has been deleted."_s);
        QCOMPARE(window->windowTitle(), u"Schedule [1 Event]"_s);
        QCOMPARE(app.storedRecords().at(0).name, u"Two lines\nof note"_s);
        // With the call gone, the reminder moves up to row 0 and stays selected.
        QCOMPARE(window->selectedRow(), 0);

        // Answering No leaves the event in place; the list still has focus from the activation
        // above.
        app.dialogs.answerNo();
        QTest::keyClick(window->list(), Qt::Key_Delete);
        QCOMPARE(window->store().count(), 1);

        // With confirmation off, the button deletes without asking.
        app.config.confirmScheduleEventDeletion = false;
        button(window, u"RemoveEventButton"_s)->click();
        QCOMPARE(window->windowTitle(), u"Schedule [No Events]"_s);
        QCOMPARE(app.settings->read(Settings::ScheduleEventCount), 0);
        // A remove on the empty list reports that there is nothing to delete.
        button(window, u"RemoveEventButton"_s)->click();
        QCOMPARE(window->statusText(), u"No available event to delete."_s);
    }

    void aModificationFollowsItsEventNotTheSelection() {
        ScheduleApp app;
        const ScheduleEvent first = makeEvent(u"first"_s, today, u"14:07"_s);
        const ScheduleEvent second = makeEvent(u"second"_s, today.addDays(1), u"10:00"_s);
        app.writeRecords({first, second});
        TFrmSchedule* window = openSchedule(app);
        // Row 1 is "second"; "first" is due at once, since it is at 14:07 today.
        window->selectRow(1);
        // While the wizard is open, the due check fires and removes the first event.
        WhenModal<TFrmAddScheduleEventWizard> modify([&](TFrmAddScheduleEventWizard* wizard) {
            // Nested inside the wizard's own modal handler: the due check runs while the wizard is
            // open, and dismissing the pop-up removes "first", which moves "second" from row 1 to
            // row 0.
            WhenModal<TFrmSchedulePopup> fired(
                [](TFrmSchedulePopup* popup) { button(popup, u"DismissButton"_s)->click(); });
            window->EventsTimerTimer();
            QVERIFY(fired.done());
            fillWizard(wizard, u"ReminderRadio"_s, u"1100"_s, today.addDays(2), u"second, later"_s);
        });
        window->modifyEvent();
        QTRY_COMPARE(window->statusText(), u"Selected event has been modified."_s);
        // The change lands on "second" even though its row shifted; "first" was removed, so only
        // one record remains.
        QCOMPARE(app.storedRecords(), QList{makeEvent(u"second, later"_s, today.addDays(2), u"11:00"_s)});

        // The event opened in the wizard is the one the due check removes: nothing changes.
        app.writeRecords({first});
        window->store().load();
        window->selectRow(0);
        WhenModal<TFrmAddScheduleEventWizard> gone([&](TFrmAddScheduleEventWizard* wizard) {
            WhenModal<TFrmSchedulePopup> fired(
                [](TFrmSchedulePopup* popup) { button(popup, u"DismissButton"_s)->click(); });
            window->EventsTimerTimer();
            // The wizard still finishes normally; the window must notice that its event has
            // disappeared.
            fillWizard(wizard, u"ReminderRadio"_s, u"1100"_s, today.addDays(2), u"too late"_s);
        });
        window->modifyEvent();
        QTRY_COMPARE(window->statusText(),
                     u"The event was removed while it was being modified; nothing was changed."_s);
        // The dismissal removed the event, and the dropped modification adds nothing back.
        QCOMPARE(app.storedRecords(), QList<ScheduleEvent>{});
    }

    void aDueEventFiresWithItsSoundAndCanBeSnoozed() {
        ScheduleApp app;
        // Only the 14:07 appointment is due at 14:07:45; "later" at 18:00 is not.
        app.writeRecords({makeEvent(u"later"_s, today, u"18:00"_s),
                          makeEvent(u"Ann Lee"_s, today, u"14:07"_s, u"Appointment"_s, u"Yes"_s)});
        TFrmSchedule* window = openSchedule(app);
        QVERIFY(window->EventsTimer.isActive());

        bool timerWasOff = false;
        WhenModal<TFrmSchedulePopup> snooze([&](TFrmSchedulePopup* popup) {
            // Captured while the pop-up is showing: the timer is stopped during the pop-up and
            // restarted after it.
            timerWasOff = !window->EventsTimer.isActive();
            QCOMPARE(popup->windowTitle(), u"Appointment Note"_s);
            // An appointment plays the configured appointment sound.
            QCOMPARE(app.sounds.currentFile(), app.config.appointmentSound);
            button(popup, u"RemindAgainButton"_s)->click();
        });
        window->EventsTimerTimer(); // 14:07:45
        QVERIFY(snooze.done());
        QVERIFY(timerWasOff);
        QCOMPARE(app.actions.modalsRun, 1); // the pop-up ran with the tray icon off
        QVERIFY(window->EventsTimer.isActive());
        // Remind Again moves the event from 14:07 to 14:12, five minutes on; it keeps its row, and
        // that row stays selected.
        QCOMPARE(window->store().at(1).time, u"14:12"_s);
        QCOMPARE(app.storedRecords().at(1).time, u"14:12"_s);
        QCOMPARE(window->selectedRow(), 1);

        // At 14:11:59 the snoozed event is not yet due; no handler is set, so the test depends on
        // no pop-up opening.
        app.clock.set(QDateTime(today, QTime(14, 11, 59)));
        window->EventsTimerTimer(); // not yet: no pop-up opens (none is driven)
        QCOMPARE(window->store().count(), 2);

        // At 14:12:00 exactly it is due again.
        app.clock.set(QDateTime(today, QTime(14, 12, 0)));
        WhenModal<TFrmSchedulePopup> dismiss(
            [](TFrmSchedulePopup* popup) { button(popup, u"DismissButton"_s)->click(); });
        window->EventsTimerTimer();
        QVERIFY(dismiss.done());
        QCOMPARE(app.storedRecords(), QList{makeEvent(u"later"_s, today, u"18:00"_s)});
        // A dismissed event is removed and reported as a deletion of the selected event.
        QCOMPARE(window->statusText(), u"Selected event has been deleted."_s);
        QCOMPARE(window->windowTitle(), u"Schedule [1 Event]"_s);
    }

    void theSharedTickRunsTheCheck() {
        ScheduleApp app;
        app.writeRecords({makeEvent(u"tick"_s, today, u"14:07"_s)});
        TFrmSchedule* schedule = openSchedule(app);
        WhenModal<TFrmSchedulePopup> dismiss(
            [](TFrmSchedulePopup* popup) { button(popup, u"DismissButton"_s)->click(); });
        // The fixture's shared tick drives the check, with no direct call to EventsTimerTimer.
        app.tick.start();
        QTRY_VERIFY(dismiss.done());
        QTRY_COMPARE(schedule->store().count(), 0);
    }

    void aBrokenSoundDoesNotSwallowTheReminder() {
        ScheduleApp app;
        // The sound file does not exist, so playing it fails.
        app.config.reminderSound = app.home.root() + u"/missing.wav"_s;
        app.writeRecords({makeEvent(u"note"_s, today, u"14:07"_s, u"Reminder"_s, u"Yes"_s)});
        TFrmSchedule* schedule = openSchedule(app);
        WhenModal<TFrmSchedulePopup> dismiss([&](TFrmSchedulePopup* popup) {
            // The status text names the failing file while the pop-up is still open.
            QVERIFY(schedule->statusText().contains(u"missing.wav"_s));
            button(popup, u"DismissButton"_s)->click();
        });
        schedule->EventsTimerTimer();
        QVERIFY(dismiss.done());
        // The failure goes into the log only and is not added to the reported list; the reminder
        // is still shown and removed.
        QCOMPARE(app.actions.logged.size(), 1);
        QVERIFY(app.actions.reported.isEmpty());
        QCOMPARE(schedule->store().count(), 0);
        QVERIFY(schedule->EventsTimer.isActive());
    }

    void expiredEventsAreAskedAboutOneAtATimeAtStart() {
        ScheduleApp app;
        // Left by an earlier run: one missed this morning, one yesterday, one still to come.
        app.writeRecords({makeEvent(u"Dentist"_s, today, u"10:00"_s, u"Appointment"_s),
                          makeEvent(u"Old"_s, today.addDays(-1), u"09:00"_s),
                          makeEvent(u"New year"_s, QDate(2027, 1, 1), u"00:00"_s)});
        TFrmSchedule* schedule = openSchedule(app);
        // Answering No still drops the expired event: three records become two.
        app.dialogs.answerNo();
        schedule->EventsTimerTimer();
        QCOMPARE(app.dialogs.lastText(),
                 u"The event 'Dentist's time is expired. Would you like to take a look at it?"_s);
        QCOMPARE(schedule->store().count(), 2);

        // Answering Yes shows the event in the pop-up before it is removed.
        app.dialogs.answerYes();
        WhenModal<TFrmSchedulePopup> look([](TFrmSchedulePopup* popup) {
            QCOMPARE(popup->windowTitle(), u"Reminder Note"_s);
            button(popup, u"DismissButton"_s)->click();
        });
        app.clock.advanceSeconds(1);
        schedule->EventsTimerTimer();
        QCOMPARE(app.dialogs.lastText(),
                 u"The event 'Old's date is expired. Would you like to take a look at it?"_s);
        QVERIFY(look.done());
        // "Dentist" and "Old" are both gone; only the future event remains.
        QCOMPARE(app.storedRecords(), QList{makeEvent(u"New year"_s, QDate(2027, 1, 1), u"00:00"_s)});

        app.clock.advanceSeconds(1);
        schedule->EventsTimerTimer(); // nothing more to ask
        // Two questions in all, one for each expired event; the future one is never asked about.
        QCOMPARE(app.dialogs.asked().size(), 2);
    }

    void theSchedulesColumnsHelpAndSize() {
        ScheduleApp app;
        app.writeRecords({makeEvent(u"a"_s, today.addDays(1), u"10:00"_s)});
        // Held by QPointer so the check after Close can prove the window was not deleted.
        QPointer<TFrmSchedule> window = openSchedule(app);
        QStringList captions;
        for (int column = 0; column < 5; ++column)
            captions.append(window->list()->model()->headerData(column, Qt::Horizontal).toString());
        QCOMPARE(captions, (QStringList{u"Event"_s, u"Kind"_s, u"Date"_s, u"Time"_s, u"Play Sound"_s}));
        // The given sizes, scaled by the font in use.
        for (int column = 0; column < 4; ++column)
            QCOMPARE(app.settings->read(Settings::ScheduleColumnWidths.at(column)),
                     FontScale::scaled(Settings::ScheduleColumnDefaultWidths.at(column), window->list()));
        // The minimum size is the given size scaled by the font, like the column widths.
        QCOMPARE(window->minimumSize(), FontScale::scaled(QSize(534, 215), window.data()));
        button(window, u"HelpButton"_s)->click();
        // Help opens topic 6.
        QCOMPARE(app.actions.helpTopics, QList<int>{6});
        // Closed with an event it stays, minimized, and its due check goes on.
        button(window, u"CloseButton"_s)->click();
        QVERIFY(window);
        QVERIFY(window->subWindow()->isMinimized());
        QCOMPARE(window->windowTitle(), u"Schedule [1 Event]"_s);
        QVERIFY(window->EventsTimer.isActive());
    }

    void columnsShowTheirWholeText_data() {
        QTest::addColumn<double>("fontScale");
        QTest::newRow("desktop font") << 1.0;
        QTest::newRow("2x scale") << 2.0;
    }

    // In the Fusion style and at 2x scale the kind, date, time and "Play Sound" are never cut.
    void columnsShowTheirWholeText() {
        QFETCH(double, fontScale);
        // The larger font stays in effect until the end of the test.
        LargerFont font(fontScale);
        ScheduleApp app;
        app.writeRecords({makeEvent(u"Dentist"_s, QDate(2026, 12, 24), u"15:30"_s,
                                    ScheduleKinds::appointment(), u"Yes"_s)});
        TFrmSchedule* window = openSchedule(app);
        QTableView* list = window->list();
        QTRY_VERIFY(list->isVisible());
        const QAbstractItemView* cells = list; // the table view hides its cells' width hint
        // The kind, date and time columns (1 to 3) must fit both their widest cell and their
        // header.
        for (int column = 1; column < 4; ++column) {
            QVERIFY2(list->columnWidth(column) >= cells->sizeHintForColumn(column),
                     qPrintable(QString::number(column)));
            QVERIFY(list->columnWidth(column) >= list->horizontalHeader()->sectionSizeHint(column));
        }
        // The time column shows the stored "15:30" in full.
        QCOMPARE(list->model()->index(0, 3).data().toString(), u"15:30"_s);
        // Polled, since the last column may be sized only after the view settles.
        QTRY_VERIFY(list->columnWidth(4) >= list->horizontalHeader()->sectionSizeHint(4));
        // The minimum width scales with the font as well.
        QCOMPARE(window->minimumWidth(), FontScale::scaled(534, window));
    }
};

QTEST_MAIN(TestScheduleWindow)
#include "tst_schedule_window.moc"
