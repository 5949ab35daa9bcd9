/*
 * Runs the Schedule window's iCalendar menu: export the store's events, import a file's events,
 * and export birthdays from the data folder. Each click handler first runs its dialogs on the GUI
 * thread. It then calls start(), which disables all three actions, and hands the file work to
 * runInWorker(). The done callback runs on this object's thread and calls end() on every path;
 * end() re-enables the actions, shows a status and emits finished(). m_busy makes a click during a
 * running command return at once, and m_folder remembers the last chosen folder for the next file
 * dialog.
 */
#include "schedule_calendar_commands.h"

#include "frm_schedule.h"

#include "core/app_context.h"
#include "core/app_folders.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "core/guarded_slot.h"
#include "core/worker_outcome.h"
#include "exchange/birthday_calendar.h"
#include "exchange/schedule_calendar.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMenu>
#include <QSaveFile>
#include <QTimeZone>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

// One filter serves both the save and the open dialogs; its first entry matches .ics and .ical.
const QString filter = u"iCalendar files (*.ics *.ical);;All files (*)"_s;
const QString exportTitle = u"Export to iCalendar"_s;
const QString importTitle = u"Import iCalendar"_s;
const QString birthdaysTitle = u"Export birthdays to iCalendar"_s;

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves an existing file as it was. A failed open, a short write or a failed commit each throws
// AppError with the file's error text.
void writeFile(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw AppError(u"\"%1\" cannot be written: %2"_s.arg(path, file.errorString()));
}

// The whole file is read into memory. Only a failure to open throws.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(u"\"%1\" cannot be read: %2"_s.arg(path, file.errorString()));
    return file.readAll();
}

// The hint serves as both tooltip and status-bar tip.
QAction* command(QObject* parent, const QString& name, const QString& text, const QString& hint) {
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    return action;
}

// Runs work on a worker thread; done gets its result, or the message that stopped it.
template <typename T, typename Work, typename Done>
void runInWorker(QObject* owner, Work work, Done done) {
    // The watcher is a child of the owner, so the destructor can find it with findChildren() and
    // wait for it. deleteLater() only defers deletion, so result() is still valid on the next
    // line.
    auto* watcher = new QFutureWatcher<WorkerOutcome<T>>(owner);
    // Using the owner as context delivers done on the owner's thread, never on the worker's.
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done] {
        watcher->deleteLater();
        done(watcher->result());
    });
    // The work runs on Qt's global thread pool. attemptWork<T> wraps it into a WorkerOutcome<T>
    // holding either the result or a QString message.
    watcher->setFuture(QtConcurrent::run([work] { return attemptWork<T>(work); }));
}

// With 2 events imported and one past entry "Old", this gives "2 event(s) imported.", a blank
// line, "In the past, not imported:" and "Old". The skipped list follows in the same form.
QString importSummary(int imported, const ScheduleCalendar::ReadResult& result) {
    QString text = u"%1 event(s) imported."_s.arg(imported);
    if (!result.past.isEmpty())
        text += u"\n\nIn the past, not imported:\n"_s + result.past.join(u'\n');
    if (!result.skipped.isEmpty())
        text += u"\n\nSkipped:\n"_s + result.skipped.join(u'\n');
    return text;
}

} // namespace

// The object is a child of the window and dies with it. The actions are also the window's
// children, not this object's.
ScheduleCalendarCommands::ScheduleCalendarCommands(TFrmSchedule& window, AppContext& context)
    : QObject(&window)
    , m_window(window)
    , m_context(context) {
    ExportICalendarAction = command(&window, u"ExportICalendarAction"_s, u"&Export to iCalendar..."_s,
                                    u"Write the events to an iCalendar file"_s);
    ImportICalendarAction = command(&window, u"ImportICalendarAction"_s, u"&Import iCalendar..."_s,
                                    u"Add the events of an iCalendar file"_s);
    ExportBirthdaysAction = command(&window, u"ExportBirthdaysAction"_s, u"Export &birthdays to iCalendar..."_s,
                                    u"Write the contacts' birthdays as a yearly calendar"_s);
    guardedConnect(ExportICalendarAction, &QAction::triggered, this, &ScheduleCalendarCommands::exportClick,
                   context.actions);
    guardedConnect(ImportICalendarAction, &QAction::triggered, this, &ScheduleCalendarCommands::importClick,
                   context.actions);
    guardedConnect(ExportBirthdaysAction, &QAction::triggered, this,
                   &ScheduleCalendarCommands::exportBirthdaysClick, context.actions);
}

// A worker still writing a file is let finish, so no file is cut off half-way.
ScheduleCalendarCommands::~ScheduleCalendarCommands() {
    // This blocks the GUI thread until each pending worker returns.
    const auto watchers = findChildren<QFutureWatcherBase*>();
    for (QFutureWatcherBase* watcher : watchers)
        watcher->waitForFinished();
}

QToolButton* ScheduleCalendarCommands::button(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(u"ICalendarButton"_s);
    button->setText(u"i&Calendar"_s);
    button->setToolTip(u"Exchange events with calendar programs"_s);
    // InstantPopup opens the menu on any click. The menu holds the same action objects, so start()
    // greys its entries too.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* menu = new QMenu(button);
    menu->addActions({ExportICalendarAction, ImportICalendarAction, ExportBirthdaysAction});
    button->setMenu(menu);
    return button;
}

