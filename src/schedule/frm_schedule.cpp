#include "frm_schedule.h"

#include "frm_add_schedule_event_wizard.h"
#include "frm_schedule_popup.h"
#include "core/app_context.h"
#include "core/configuration.h"
#include "core/dialogs.h"
#include "core/guarded_slot.h"
#include "core/settings_names.h"
#include "core/settings_store.h"

#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
EventListWindow::Setup scheduleSetup() {
    return {TFrmSchedule::className(), TFrmSchedule::HelpTopic,        u"Schedule"_s,
            QSize(534, 215),           Settings::ScheduleColumnWidths, Settings::ScheduleColumnDefaultWidths};
}
} // namespace

TFrmSchedule::TFrmSchedule(AppContext& context)
    : EventListWindow(context, scheduleSetup())
    , EventsTimer(context.tick, this)
    , m_store(context.store) {
    EventsTimer.setObjectName(u"EventsTimer"_s);
    guardedConnect(&EventsTimer, &TickTimer::timeout, this, &TFrmSchedule::EventsTimerTimer, context.actions);
    m_store.load();
    setEvents(m_store);
    updateCaption();
    selectRow(0);
    EventsTimer.start();
}

void TFrmSchedule::EventsTimerTimer() {
    if (m_store.count() == 0 || isClosingForExit())
        return;
    DueCheck::Result result;
    {
        TimerPause<TickTimer> pause(EventsTimer);
        result = DueCheck::run(m_store, context().clock, *this);
    }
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
    context().actions.runModal([&] { yes = context().dialogs.askYesNo(this, windowTitle(), question); });
    // Closed by the program's exit rather than answered: the event waits for the next start.
    if (isClosingForExit())
        return std::nullopt;
    return yes;
}

std::optional<int> TFrmSchedule::remind(const ScheduleEvent& event) {
    TFrmSchedulePopup popup(context(), event, this);
    connect(&popup, &TFrmSchedulePopup::soundFailed, this, [this](const QString& message) {
        context().actions.logError(message);
        showStatus(message);
    });
    context().actions.runModal([&popup] { popup.exec(); });
    if (isClosingForExit())
        return std::nullopt;
    return popup.snoozeMinutes();
}

bool TFrmSchedule::runWizard(WizardMode mode, int row) {
    SettingsStore& settings = context().store;
    if (mode == WizardMode::Add) {
        settings.write(Settings::ScheduleSelection, u"Add"_s);
    } else {
        settings.write(Settings::ScheduleSelection, u"Modify"_s);
        settings.write(Settings::ScheduleSelectedEvent, row + 1);
    }
    TFrmAddScheduleEventWizard wizard(context(), this);
    int result = QDialog::Rejected;
    context().actions.runModal([&] { result = wizard.exec(); });
    return result == QDialog::Accepted;
}

std::optional<int> TFrmSchedule::addHandedOver() {
    return m_store.addHandedOver();
}

EventListWindow::ModifyResult TFrmSchedule::modifyHandedOver(EventId id) {
    switch (m_store.modifyHandedOver(id)) {
    case ScheduleStore::ModifyResult::Modified:
        return ModifyResult::Modified;
    case ScheduleStore::ModifyResult::EventGone:
        return ModifyResult::EventGone;
    case ScheduleStore::ModifyResult::NothingWaiting:
        break;
    }
    return ModifyResult::NothingWaiting;
}

void TFrmSchedule::deleteRow(int row) {
    m_store.remove(row);
}

QString TFrmSchedule::eventName(int row) const {
    return m_store.at(row).name;
}

EventListWindow::EventId TFrmSchedule::eventId(int row) const {
    return m_store.idAt(row);
}

int TFrmSchedule::rowOfEvent(EventId id) const {
    return m_store.rowOf(id);
}

bool TFrmSchedule::confirmsDeletion() const {
    return context().config.confirmScheduleEventDeletion;
}
