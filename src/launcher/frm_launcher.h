#pragma once

#include "launcher_firing.h"
#include "launcher_store.h"
#include "widgets/event_list_window.h"

// The Launcher window: the list of launcher events with Add, Modify and Remove through the
// wizard, and the events timer that launches them once a second for as long as the window
// exists (minimized too; while it holds events closing only minimizes it).
class TFrmLauncher : public EventListWindow {
    Q_OBJECT
public:
    static QString className() { return QStringLiteral("TFrmLauncher"); }
    static constexpr int HelpTopic = 7;

    explicit TFrmLauncher(AppContext& context);

    LauncherStore& store() { return m_store; }
    const LauncherFiring::State& firingState() const { return m_firing; }

    // One firing tick, run by EventsTimer once a second; switched off while a question about
    // an expired event is open.
    void EventsTimerTimer();

protected:
    std::unique_ptr<QDialog> createWizard() override;

private:
    // Carries one step out; false when the program ended while its question was open.
    bool carryOut(const LauncherFiring::Step& step, EventListStore::Id id);
    void launch(const LauncherEvent& event);

    LauncherStore m_store;
    LauncherFiring::State m_firing;
};
