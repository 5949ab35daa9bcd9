#pragma once

#include "child_window.h"
#include "core/event_list_store.h"
#include "core/settings_value.h"

#include <QTimer>
#include <array>
#include <functional>
#include <memory>

class Configuration;
class QAction;
class QDialog;
class QPushButton;
class QTableView;
class QVBoxLayout;
class SecondTick;

// A once-a-second subscription to the program's shared tick, switched on and off like a
// timer. The event list windows keep their due check on one (their "EventsTimer"), so the
// program wakes once a second however many checks run.
class TickTimer : public QObject {
    Q_OBJECT
public:
    TickTimer(SecondTick& tick, QObject* parent);
    void start();
    void stop();
    bool isActive() const { return m_active; }

Q_SIGNALS:
    void timeout();

private:
    SecondTick& m_tick;
    QMetaObject::Connection m_connection;
    bool m_active = false;
};

// Switches a timer off for the life of a modal pop-up or question and on again afterwards,
// also when the dialog fails.
template <typename Timer> class TimerPause {
public:
    explicit TimerPause(Timer& timer)
        : m_timer(timer) {
        m_timer.stop();
    }
    ~TimerPause() { m_timer.start(); }
    TimerPause(const TimerPause&) = delete;
    TimerPause& operator=(const TimerPause&) = delete;

private:
    Timer& m_timer;
};

// The child window of a list of timed events (the Schedule and the Launcher): the list in
// report style filling the window with its five columns (the first four widths kept in the
// settings store, the fifth filling the rest), the Add, Modify, Remove, Help and Close
// commands as buttons on the right, keys and the list's context menu, the caption with the
// number of events, the status texts, the wizard hand-offs and their polls, the events timer
// on the shared tick, and closing that only minimizes while events remain, so the window and
// its due check stay alive.
//
// It works on the shared event-list store, which names each row by an id that outlives
// renumbering, so an action that waited for a modal dialog changes the event it started
// with. A subclass owns the store, supplies its wizard and runs its events timer.
class EventListWindow : public ChildWindow {
    Q_OBJECT
public:
    struct Setup {
        QString className;   // "TFrmSchedule"
        int helpTopic;       // 6
        QString captionName; // "Schedule", as in "Schedule [2 Events]"
        QSize minimumSize;
        std::array<IntValue, 4> columnWidths;
        std::array<int, 4> defaultColumnWidths;
        StringValue wizardMode;         // "Schedule Selection": "Add" or "Modify"
        IntValue wizardEvent;           // "Schedule Selected Event": the record to modify
        bool Configuration::*confirmsDeletion; // "Confirm Schedule Event Deletion"
    };
    static constexpr int PollMs = 100;

    EventListWindow(AppContext& context, const Setup& setup);

    QTableView* list() const { return m_list; }
    int selectedRow() const; // -1 when no row is selected
    void selectRow(int row);

    // The commands, as the buttons, keys and context menu run them.
    void addEvent();
    void modifyEvent();
    void removeEvent();

    // The hand-off polls, started when the wizard returns finished; a test may call them.
    void pollAdded();
    void pollModified();

    // Loads the events and starts the events timer; says which record stopped the load, if
    // one did.
    QString load() override;

    // Close query: writes the column widths; refuses when they cannot be written.
    bool canClose() override;

    // The due check's timer, on the shared one-second tick; the subclass connects it, the load
    // starts it.
    TickTimer EventsTimer;

protected:
    enum class ModalEnd { Answered, ClosedForExit };
    enum class WhileModal { TimerPaused, TimerRuns };
    // Runs one modal dialog of the window (its wizard, a reminder, a question) the main
    // window's way, the events timer paused meanwhile unless told otherwise. ClosedForExit:
    // the program ended while the dialog was open, so its answer does not count and the
    // event it was about waits for the next start.
    ModalEnd runModal(const std::function<void()>& dialog, WhileModal timer = WhileModal::TimerPaused);

    // The wizard, built after the window wrote its mode and, to modify, the record number.
    virtual std::unique_ptr<QDialog> createWizard() = 0;

    // The rows of the list; set once by the subclass's constructor, filled by load().
    void setEvents(EventListStore& events);
    int eventCount() const;
    void updateCaption();
    // Deletes the row, then eventDeleted().
    void deleteEvent(int row);
    // After a row was deleted: its status text, the row before it selected, the caption.
    void eventDeleted(int row);

    // Puts a subclass's own button (or tool button with a menu) below the common ones.
    void addButton(QWidget* button);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the wizard; true when it was finished, false when cancelled.
    bool runWizard();
    void showHelp();
    void closeWindow();
    QAction* addCommand(const QString& objectName, const QString& text, const QString& hint,
                        const QKeySequence& key, void (EventListWindow::*slot)());
    void applyColumnWidths();
    void fitFixedContentColumns();
    void minimizeInstead();

    Setup m_setup;
    EventListStore* m_events = nullptr;
    QTableView* m_list = nullptr;
    QVBoxLayout* m_buttons = nullptr;
    QTimer m_addPoll;
    QTimer m_modifyPoll;
    EventListStore::Id m_modifying = 0;
};
