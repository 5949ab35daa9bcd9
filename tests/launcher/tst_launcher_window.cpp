/*
 * Drives the Launcher window inside an MDI area against LauncherApp's recorded shell, dialogs,
 * clock, connection and settings. Tests write events, open the window, then click its buttons or
 * call EventsTimerTimer directly to run one firing tick. They check what was launched, what stayed
 * stored, and what the list and title show. Wizard steps are scripted through WhenModal callbacks
 * that call finishWizard. The clock stands at 14:07:45, so an event at 14:07 on that day is due.
 */
#include "launcher/frm_add_launcher_event_wizard.h"
#include "launcher/frm_launcher.h"
#include "launcher_app.h"
#include "widgets/font_scale.h"
#include "widgets/help_viewer.h"
#include "widgets/wizard_frame_time_fields.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QDate today(2026, 12, 2); // the ManualClock's day; it reads 14:07:45

// Shows a launcher in an MDI sub-window the way the application does. area is declared first, so
// it exists before the initialisers call addSubWindow on it. The sub-window then owns the
// launcher, which is why launcher is a raw pointer.
struct Window {
    QMdiArea area;
    TFrmLauncher* launcher;
    QMdiSubWindow* frame;
    explicit Window(LauncherApp& app)
        : launcher(new TFrmLauncher(app.context))
        , frame(area.addSubWindow(launcher)) {
        launcher->load();
        area.resize(900, 600);
        area.show();
        frame->resize(800, 400);
        frame->show();
    }
    // Reads a cell through the list's model with the default display role, as text.
    QString cell(int row, int column) const {
        const QAbstractItemModel* model = launcher->list()->model();
        return model->data(model->index(row, column)).toString();
    }
};

// Walks the wizard from wherever it opened to Finish. The welcome page is only clicked past when
// it is shown. The time page only appears for some periods: with period 4 the name page follows
// the period page directly, while period 1 passes through the time page, which gets 07:00
// tomorrow.
void finishWizard(TFrmAddLauncherEventWizard* wizard, const QString& program, int period, const QString& name) {
    if (wizard->currentPage() == TFrmAddLauncherEventWizard::WelcomePage)
        wizard->nextButton()->click();
    wizard->fileEdit()->setText(program);
    wizard->nextButton()->click();
    wizard->periodButton(period)->setChecked(true);
    wizard->nextButton()->click();
    if (wizard->currentPage() == TFrmAddLauncherEventWizard::TimeSetupPage) {
        wizard->timeFields()->timeEdit()->setText(u"07:00"_s);
        wizard->timeFields()->dateEdit()->setDate(today.addDays(1));
        wizard->nextButton()->click();
    }
    wizard->nameEdit()->setText(name);
    wizard->finishButton()->click();
}
} // namespace

