/*
 * Gives the Date column's text: the event's formatted date, or empty when the event has no moment.
 */
#include "launcher_event.h"

#include "core/date_text.h"

QString LauncherEvent::dateText() const {
    return hasMoment() ? DateText::date(date) : QString();
}
