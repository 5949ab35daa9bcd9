/*
 * Runs the Launcher window on top of EventListWindow, with the launcher's settings names and a
 * tick timer that drives the firing. Each tick asks LauncherFiring::plan what to do, given the
 * events, the clock, the connection and the state kept from the previous tick. It then carries out
 * the steps, some of which open modal questions. The state advances only when every step has run,
 * and a one-shot event that fired is then removed from the list.
 */
#include "frm_launcher.h"

#include "core/app_context.h"
#include "core/clock.h"
#include "core/configuration.h"
#include "core/connection_state.h"
#include "core/dialogs.h"
#include "core/guarded_slot.h"
#include "core/settings_names.h"
#include "frm_add_launcher_event_wizard.h"
#include "program_launch.h"

using namespace Qt::StringLiterals;
using LauncherFiring::Step;
using LauncherFiring::StepKind;

namespace {
EventListWindow::Setup launcherSetup() {
    return {TFrmLauncher::className(),
            TFrmLauncher::HelpTopic,
            u"Launcher"_s,
            QSize(589, 215),
            Settings::LauncherColumnWidths,
            Settings::LauncherColumnDefaultWidths,
            Settings::LauncherSelection,
            Settings::LauncherSelectedEvent,
            &Configuration::confirmLauncherEventDeletion};
}
} // namespace

TFrmLauncher::TFrmLauncher(AppContext& context)
    : EventListWindow(context, launcherSetup())
    , m_store(context.store) {
    guardedConnect(&EventsTimer, &TickTimer::timeout, this, &TFrmLauncher::EventsTimerTimer, context.actions);
    setEvents(m_store);
    updateCaption();
}

std::unique_ptr<QDialog> TFrmLauncher::createWizard() {
    return std::make_unique<TFrmAddLauncherEventWizard>(context(), this);
}

void TFrmLauncher::EventsTimerTimer() {
    // Nothing fires once the window is closing for program exit.
    if (isClosingForExit())
        return;
    const bool connected = context().connection.isConnected();
    const LauncherFiring::Plan plan =
        LauncherFiring::plan(m_store.events(), context().clock.now(), m_firing, connected);
    // On a quiet tick only the firing state advances, and row 0 is selected when nothing is.
    if (plan.steps.isEmpty() && plan.deleteRow < 0) {
        m_firing = plan.next;
        if (selectedRow() < 0)
            selectRow(0);
        return;
    }
    // Rows are named by id: a question is modal, and the wizard's poll may add or change
    // events while it is open.
    QList<EventListStore::Id> ids;
    for (const Step& step : plan.steps)
        ids.append(m_store.idAt(step.row));
    // Id 0 stands for no row, both for the one-shot to delete and for the selection.
    const EventListStore::Id handled = plan.deleteRow >= 0 ? m_store.idAt(plan.deleteRow) : 0;
    const int selected = selectedRow();
    const EventListStore::Id selectedId = selected >= 0 ? m_store.idAt(selected) : 0;

    for (int i = 0; i < plan.steps.size(); ++i) {
        // The program ended while a question was open: the event waits for the next start.
        if (!carryOut(plan.steps.at(i), ids.at(i)))
            return;
    }
    m_firing = plan.next;
    // Rows may have moved during a question, so the one-shot is found again by its id and deleted
    // only if it still exists.
    const int handledRow = handled ? m_store.rowOf(handled) : -1;
    if (handledRow >= 0) {
        deleteEvent(handledRow);
        return;
    }
    const int selectedNow = selectedId ? m_store.rowOf(selectedId) : -1;
    // The earlier selection is restored by id, and row 0 is selected when that event is gone.
    selectRow(selectedNow >= 0 ? selectedNow : 0);
}

bool TFrmLauncher::carryOut(const Step& step, EventListStore::Id id) {
    const int row = m_store.rowOf(id);
    // An event removed while an earlier question was open is skipped, and the remaining steps
    // still run.
    if (row < 0)
        return true;
    switch (step.kind) {
    case StepKind::Launch:
        launch(m_store.event(row));
        return true;
    case StepKind::MoveDate:
        m_store.moveDate(row, step.date);
        return true;
    case StepKind::AskTimeExpired:
    case StepKind::AskDateExpired:
        break;
    }
    const LauncherEvent event = m_store.event(row);
    bool yes = false;
    const QString question = LauncherFiring::question(step.kind, event.name);
    // The answer is used only after the modal ends. ClosedForExit means the program ended while
    // the question was open.
    if (runModal([&] { yes = context().dialogs.askYesNo(this, windowTitle(), question); }) ==
        ModalEnd::ClosedForExit)
        return false;
    if (yes)
        launch(event);
    return true;
}

void TFrmLauncher::launch(const LauncherEvent& event) {
    const Configuration& config = context().config;
    const ProgramLaunch::Outcome outcome =
        ProgramLaunch::launch(event.name, event.program, {config.playSoundOnLauncherEvents, config.launcherSound},
                              context().shell, context().sounds);
    // A sound failure is logged and shown in the status bar.
    if (!outcome.soundError.isEmpty()) {
        context().actions.logError(outcome.soundError);
        showStatus(outcome.soundError);
    }
    // No message for a program that did not start, but the log says why nothing happened.
    if (!outcome.launchError.isEmpty())
        context().actions.logError(outcome.launchError);
}
