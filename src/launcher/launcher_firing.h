#pragma once

#include "launcher_event.h"

#include <QDateTime>
#include <QList>

// The decisions of the Launcher's once-a-second tick, as a plain function of the rows, the
// clock, the connection state and what earlier ticks saw, so every rule is tested at a
// chosen time. The window carries the plan out: it launches, asks, moves dates and deletes.
namespace LauncherFiring {

// What the window remembers from tick to tick; both clear when the window is created.
struct State {
    bool started = false;       // the start-up events have been handled
    bool lastConnected = false; // the connection state at the end of the last tick
    friend bool operator==(const State&, const State&) = default;
};

enum class StepKind {
    Launch,         // start the row's program
    AskTimeExpired, // a one-shot event of today whose minute has passed: launch on Yes
    AskDateExpired, // a one-shot event of an earlier day: launch on Yes
    MoveDate,       // a repeating event's new date (after its launch, or caught up to today)
};

struct Step {
    int row;
    StepKind kind;
    QDate date; // MoveDate only
    friend bool operator==(const Step&, const Step&) = default;
};

struct Plan {
    QList<Step> steps;  // in the order they are carried out
    int deleteRow = -1; // the one-shot event handled this tick, deleted after the steps
                        // whatever the answer; -1 when none
    State next;         // the state after this tick
};

// One tick. Rows are walked in list order:
// - a one-shot event ("Just Once") launches at its date and minute; one whose minute or day
//   has passed is asked about; only the first such event of the list is handled per tick,
//   the next ones wait for later ticks;
// - a repeating event launches at its date and minute and moves on by its period; one whose
//   day has passed moves to today (its time of day may still come) without launching;
// - a start-up event launches on the window's first tick;
// - a connect event launches when the connection state turned true since the last tick.
// Times compare as "HH:MM" texts, dates as calendar days. An empty list only marks the
// start-up events as handled.
Plan plan(const QList<LauncherEvent>& rows, const QDateTime& now, const State& state, bool connected);

// The Yes/No question of an Ask step.
QString question(StepKind kind, const QString& name);

} // namespace LauncherFiring
