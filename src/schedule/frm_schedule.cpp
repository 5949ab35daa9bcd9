/*
 * Runs the Schedule window on EventListWindow. The window's settings keys come from scheduleSetup,
 * and the iCalendar commands are added as a button and as list actions. Each timer tick runs
 * DueCheck::run with the window as its Presenter, then updates the list from the result. askToLook
 * and remind show the modal question or reminder and report a close caused by the program's exit
 * as nullopt.
 */
#include "frm_schedule.h"

#include "frm_add_schedule_event_wizard.h"
#include "frm_schedule_popup.h"
#include "schedule_calendar_commands.h"
#include "core/app_context.h"
#include "core/configuration.h"
#include "core/dialogs.h"
#include "core/guarded_slot.h"
#include "core/settings_names.h"

#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// These are the settings keys for the column widths, the default widths and the selection
// hand-off, plus the configuration flag that decides whether a deletion is confirmed.
EventListWindow::Setup scheduleSetup() {
    return {TFrmSchedule::className(),
            TFrmSchedule::HelpTopic,
            u"Schedule"_s,
            QSize(534, 215),
            Settings::ScheduleColumnWidths,
            Settings::ScheduleColumnDefaultWidths,
            Settings::ScheduleSelection,
            Settings::ScheduleSelectedEvent,
            &Configuration::confirmScheduleEventDeletion};
}
} // namespace

TFrmSchedule::TFrmSchedule(AppContext& context)
    : EventListWindow(context, scheduleSetup())
    , m_store(context.store) {
    guardedConnect(&EventsTimer, &TickTimer::timeout, this, &TFrmSchedule::EventsTimerTimer, context.actions);
    setEvents(m_store);
    m_calendar = new ScheduleCalendarCommands(*this, context);
    addButton(m_calendar->button(this));
    list()->addActions({m_calendar->ExportICalendarAction, m_calendar->ImportICalendarAction,
                        m_calendar->ExportBirthdaysAction});
    connect(m_calendar, &ScheduleCalendarCommands::finished, this, &TFrmSchedule::updateCaption);
    updateCaption();
}

// An empty list or a window closing for the program's exit skips the check. Deleted passes the
// event's former row to eventDeleted, and Snoozed selects the row the event now has.
void TFrmSchedule::EventsTimerTimer() {
    if (m_store.count() == 0 || isClosingForExit())
        return;
    const DueCheck::Result result = DueCheck::run(m_store, context().clock, *this);
    switch (result.action) {
    case DueCheck::Result::Action::Deleted:
        eventDeleted(result.row);
        break;
    case DueCheck::Result::Action::Snoozed:
        selectRow(result.row);
        break;
    case DueCheck::Result::Action::Nothing:
    case DueCheck::Result::Action::Gone:
    case DueCheck::Result::Action::Kept:
        break;
    }
}

std::optional<bool> TFrmSchedule::askToLook(const QString& question) {
    bool yes = false;
    // Closed by the program's exit rather than answered: the event waits for the next start.
    if (runModal([&] { yes = context().dialogs.askYesNo(this, windowTitle(), question); }) ==
        ModalEnd::ClosedForExit)
        return std::nullopt;
    return yes;
}

// A sound that fails to play while the reminder is open is logged and shown in the status line. A
// dismissed reminder yields 0 snooze minutes.
std::optional<int> TFrmSchedule::remind(const ScheduleEvent& event) {
    TFrmSchedulePopup popup(context(), event, this);
    connect(&popup, &TFrmSchedulePopup::soundFailed, this, [this](const QString& message) {
        context().actions.logError(message);
        showStatus(message);
    });
    if (runModal([&popup] { popup.exec(); }) == ModalEnd::ClosedForExit)
        return std::nullopt;
    return popup.snoozeMinutes();
}

// The wizard reads "Schedule Selection" itself to decide between adding and modifying.
std::unique_ptr<QDialog> TFrmSchedule::createWizard() {
    return std::make_unique<TFrmAddScheduleEventWizard>(context(), this);
}