// The Launcher window: its list, its commands through the wizard, and the firing tick.
class TestLauncherWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theListShowsTheEventsAndTheirCount() {
        LauncherApp app;
        app.writeEvents({launcherEvent(u"Backup"_s, u"Daily"_s, today.addDays(1), u"07:00"_s, app.program()),
                         launcherEvent(u"Mail"_s, u"When Connect to Internet"_s, today, u"31:31"_s, app.program())});
        Window w(app);
        TFrmLauncher* window = w.launcher;
        // The title counts the events: plural here, "1 Event" for one and "No Events" for none.
        QCOMPARE(window->windowTitle(), u"Launcher [2 Events]"_s);
        // The minimum size is the given one scaled with the window's font.
        QCOMPARE(window->minimumSize(), FontScale::scaled(QSize(589, 215), window));
        QCOMPARE(window->helpTopic(), 7);
        QCOMPARE(window->selectedRow(), 0);
        QStringList headers;
        for (int c = 0; c < 5; ++c)
            headers.append(window->list()->model()->headerData(c, Qt::Horizontal).toString());
        QCOMPARE(headers, (QStringList{u"Event"_s, u"Date"_s, u"Time"_s, u"Period"_s, u"Program to Launch"_s}));
        QCOMPARE(w.cell(0, 1), u"12.03.2026"_s);
        QCOMPARE(w.cell(0, 2), u"07:00"_s);
        // An event without a moment shows neither date nor time.
        QCOMPARE(w.cell(1, 1), QString());
        QCOMPARE(w.cell(1, 2), QString());
        QCOMPARE(w.cell(1, 3), u"When Connect to Internet"_s);
        QCOMPARE(w.cell(1, 4), app.program());
        // The given widths, scaled by the font; date, time and period never narrower than they show.
        const std::array<int, 4> widths{116, 70, 40, 137};
        QTableView* list = window->list();
        const QAbstractItemView* cells = list;
        for (int c = 0; c < 4; ++c) {
            // The settings hold the scaled width, not the given one.
            const int stored = FontScale::scaled(widths.at(c), list);
            QCOMPARE(app.settings->read(Settings::LauncherColumnWidths.at(c)), stored);
            // Column 0 keeps the stored width as it is. The others widen to the larger of their
            // content and header hints when those exceed it.
            const int content =
                c == 0 ? 0
                       : std::max(cells->sizeHintForColumn(c), list->horizontalHeader()->sectionSizeHint(c));
            QCOMPARE(list->columnWidth(c), std::max(stored, content));
        }
        // The help button passes the window's topic to the actions seam.
        button(window, u"HelpButton"_s)->click();
        QCOMPARE(app.actions.helpTopics, QList<int>{7});
    }

    void addModifyAndRemoveThroughTheWizard() {
        LauncherApp app;
        Window w(app);
        TFrmLauncher* window = w.launcher;
        QCOMPARE(window->windowTitle(), u"Launcher [No Events]"_s);
        // WhenModal runs this callback on the wizard when it opens; done() then confirms the
        // callback ran.
        WhenModal<TFrmAddLauncherEventWizard> add([&](TFrmAddLauncherEventWizard* wizard) {
            finishWizard(wizard, app.program(), 4, u"At start"_s);
        });
        button(window, u"AddEventButton"_s)->click();
        QVERIFY(add.done());
        // QTRY_COMPARE lets the event loop run until the title reflects the added event.
        QTRY_COMPARE(window->windowTitle(), u"Launcher [1 Event]"_s);
        QCOMPARE(window->statusText(), u"New event has been added."_s);
        // Period 4 skips the time page, so the stored event keeps today's date and the 31:31 time
        // the wizard hands over for such periods. Its date cell stays empty.
        QCOMPARE(app.storedEvents(),
                 QList{launcherEvent(u"At start"_s, u"When Quillory Starts"_s, today, u"31:31"_s, app.program())});
        QCOMPARE(w.cell(0, 1), QString());

        WhenModal<TFrmAddLauncherEventWizard> modify([&](TFrmAddLauncherEventWizard* wizard) {
            QCOMPARE(wizard->windowTitle(), u"Modify Launcher Event Wizard"_s);
            finishWizard(wizard, app.program(), 1, u"Every morning"_s);
        });
        // Opens the same wizard on the selected row, titled for modifying.
        window->modifyEvent();
        QTRY_COMPARE(window->statusText(), u"Selected event has been modified."_s);
        // Period 1 is Daily. The time page set 07:00 tomorrow, which the date cell shows as
        // 12.03.2026.
        QCOMPARE(app.storedEvents(),
                 QList{launcherEvent(u"Every morning"_s, u"Daily"_s, today.addDays(1), u"07:00"_s, app.program())});
        QCOMPARE(w.cell(0, 1), u"12.03.2026"_s);
        // The selected event is saved counting from 1, so row 0 is stored as 1.
        QCOMPARE(app.settings->read(Settings::LauncherSelectedEvent), 1);

        // The answer is queued before removeEvent asks. The question quotes the event's name.
        app.dialogs.answerYes();
        window->removeEvent();
        QCOMPARE(app.dialogs.lastText(), u"Are you sure want to delete the event 'Every morning'?"_s);
        QCOMPARE(window->windowTitle(), u"Launcher [No Events]"_s);
        QCOMPARE(app.settings->read(Settings::LauncherEventCount), 0);
    }

    void aDueOneShotLaunchesAndIsDeletedAtTheEndOfItsTick() {
        LauncherApp app;
        app.config.playSoundOnLauncherEvents = true;
        const QString other = app.home.root() + u"/letter.txt"_s;
        // An empty file, so the document event has something to open; a missing file would be
        // logged.
        QFile(other).open(QIODevice::WriteOnly);
        app.writeEvents({launcherEvent(u"later"_s, u"Just Once"_s, today, u"20:00"_s, other),
                         launcherEvent(u"now"_s, u"Just Once"_s, today, u"14:07"_s, app.program()),
                         launcherEvent(u"also now"_s, u"Just Once"_s, today, u"14:07"_s, other)});
        Window w(app);
        TFrmLauncher* window = w.launcher;
        window->selectRow(0);
        QVERIFY(window->EventsTimer.isActive());
        // Calling the slot directly runs one tick without waiting for the timer.
        window->EventsTimerTimer();
        // Two events are due at 14:07, yet this tick starts only the first; "later" at 20:00 is
        // not due. The launched one-shot is deleted at the end of the tick, leaving two stored.
        QCOMPARE(app.shell.started, QStringList{app.program()});
        QCOMPARE(app.shell.soundsAtStart, QStringList{app.config.launcherSound});
        QCOMPARE(app.storedEvents().size(), 2);
        QCOMPARE(window->statusText(), u"Selected event has been deleted."_s);
        QCOMPARE(window->selectedRow(), 0); // the row above the deleted one
        QCOMPARE(window->windowTitle(), u"Launcher [2 Events]"_s);
        // The second of the minute on the next tick, without a question.
        app.clock.advanceSeconds(1);
        window->EventsTimerTimer();
        // The next tick, one second later, launches "also now" and deletes it too, leaving only
        // "later".
        QCOMPARE(app.shell.started.size(), 2);
        QCOMPARE(app.storedEvents(), QList{launcherEvent(u"later"_s, u"Just Once"_s, today, u"20:00"_s, other)});
        app.clock.advanceSeconds(1);
        // A third tick finds nothing due. The empty log shows that opening letter.txt also
        // succeeded.
        window->EventsTimerTimer();
        QCOMPARE(app.shell.started.size(), 2);
        QVERIFY(app.actions.logged.isEmpty());
    }

    void expiredOneShotsAreAskedAboutAndDeletedWhateverTheAnswer_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        // A one-shot at 09:00 today has only its time passed; one dated yesterday has its date
        // passed. The question names which of the two.
        QTest::newRow("time passed, yes") << today << true << u"time"_s;
        QTest::newRow("date passed, no") << today.addDays(-1) << false << u"date"_s;
    }
    void expiredOneShotsAreAskedAboutAndDeletedWhateverTheAnswer() {
        QFETCH(QDate, date);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        LauncherApp app;
        app.writeEvents({launcherEvent(u"Paper"_s, u"Just Once"_s, date, u"09:00"_s, app.program()),
                         launcherEvent(u"Daily"_s, u"Daily"_s, today.addDays(5), u"08:00"_s, app.program())});
        Window w(app);
        TFrmLauncher* window = w.launcher;
        window->selectRow(1);
        // The answer is set before the tick that asks.
        yes ? app.dialogs.answerYes() : app.dialogs.answerNo();
        window->EventsTimerTimer();
        QCOMPARE(app.dialogs.lastText(), u"The event 'Paper's "_s + question +
                                             u" is expired. Would you like to execute specified file now?"_s);
        // Only a yes launches the program, but the expired one-shot is removed either way.
        QCOMPARE(app.shell.started.size(), yes ? 1 : 0);
        QCOMPARE(app.storedEvents().size(), 1);
        // Row 1 was selected. After row 0 is removed the same event sits at row 0, and it stays
        // selected.
        QCOMPARE(window->selectedRow(), 0);
        QVERIFY(window->EventsTimer.isActive());
    }

    void periodicEventsMoveOnAndTheSelectionStays() {
        LauncherApp app;
        // The weekly event is 20 days late, the daily one is due this minute, and the start-up
        // event fires on the first tick.
        app.writeEvents({launcherEvent(u"Weekly"_s, u"Weekly"_s, today.addDays(-20), u"09:00"_s, app.program()),
                         launcherEvent(u"Now"_s, u"Daily"_s, today, u"14:07"_s, app.program()),
                         launcherEvent(u"Start"_s, u"When Quillory Starts"_s, today, u"31:31"_s, app.program())});
        Window w(app);
        TFrmLauncher* window = w.launcher;
        window->selectRow(2);
        window->EventsTimerTimer();
        // The daily event and the start-up event launched; the weekly one was caught up.
        QCOMPARE(app.shell.started.size(), 2);
        const QList<LauncherEvent> stored = app.storedEvents();
        // The weekly event's date is moved to today, and the daily one's to tomorrow, shown as
        // 12.03.2026.
        QCOMPARE(stored.at(0).date, today);
        QCOMPARE(stored.at(1).date, today.addDays(1));
        QCOMPARE(w.cell(1, 1), u"12.03.2026"_s);
        // Moving dates does not reorder rows, so row 2 stays selected.
        QCOMPARE(window->selectedRow(), 2);
        // A second tick in the same minute launches nothing. The daily event has moved on, and the
        // start-up event already fired, as firingState().started records.
        window->EventsTimerTimer();
        QCOMPARE(app.shell.started.size(), 2);
        QVERIFY(window->firingState().started);
    }

    void connectEventsFollowTheConnectionState() {
        LauncherApp app;
        app.writeEvents(
            {launcherEvent(u"Mail"_s, u"When Connect to Internet"_s, today, u"31:31"_s, app.program())});
        // Connected before the window opens, so the first tick already sees a connection.
        app.connection.setConnected(true);
        Window w(app);
        w.launcher->EventsTimerTimer();
        QCOMPARE(app.shell.started.size(), 1);
        // A connect event fires when the state turns connected, not on every tick while connected.
        // Staying connected or dropping the connection launches nothing; reconnecting launches
        // again, and the event is never deleted.
        w.launcher->EventsTimerTimer();
        app.connection.setConnected(false);
        w.launcher->EventsTimerTimer();
        app.connection.setConnected(true);
        w.launcher->EventsTimerTimer();
        QCOMPARE(app.shell.started.size(), 2);
        QCOMPARE(app.storedEvents().size(), 1);
    }

    void failuresAreLoggedAndTheTickCompletes() {
        LauncherApp app;
        app.config.playSoundOnLauncherEvents = true;
        // The sound file does not exist, so playing it fails, while the start-up program exists
        // and "Gone" is due at 14:07 with a missing program.
        app.config.launcherSound = app.home.root() + u"/missing.wav"_s;
        app.writeEvents({launcherEvent(u"Start"_s, u"When Quillory Starts"_s, today, u"31:31"_s, app.program()),
                         launcherEvent(u"Gone"_s, u"Just Once"_s, today, u"14:07"_s, u"/nonexistent/tool"_s)});
        Window w(app);
        TFrmLauncher* window = w.launcher;
        window->EventsTimerTimer();
        // The sound failed: logged and shown, and the program started all the same.
        QCOMPARE(app.shell.started, QStringList{app.program()});
        // Three lines are logged, the sound failure first and the missing program last; nothing is
        // reported to the user.
        QCOMPARE(app.actions.logged.size(), 3);
        QVERIFY(app.actions.logged.at(0).contains(u"missing.wav"_s));
        QCOMPARE(app.actions.logged.at(2), u"Launcher event 'Gone': '/nonexistent/tool' does not exist."_s);
        QVERIFY(app.actions.reported.isEmpty());
        // The tick completed: the start-up event is not tried again, the one-shot is gone.
        QCOMPARE(app.storedEvents().size(), 1);
        // The second tick starts nothing more.
        window->EventsTimerTimer();
        QCOMPARE(app.shell.started.size(), 1);
    }

    void theSharedTickRunsTheEventsTimer() {
        LauncherApp app;
        app.writeEvents({launcherEvent(u"Start"_s, u"When Quillory Starts"_s, today, u"31:31"_s, app.program())});
        Window w(app);
        // app.tick is the shared timer behind the window's EventsTimer. Starting it alone fires
        // the start-up event, which QTRY waits for.
        app.tick.start();
        QTRY_COMPARE(app.shell.started.size(), 1);
    }

    void closingMinimizesWhileEventsRemain() {
        LauncherApp app;
        app.writeEvents({launcherEvent(u"a"_s, u"Daily"_s, today.addDays(1), u"10:00"_s, app.program())});
        Window w(app);
        QPointer<TFrmLauncher> window = w.launcher;
        // A width changed by hand is saved when the window is closed.
        window->list()->setColumnWidth(3, 150);
        // While events remain, the close button only minimizes the sub-window; the window stays
        // alive and keeps ticking.
        button(window, u"CloseButton"_s)->click();
        QVERIFY(window);
        QVERIFY(w.frame->isMinimized());
        QVERIFY(window->EventsTimer.isActive());
        QCOMPARE(app.settings->read(Settings::LauncherColumnWidths.at(3)), 150);
        // Without the confirmation, removeEvent deletes at once. With no events left, closing the
        // frame destroys the window, which the QPointer then shows as null.
        app.config.confirmLauncherEventDeletion = false;
        window->removeEvent();
        w.frame->close();
        QTRY_VERIFY(!window);
    }
};

QTEST_MAIN(TestLauncherWindow)
#include "tst_launcher_window.moc"
