#include "due_check.h"

#include "core/clock.h"
#include "core/date_text.h"

using namespace Qt::StringLiterals;

namespace DueCheck {

std::optional<Due> findDue(const QList<ScheduleEvent>& rows, const QDateTime& now) {
    const QDate today = now.date();
    // Times are "HH:MM" with two-digit fields, so text order is time order.
    const QString minute = DateText::eventTime(now.time());
    for (int row = 0; row < rows.size(); ++row) {
        const ScheduleEvent& event = rows.at(row);
        if (event.date == today) {
            if (event.time == minute)
                return Due{row, Finding::DueNow};
            if (event.time < minute)
                return Due{row, Finding::TimePassed};
        } else if (event.date < today) {
            return Due{row, Finding::DatePassed};
        }
    }
    return std::nullopt;
}

QString question(Finding finding, const QString& name) {
    const QString what = finding == Finding::DatePassed ? QStringLiteral("date") : QStringLiteral("time");
    return u"The event '"_s + name + u"'s "_s + what + u" is expired. Would you like to take a look at it?"_s;
}

Moment snoozed(const QDateTime& now, int minutes) {
    // Counted in minutes of the day, not through QDateTime, so a clock change of daylight
    // saving time never shifts the result.
    const int total = now.time().hour() * 60 + now.time().minute() + minutes;
    const int minutesPerDay = 24 * 60;
    const int minuteOfDay = total % minutesPerDay;
    return {now.date().addDays(total / minutesPerDay),
            DateText::eventTime(QTime(minuteOfDay / 60, minuteOfDay % 60))};
}

Result run(ScheduleStore& store, const Clock& clock, Presenter& presenter) {
    const std::optional<Due> due = findDue(store.events(), clock.now());
    if (!due)
        return {};
    const ScheduleStore::Id id = store.idAt(due->row);
    const ScheduleEvent event = store.at(due->row);
    const std::optional<bool> look =
        due->finding == Finding::DueNow ? true : presenter.askToLook(question(due->finding, event.name));
    std::optional<int> snoozeMinutes = 0;
    if (look.value_or(false) && ScheduleKinds::indexOf(event.kind) >= 0)
        snoozeMinutes = presenter.remind(event);
    if (!look || !snoozeMinutes)
        return {Result::Action::Kept, due->row};

    // The reminder was modal, but other windows' timers ran meanwhile: find the event again.
    const int row = store.rowOf(id);
    if (row < 0)
        return {Result::Action::Gone, -1};
    if (*snoozeMinutes > 0) {
        const Moment next = snoozed(clock.now(), *snoozeMinutes);
        store.reschedule(row, next.date, next.time);
        return {Result::Action::Snoozed, row};
    }
    store.remove(row);
    return {Result::Action::Deleted, row};
}

} // namespace DueCheck
