#pragma once

#include "child_window.h"
#include "core/settings_value.h"

#include <QTimer>
#include <array>

class QAbstractItemModel;
class QAction;
class QPushButton;
class QTableView;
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
// number of events, the status texts, the wizard hand-off polls, and closing that only
// minimizes while events remain, so the window and its due check stay alive.
//
// A subclass owns the events (a model whose rows are the events) and runs its wizard; it
// names each row by an id that outlives renumbering, so an action that waited for a modal
// dialog changes the event it started with.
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

    // Close query: writes the column widths; refuses when they cannot be written.
    bool canClose() override;

protected:
    enum class WizardMode { Add, Modify };
    enum class ModifyResult { NothingWaiting, Modified, EventGone };
    using EventId = quint64;

    // Writes the wizard's mode (and the number of the event to modify) and shows the wizard
    // modally; true when it was finished, false when cancelled.
    virtual bool runWizard(WizardMode mode, int row) = 0;
    // The add hand-off: appends the waiting event and returns its row, or nullopt.
    virtual std::optional<int> addHandedOver() = 0;
    // The modify hand-off for the event that was opened in the wizard.
    virtual ModifyResult modifyHandedOver(EventId id) = 0;
    virtual void deleteRow(int row) = 0;
    virtual QString eventName(int row) const = 0;
    virtual EventId eventId(int row) const = 0;
    virtual int rowOfEvent(EventId id) const = 0;
    // "Confirm ... Event Deletion", as loaded at start.
    virtual bool confirmsDeletion() const = 0;

    // The rows of the list; set once by the subclass's constructor.
    void setEvents(QAbstractItemModel& events);
    int eventCount() const;
    void updateCaption();
    // Deletes the row, then eventDeleted().
    void deleteEvent(int row);
    // After a row was deleted: its status text, the row before it selected, the caption.
    void eventDeleted(int row);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showHelp();
    void closeWindow();
    QAction* addCommand(const QString& objectName, const QString& text, const QString& hint,
                        const QKeySequence& key, void (EventListWindow::*slot)());
    void applyColumnWidths();
    void minimizeInstead();

    Setup m_setup;
    QAbstractItemModel* m_events = nullptr;
    QTableView* m_list = nullptr;
    QTimer m_addPoll;
    QTimer m_modifyPoll;
    EventId m_modifying = 0;
};
