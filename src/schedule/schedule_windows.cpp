/*
 * One child-window entry, keyed "ScheduleEvent", whose factory makes a TFrmSchedule.
 */
#include "schedule_windows.h"

#include "frm_schedule.h"

ChildWindowTable scheduleWindows() {
    return {{QStringLiteral("ScheduleEvent"), TFrmSchedule::className(),
             [](AppContext& context) { return new TFrmSchedule(context); }, TFrmSchedule::HelpTopic}};
}
