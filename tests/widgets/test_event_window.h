#pragma once

#include "core/configuration.h"
#include "test_wizard.h"
#include "widgets/event_list_window.h"

#include <array>

// The smallest list window on the shared mechanism: the tests' family, its wizard and the
// Launcher's deletion setting.
class TestEventWindow : public EventListWindow {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 8;
    static inline const std::array<IntValue, 4> columnWidths{
        {{u"TestColumn1Width"_s}, {u"TestColumn2Width"_s}, {u"TestColumn3Width"_s}, {u"TestColumn4Width"_s}}};

    explicit TestEventWindow(AppContext& context)
        : EventListWindow(context, {u"TFrmTestEvents"_s, HelpTopic, u"Tests"_s, QSize(500, 200), columnWidths,
                                    {150, 71, 77, 40}, testSelection, testSelectedEvent,
                                    &Configuration::confirmLauncherEventDeletion})
        , m_store(context.store, testFamily, {u"Event"_s, u"Date"_s, u"Time"_s, u"Note"_s, u"Mark"_s}) {
        setEvents(m_store);
        updateCaption();
    }

    EventListStore& store() { return m_store; }
    // The modal ritual, for the test to run a dialog of its own.
    bool runModalClosedForExit(const std::function<void()>& dialog, bool pauseTimer) {
        return runModal(dialog, pauseTimer ? WhileModal::TimerPaused : WhileModal::TimerRuns) ==
               ModalEnd::ClosedForExit;
    }

protected:
    std::unique_ptr<QDialog> createWizard() override { return std::make_unique<TestWizard>(context(), this); }

private:
    EventListStore m_store;
};
