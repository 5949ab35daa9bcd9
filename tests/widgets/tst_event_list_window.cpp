/*
 * Drives the shared event list window through TestEventWindow and TestWizard, in a fixture home
 * whose settings store holds the tests' event family. Each test builds an App, writes records
 * straight into the settings or adds them through the wizard, opens the window and then clicks,
 * types keys or calls its commands. WhenModal answers the wizard while it is open, and the
 * fixture's dialogs answer the deletion question. Results are read back from the window (title,
 * status, selection, columns) and from the stored records.
 */
#include "child_window_fixture.h"
#include "modal_driver.h"
#include "test_event_window.h"
#include "widgets/font_scale.h"
#include "widgets/help_viewer.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTest>

namespace {
// The day of the fixture's manual clock; the wizard stamps every event it finishes with this day.
const QDate today(2026, 12, 2); // the ManualClock's day

// By default the event is for the next day, so it is not yet due when the window's timer runs.
EventRecord testEvent(const QString& name, const QDate& date = today.addDays(1)) {
    return {name, date, u"10:00"_s, QString(), u"No"_s};
}

// A home whose store holds the tests' family; the deletion question is on.
struct App : ChildWindowFixture {
    App() {
        // A count of zero makes the family start empty whatever the store held before.
        settings->write(testFamily.records.count, 0);
        config.confirmLauncherEventDeletion = true;
    }
    void writeRecords(const QList<EventRecord>& records) {
        // A writer with no column names of its own, used only to append records to the settings;
        // setting the count back to 0 before load() replaces any earlier records instead of adding
        // to them.
        EventListStore writer(*settings, testFamily, {});
        settings->write(testFamily.records.count, 0);
        writer.load();
        for (const EventRecord& record : records)
            writer.append(record);
    }
    QList<EventRecord> storedRecords() const {
        QList<EventRecord> records;
        // Records are numbered from 1 to the stored count, the same numbers the window writes as
        // the selected event.
        for (int n = 1; n <= settings->read(testFamily.records.count); ++n)
            records.append(EventListStore::readRecord(*settings, testFamily, n));
        return records;
    }
    // Loads before hosting, puts the window in an MDI subwindow kept in frame, and gives the list
    // focus so key clicks reach it.
    TestEventWindow* openWindow() {
        auto* window = new TestEventWindow(context);
        window->load();
        frame = host(window);
        activate(window->list());
        return window;
    }
    QMdiSubWindow* frame = nullptr;
};

// Answers the test wizard: past the welcome page, the name typed, Finish.
void finishWizard(TestWizard* wizard, const QString& name) {
    // Next is clicked until the name page is reached, which skips the option page.
    while (wizard->currentPage() != TestWizard::NamePage)
        button(wizard, u"NextButton"_s)->click();
    child<QLineEdit>(wizard, u"NameEdit"_s)->setText(name);
    // Finish is enabled on the name page only when the name is not empty, so the text must be set
    // before the click.
    button(wizard, u"FinishButton"_s)->click();
}

void cancelWizard(TestWizard* wizard) {
    button(wizard, u"CancelButton"_s)->click();
}
} // namespace

