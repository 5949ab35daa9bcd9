#pragma once

#include "due_check.h"
#include "schedule_store.h"
#include "widgets/event_list_window.h"

class ScheduleCalendarCommands;

// The Schedule window: the list of schedule events with Add, Modify and Remove through the
// wizard, the iCalendar commands, and the due check that fires them once a second for as
// long as the window exists (minimized too; while it holds events closing only minimizes it).
class TFrmSchedule : public EventListWindow, private DueCheck::Presenter {
    Q_OBJECT
public:
    static QString className() { return QStringLiteral("TFrmSchedule"); }
    static constexpr int HelpTopic = 6;

    explicit TFrmSchedule(AppContext& context);

    ScheduleStore& store() { return m_store; }
    ScheduleCalendarCommands* calendar() const { return m_calendar; }

    // The due check, run by EventsTimer once a second; switched off while its reminder or
    // question is open.
    void EventsTimerTimer();

protected:
    std::unique_ptr<QDialog> createWizard() override;

private:
    std::optional<bool> askToLook(const QString& question) override;
    std::optional<int> remind(const ScheduleEvent& event) override;

    ScheduleStore m_store;
    ScheduleCalendarCommands* m_calendar = nullptr;
};
