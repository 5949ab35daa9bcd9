#pragma once

#include "schedule_event.h"
#include "schedule_store.h"

#include <QDateTime>
#include <QList>
#include <functional>
#include <optional>

class Clock;

// The decisions of the once-a-second due check, as plain functions of the rows and the
// clock, so that every rule is tested at a chosen time.
namespace DueCheck {

enum class Finding {
    DueNow,     // today, this minute: show its reminder
    TimePassed, // today, an earlier minute: ask whether to look at it
    DatePassed, // an earlier day: ask whether to look at it
};

struct Due {
    int row;
    Finding finding;
};

// An event's day and "HH:MM" time.
struct Moment {
    QDate date;
    QString time;
};

// The first row, in list order, that is due or past; nullopt when every event still waits.
// One event per check: later due rows are found by later checks. `momentOf(row)` reads one
// row's day and time, so the check, which runs every second, copies no whole event.
std::optional<Due> findDue(int rowCount, const std::function<Moment(int)>& momentOf, const QDateTime& now);
inline std::optional<Due> findDue(const QList<ScheduleEvent>& rows, const QDateTime& now) {
    return findDue(int(rows.size()), [&rows](int row) { return Moment{rows.at(row).date, rows.at(row).time}; },
                   now);
}

// The Yes/No question for a past event.
QString question(Finding finding, const QString& name);

// Where a snooze of `minutes` puts the event: the current minute (seconds dropped) plus
// exactly that many real minutes, on the day that moment falls on, so a snooze across
// midnight waits for the next day instead of coming back as expired at once, and one across
// a daylight-saving change lands on a time the clock shows.
Moment snoozed(const QDateTime& now, int minutes);

// What the check needs from the screen. Both calls are modal; the caller keeps the check
// from running again while one is open.
class Presenter {
public:
    virtual ~Presenter() = default;
    // The Yes/No question about a past event; true for Yes, nullopt when it closed
    // unanswered because the program is ending.
    virtual std::optional<bool> askToLook(const QString& question) = 0;
    // Shows the event's reminder until the user answers: the snooze minutes (1 to 60), 0
    // when the reminder was dismissed, nullopt when it closed unanswered because the program
    // is ending.
    virtual std::optional<int> remind(const ScheduleEvent& event) = 0;
};

struct Result {
    enum class Action {
        Nothing, // no event was due
        Deleted, // handled and deleted; `row` was its row
        Snoozed, // handled and moved on; `row` is its row
        Gone,    // the event was removed while its reminder was open
        Kept,    // the program ended before the reminder was answered: nothing changed
    };
    Action action = Action::Nothing;
    int row = -1;
};

// One check: handles the first due or past event. A due event shows its reminder; for a
// past one the user is asked first. Afterwards the event is snoozed when the reminder asked
// for it, and deleted otherwise (also after "No"). An event whose kind is none of the four
// shows nothing and is deleted. A question or reminder the user never answered, because
// the program ended while it was open, leaves its event for the next start. The snooze starts from the
// clock's minute when the reminder closed.
Result run(ScheduleStore& store, const Clock& clock, Presenter& presenter);

} // namespace DueCheck
