/*
 * Decides what one firing tick does, without changing anything itself. It returns the launch,
 * date-move and question steps for each event row, at most one one-shot row to delete, and the
 * state for the next tick. The caller carries the steps out in order and keeps the returned state
 * only when all of them ran.
 */
#include "launcher_firing.h"

#include "core/date_text.h"
#include "launcher_periods.h"

using namespace Qt::StringLiterals;

namespace LauncherFiring {
namespace {

// The one-shot check: what to do with the event, or nothing yet.
std::optional<StepKind> oneShotStep(const LauncherEvent& event, const QDate& today, const QString& minute) {
    // A one-shot without a date and time never fires.
    if (!event.hasMoment())
        return std::nullopt;
    if (event.date == today) {
        // "HH:MM" with two-digit fields: text order is time order.
        if (event.time == minute)
            return StepKind::Launch;
        // For example "09:05" < "10:00", so a 09:05 event seen at 10:00 today asks about its
        // expired time.
        if (event.time < minute)
            return StepKind::AskTimeExpired;
        return std::nullopt;
    }
    if (event.date < today)
        return StepKind::AskDateExpired;
    return std::nullopt;
}

} // namespace

Plan plan(const QList<LauncherEvent>& rows, const QDateTime& now, const State& state, bool connected) {
    Plan result;
    // With no events no step is made, but started becomes true, so a "When Quillory Starts" event
    // added later does not fire until the next start.
    if (rows.isEmpty()) {
        // The connection state is left as the last tick with events saw it.
        result.next = {true, state.lastConnected};
        return result;
    }
    const QDate today = now.date();
    const QString minute = DateText::eventTime(now.time());
    const bool justConnected = connected && !state.lastConnected;
    for (int row = 0; row < rows.size(); ++row) {
        const LauncherEvent& event = rows.at(row);
        const QString& period = event.period;
        if (period == LauncherPeriods::justOnce()) {
            // Only the first one-shot with a step is handled per tick. With expired one-shots in
            // rows 1 and 3, row 1 is asked about and deleted now, and row 3 waits for the next
            // tick.
            if (result.deleteRow < 0) {
                if (const auto kind = oneShotStep(event, today, minute)) {
                    result.steps.append({row, *kind, {}});
                    result.deleteRow = row;
                }
            }
        } else if (LauncherPeriodDates::repeats(period)) {
            // At its exact minute a repeating event launches and moves to its next date. Otherwise
            // caughtUp may move a passed date forward without launching.
            if (event.hasMoment() && event.date == today && event.time == minute) {
                result.steps.append({row, StepKind::Launch, {}});
                result.steps.append({row, StepKind::MoveDate, LauncherPeriodDates::advanced(period, today)});
            } else if (const auto date = LauncherPeriodDates::caughtUp(event, today)) {
                result.steps.append({row, StepKind::MoveDate, *date});
            }
        } else if (period == LauncherPeriods::whenStarting()) {
            // These events fire on the first tick that has events, because the returned state
            // always marks started.
            if (!state.started)
                result.steps.append({row, StepKind::Launch, {}});
        } else if (period == LauncherPeriods::whenConnecting()) {
            // These fire only on the tick where the connection goes from down to up; staying
            // connected fires nothing more.
            if (justConnected)
                result.steps.append({row, StepKind::Launch, {}});
        }
    }
    result.next = {true, connected};
    return result;
}

QString question(StepKind kind, const QString& name) {
    // Only AskDateExpired says "date"; every other kind says "time".
    const QString what = kind == StepKind::AskDateExpired ? u"date"_s : u"time"_s;
    return u"The event '"_s + name + u"'s "_s + what +
           u" is expired. Would you like to execute specified file now?"_s;
}

} // namespace LauncherFiring
