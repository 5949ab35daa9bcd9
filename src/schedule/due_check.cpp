#include "due_check.h"

#include "core/clock.h"
#include "core/date_text.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace DueCheck {

namespace {
// The night the clocks go back, the hour before the change comes twice: a time of that hour
// that passed once is still to come the second time (a snooze across the change lands there).
bool comesAgainToday(const QDate& today, const QString& time, const QDateTime& now) {
    const QTime wallClock = QTime::fromString(time, u"HH:mm"_s);
    if (!wallClock.isValid())
        return false;
    // The time as the clock reads it after the day's last change, if it reads so at all.
    const int offsetAtEndOfDay = QDateTime(today, QTime(23, 59)).offsetFromUtc();
    const QDateTime later(today, wallClock, QTimeZone(offsetAtEndOfDay));
    const QDateTime local = later.toLocalTime();
    return later > now && local.date() == today && DateText::eventTime(local.time()) == time;
}
} // namespace

std::optional<Due> findDue(int rowCount, const std::function<Moment(int)>& momentOf, const QDateTime& now) {
    const QDate today = now.date();
    // Times are "HH:MM" with two-digit fields, so text order is time order.
    const QString minute = DateText::eventTime(now.time());
    for (int row = 0; row < rowCount; ++row) {
        const Moment event = momentOf(row);
        if (event.date == today) {
            if (event.time == minute)
                return Due{row, Finding::DueNow};
            if (event.time < minute && !comesAgainToday(today, event.time, now))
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
    // Real minutes from the start of the current one: across a clock change the reminder
    // comes back after exactly that many minutes, at a time the clock really shows.
    const QDateTime thisMinute = now.addMSecs(-(now.time().second() * 1000 + now.time().msec()));
    const QDateTime next = thisMinute.addSecs(qint64(minutes) * 60);
    return {next.date(), DateText::eventTime(next.time())};
}

Result run(ScheduleStore& store, const Clock& clock, Presenter& presenter) {
    const auto momentOf = [&store](int row) { return Moment{store.dateAt(row), store.timeAt(row)}; };
    const std::optional<Due> due = findDue(store.count(), momentOf, clock.now());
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