// The list window every event list is built on, driven through a small window of the test's own.
class TestEventListWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theLoadNamesARecordItCannotRead_data() {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("every record read") << false;
        QTest::newRow("record 2 without its date") << true;
    }
    // The window opens with the events before a record it cannot read, names that record once
    // (the host shows what load() returns) and runs its timer on what it has.
    void theLoadNamesARecordItCannotRead() {
        QFETCH(bool, damaged);
        App app;
        app.writeRecords({testEvent(u"first"_s), testEvent(u"second"_s)});
        if (damaged)
            app.settings->remove(DateValue{testFamily.records.fieldPrefixes.at(1) + u"2"_s});
        auto* window = new TestEventWindow(app.context);
        const QString notice = window->load();
        app.host(window);
        if (damaged) {
            // The notice quotes the missing field name; events after the damaged record are
            // neither listed nor dropped from the settings.
            QCOMPARE(notice, u"Event 2 of the Tests cannot be read: Failed to get data for '%1'.\nThe events before "
                             u"it are listed; it and the events after it are kept in the settings as they are."_s
                                 .arg(testFamily.records.fieldPrefixes.at(1) + u"2"_s));
        } else {
            QCOMPARE(notice, QString());
        }
        QCOMPARE(window->windowTitle(), damaged ? u"Tests [1 Event]"_s : u"Tests [2 Events]"_s);
        QCOMPARE(window->selectedRow(), 0);
        QVERIFY(window->EventsTimer.isActive());
    }

    void addModifyAndRemove() {
        App app;
        TestEventWindow* window = app.openWindow();
        QCOMPARE(window->windowTitle(), u"Tests [No Events]"_s);
        QCOMPARE(window->statusText(), u"Ready."_s);

        WhenModal<TestWizard> add([](TestWizard* wizard) { finishWizard(wizard, u"first"_s); });
        button(window, u"AddEventButton"_s)->click();
        QVERIFY(add.done());
        // The wizard only hands the record over through the settings; QTRY waits until the window
        // has taken it in.
        QTRY_COMPARE(window->store().count(), 1);
        // The stored date is today and not the next day, because the wizard stamps the clock's
        // day.
        QCOMPARE(app.storedRecords(), QList<EventRecord>{testEvent(u"first"_s, today)});
        QCOMPARE(app.settings->read(testSelection), u"Add"_s);
        QCOMPARE(window->statusText(), u"New event has been added."_s);
        QCOMPARE(window->windowTitle(), u"Tests [1 Event]"_s);
        QCOMPARE(window->selectedRow(), 0);

        WhenModal<TestWizard> second([](TestWizard* wizard) { finishWizard(wizard, u"second"_s); });
        button(window, u"AddEventButton"_s)->click();
        QTRY_COMPARE(window->windowTitle(), u"Tests [2 Events]"_s);
        // A newly added event becomes the selected row, here row 1.
        QCOMPARE(window->selectedRow(), 1);

        // Modify the first: the wizard is told which record, and opens with its name.
        window->selectRow(0);
        WhenModal<TestWizard> modify([](TestWizard* wizard) {
            QCOMPARE(child<QLineEdit>(wizard, u"NameEdit"_s)->text(), u"first"_s);
            finishWizard(wizard, u"first, renamed"_s);
        });
        app.activate(window->list());
        // Ctrl+M runs Modify on the list; the selected event is written as record number 1 for row
        // 0.
        QTest::keyClick(window->list(), Qt::Key_M, Qt::ControlModifier);
        QTRY_COMPARE(window->statusText(), u"Selected event has been modified."_s);
        QCOMPARE(app.settings->read(testSelection), u"Modify"_s);
        QCOMPARE(app.settings->read(testSelectedEvent), 1);
        QCOMPARE(app.storedRecords().at(0).at(0).toString(), u"first, renamed"_s);
        QCOMPARE(window->windowTitle(), u"Tests [2 Events]"_s);

        // Remove with the question on: it quotes the event; No keeps it.
        window->selectRow(1);
        app.dialogs.answerNo();
        app.activate(window->list());
        QTest::keyClick(window->list(), Qt::Key_Delete);
        // The question quotes the event's name, and with No the count stays at 2.
        QCOMPARE(app.dialogs.lastText(), u"Are you sure want to delete the event 'second'?"_s);
        QCOMPARE(window->store().count(), 2);
        app.dialogs.answerYes();
        QTest::keyClick(window->list(), Qt::Key_Delete);
        QCOMPARE(window->statusText(), u"Selected event has been deleted."_s);
        QCOMPARE(window->windowTitle(), u"Tests [1 Event]"_s);
        // After row 1 goes, the selection moves to row 0, the only row left.
        QCOMPARE(window->selectedRow(), 0);

        // With the question off the event goes at once.
        app.config.confirmLauncherEventDeletion = false;
        button(window, u"RemoveEventButton"_s)->click();
        QCOMPARE(window->windowTitle(), u"Tests [No Events]"_s);
        // With the question off, the remaining event is deleted without a dialog and the stored
        // count drops to 0.
        QCOMPARE(app.settings->read(testFamily.records.count), 0);
        button(window, u"RemoveEventButton"_s)->click();
        // On an empty list Remove only reports in the status text.
        QCOMPARE(window->statusText(), u"No available event to delete."_s);
    }

    void commandsWithoutSelection() {
        App app;
        app.writeRecords({testEvent(u"a"_s)});
        TestEventWindow* window = app.openWindow();
        // Without a selection, Remove reports in the status line while Modify shows a message box,
        // which expectInform readies the fixture to answer.
        window->list()->clearSelection();
        button(window, u"RemoveEventButton"_s)->click();
        QCOMPARE(window->statusText(), u"No event is selected."_s);
        app.dialogs.expectInform();
        button(window, u"ModifyEventButton"_s)->click();
        QCOMPARE(app.dialogs.lastText(), u"You must select an item first in order to modify"_s);
        // A cancelled wizard adds nothing.
        WhenModal<TestWizard> cancel(cancelWizard);
        button(window, u"AddEventButton"_s)->click();
        QVERIFY(cancel.done());
        QCOMPARE(window->store().count(), 1);
    }

    void aModificationFollowsItsEventNotTheSelection() {
        App app;
        app.writeRecords({testEvent(u"first"_s), testEvent(u"second"_s)});
        TestEventWindow* window = app.openWindow();
        window->selectRow(1);
        // While the wizard is open, another row goes (as the due check may delete one).
        WhenModal<TestWizard> modify([&](TestWizard* wizard) {
            // Row 0 is "first"; deleting it moves "second" to row 0 while the wizard still holds
            // it.
            window->store().remove(0);
            finishWizard(wizard, u"second, later"_s);
        });
        window->modifyEvent();
        QTRY_COMPARE(window->statusText(), u"Selected event has been modified."_s);
        // The change lands on "second", the record the wizard opened, not on whatever row now sits
        // at its old index.
        QCOMPARE(app.storedRecords(), QList<EventRecord>{testEvent(u"second, later"_s, today)});

        // The event opened in the wizard goes itself: nothing changes.
        window->selectRow(0);
        WhenModal<TestWizard> gone([&](TestWizard* wizard) {
            // This time the deleted row is the very event open in the wizard.
            window->store().remove(0);
            finishWizard(wizard, u"too late"_s);
        });
        window->modifyEvent();
        QTRY_COMPARE(window->statusText(),
                     u"The event was removed while it was being modified; nothing was changed."_s);
        // Nothing is written back, so the store stays empty.
        QCOMPARE(app.storedRecords(), QList<EventRecord>{});
    }

    void keysAndTheContextMenuRunTheCommands() {
        App app;
        app.writeRecords({testEvent(u"a"_s)});
        TestEventWindow* window = app.openWindow();
        {
            WhenModal<TestWizard> add(cancelWizard);
            // Ctrl+A starts Add; the "Add" selection is written even though the wizard is then
            // cancelled.
            QTest::keyClick(window->list(), Qt::Key_A, Qt::ControlModifier);
            QVERIFY(add.done());
            QCOMPARE(app.settings->read(testSelection), u"Add"_s);
        }
        {
            app.activate(window->list());
            WhenModal<TestWizard> modify(cancelWizard);
            // Return on the list starts Modify of the selected row.
            QTest::keyClick(window->list(), Qt::Key_Return);
            QVERIFY(modify.done());
            QCOMPARE(app.settings->read(testSelection), u"Modify"_s);
        }
        button(window, u"HelpButton"_s)->click();
        QCOMPARE(app.actions.helpTopics, QList<int>{TestEventWindow::HelpTopic});
        // The list carries the window's help topic, so help asked from the list opens the same
        // page as the Help button.
        QCOMPARE(HelpViewer::helpTopic(window->list()), TestEventWindow::HelpTopic);
        QStringList menu;
        for (const QAction* action : window->list()->actions())
            menu.append(action->isSeparator() ? u"-"_s : action->text());
        // The list's context menu holds the commands in this order, with a separator before Add.
        QCOMPARE(menu, (QStringList{u"&Modify Event"_s, u"&Remove Event"_s, u"-"_s, u"&Add Event"_s}));
        QCOMPARE(button(window, u"CloseButton"_s)->text(), u"Clo&se"_s);
        QCOMPARE(button(window, u"RemoveEventButton"_s)->toolTip(), u"Remove selected event"_s);
    }

    void closingMinimizesWhileEventsRemain() {
        App app;
        app.writeRecords({testEvent(u"a"_s), testEvent(u"b"_s), testEvent(u"c"_s)});
        QPointer<TestEventWindow> window = app.openWindow();
        // Column widths are scaled to the font from the widths given to EventListWindow (150 for
        // the first).
        QCOMPARE(window->list()->columnWidth(0), FontScale::scaled(150, window->list()));
        window->list()->setColumnWidth(0, 222);
        // Close only minimizes the frame while events remain, and the width set just before is
        // saved then.
        button(window, u"CloseButton"_s)->click();
        QVERIFY(window);
        QVERIFY(app.frame->isMinimized());
        QCOMPARE(window->windowTitle(), u"Tests [3 Events]"_s);
        QCOMPARE(app.settings->read(TestEventWindow::columnWidths[0]), 222);

        app.config.confirmLauncherEventDeletion = false;
        for (int i = 0; i < 3; ++i)
            window->removeEvent();
        app.frame->close();
        // With no events left, closing the frame deletes the window, which QPointer shows by going
        // null.
        QTRY_VERIFY(!window);

        TestEventWindow* again = app.openWindow();
        QCOMPARE(again->windowTitle(), u"Tests [No Events]"_s);
        // A new window reads the saved 222 back instead of the default width.
        QCOMPARE(again->list()->columnWidth(0), 222);
    }

    void theFifthColumnFillsTheList() {
        App app;
        TestEventWindow* window = app.openWindow();
        QTableView* list = window->list();
        auto rest = [list] {
            int used = 0;
            for (int c = 0; c < 4; ++c)
                used += list->columnWidth(c);
            // The width left for the fifth column is the viewport width minus the four columns
            // before it.
            return list->viewport()->width() - used;
        };
        QTRY_COMPARE(list->columnWidth(4), rest());
        app.frame->resize(app.frame->width() + 120, app.frame->height());
        // After widening the frame by 120 the fifth column still takes up all that is left.
        QTRY_COMPARE(list->columnWidth(4), rest());
        QCOMPARE(list->model()->headerData(4, Qt::Horizontal).toString(), u"Mark"_s);
        QCOMPARE(window->minimumSize(), FontScale::scaled(QSize(500, 200), window));
    }

    void aModalDialogPausesTheTimerAndSaysWhenTheProgramEnded() {
        App app;
        TestEventWindow* window = app.openWindow();
        window->EventsTimer.start();
        bool activeMeanwhile = true;
        // With the pause asked for, the timer is stopped during the dialog and running again after
        // it; the call returns false because the program did not end.
        QVERIFY(!window->runModalClosedForExit([&] { activeMeanwhile = window->EventsTimer.isActive(); }, true));
        QVERIFY(!activeMeanwhile);
        QVERIFY(window->EventsTimer.isActive());
        // With the timer left running it stays active inside the dialog.
        QVERIFY(!window->runModalClosedForExit([&] { activeMeanwhile = window->EventsTimer.isActive(); }, false));
        QVERIFY(activeMeanwhile);
        QCOMPARE(app.actions.modalsRun, 2); // through the main window, which locks the tray

        // The program's exit closes the window while its dialog is open.
        QVERIFY(window->runModalClosedForExit([&] { window->closeForExit(); }, true));
    }
};

QTEST_MAIN(TestEventListWindow)
#include "tst_event_list_window.moc"