void ScheduleCalendarCommands::start() {
    m_busy = true;
    for (QAction* action : {ExportICalendarAction, ImportICalendarAction, ExportBirthdaysAction})
        action->setEnabled(false);
}

void ScheduleCalendarCommands::end(const QString& status) {
    m_busy = false;
    for (QAction* action : {ExportICalendarAction, ImportICalendarAction, ExportBirthdaysAction})
        action->setEnabled(true);
    m_window.showStatus(status);
    Q_EMIT finished();
}

// The first time, the dialog starts at the bare file name. After a save to "/data/cal/x.ics" it
// starts at "/data/cal/schedule.ics". A cancelled dialog returns empty and leaves m_folder
// unchanged.
QString ScheduleCalendarCommands::askSavePath(const QString& title, const QString& fileName) {
    const QString start = m_folder.isEmpty() ? fileName : m_folder + u'/' + fileName;
    const QString path = m_context.dialogs.saveFileName(&m_window, title + u"..."_s, start, filter);
    if (!path.isEmpty())
        m_folder = QFileInfo(path).absolutePath();
    return path;
}

void ScheduleCalendarCommands::exportClick() {
    if (m_busy)
        return;
    // The events are copied on the GUI thread into the worker's lambda, so later edits to the
    // store do not reach this export. An empty list only informs and asks for no file.
    const QList<ScheduleEvent> events = m_window.store().events();
    if (events.isEmpty()) {
        m_context.dialogs.inform(&m_window, exportTitle, u"There are no events to export."_s);
        return;
    }
    const QString path = askSavePath(exportTitle, u"schedule.ics"_s);
    if (path.isEmpty())
        return;
    start();
    // The time zone is read here, not on the worker, and passed into the write.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    runInWorker<int>(
        this,
        [events, zone, path] {
            writeFile(path, ScheduleCalendar::write(events, zone));
            return int(events.size());
        },
        [this](const WorkerOutcome<int>& outcome) {
            // end() comes before the warning, so the actions are enabled again and finished() is
            // emitted before the modal box opens.
            if (const auto* error = std::get_if<QString>(&outcome)) {
                end(u"Nothing exported."_s);
                m_context.dialogs.warn(&m_window, exportTitle, *error);
                return;
            }
            end(u"%1 event(s) exported."_s.arg(std::get<int>(outcome)));
        });
}

void ScheduleCalendarCommands::importClick() {
    if (m_busy)
        return;
    const QString path =
        m_context.dialogs.openFileName(&m_window, importTitle + u"..."_s, m_folder, filter);
    if (path.isEmpty())
        return;
    // Import does not use askSavePath(), so the chosen folder is remembered here.
    m_folder = QFileInfo(path).absolutePath();
    start();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The application clock's time goes to the reader, which uses it to sort events into the past
    // list.
    const QDateTime now = m_context.clock.now();
    runInWorker<ScheduleCalendar::ReadResult>(
        this, [path, zone, now] { return ScheduleCalendar::read(readFile(path), path, zone, now); },
        [this](const WorkerOutcome<ScheduleCalendar::ReadResult>& outcome) {
            Dialogs& dialogs = m_context.dialogs;
            if (const auto* error = std::get_if<QString>(&outcome)) {
                end(u"Nothing imported."_s);
                dialogs.warn(&m_window, importTitle, *error);
                return;
            }
            const auto& result = std::get<ScheduleCalendar::ReadResult>(outcome);
            // The append happens on the GUI thread. If it fails with AppError, nothing is added
            // and the count is not reported.
            try {
                m_window.store().appendAll(result.events);
            } catch (const AppError& error) {
                end(u"Nothing imported."_s);
                dialogs.warn(&m_window, importTitle, error.message());
                return;
            }
            // The status counts only the appended events. The summary box appears only when some
            // entries were past or skipped.
            end(u"%1 event(s) imported."_s.arg(result.events.size()));
            if (!result.past.isEmpty() || !result.skipped.isEmpty())
                dialogs.inform(&m_window, importTitle, importSummary(int(result.events.size()), result));
        });
}

void ScheduleCalendarCommands::exportBirthdaysClick() {
    if (m_busy)
        return;
    const QString path = askSavePath(birthdaysTitle, u"birthdays.ics"_s);
    if (path.isEmpty())
        return;
    start();
    // The data folder is read on the GUI thread. The worker builds the calendar from it, writes
    // the file and returns the birthday count, which may be 0.
    const QString dataDir = m_context.folders.dataDir();
    runInWorker<int>(
        this,
        [dataDir, path] {
            const BirthdayCalendar::Result feed = BirthdayCalendar::write(dataDir);
            writeFile(path, feed.calendar);
            return feed.birthdays;
        },
        [this](const WorkerOutcome<int>& outcome) {
            if (const auto* error = std::get_if<QString>(&outcome)) {
                end(u"Nothing exported."_s);
                m_context.dialogs.warn(&m_window, birthdaysTitle, *error);
                return;
            }
            end(u"%1 birthday(s) exported."_s.arg(std::get<int>(outcome)));
        });
}
