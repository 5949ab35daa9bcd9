/*
 * A generic event list window: a table view over an EventListStore model with a column of buttons
 * built from the window's commands. TickTimer forwards the shared SecondTick's ticked signal as
 * timeout while started, and EventsTimer is the window's due check. Add and modify run a wizard
 * after writing its mode (and for modify the row) to settings values; after an accepted wizard a
 * poll timer fires once and asks the store to take the handed-over event. setEvents must come
 * before load, which loads the store, selects the first row and starts EventsTimer. Column widths
 * live in settings and are written by canClose.
 */
#include "event_list_window.h"

#include "core/app_context.h"
#include "core/app_error.h"
#include "core/configuration.h"
#include "core/dialogs.h"
#include "core/guarded_slot.h"
#include "core/second_tick.h"
#include "core/settings_store.h"
#include "font_scale.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TickTimer::TickTimer(SecondTick& tick, QObject* parent)
    : QObject(parent)
    , m_tick(tick) {}

void TickTimer::start() {
    // A second start does not connect again, so each tick emits timeout once.
    if (m_active)
        return;
    m_connection = connect(&m_tick, &SecondTick::ticked, this, &TickTimer::timeout);
    m_active = true;
}

void TickTimer::stop() {
    // Disconnecting a connection that was never made does nothing, so stop() on a stopped timer is
    // harmless.
    disconnect(m_connection);
    m_active = false;
}

EventListWindow::EventListWindow(AppContext& context, const Setup& setup)
    : ChildWindow(context, setup.className, setup.helpTopic)
    , EventsTimer(context.tick, this)
    , m_setup(setup) {
    setMinimumSize(FontScale::scaled(setup.minimumSize, this));
    EventsTimer.setObjectName(u"EventsTimer"_s);

    m_list = new QTableView(this);
    m_list->setObjectName(u"EventsListView"_s);
    m_list->setAccessibleName(setup.captionName + u" events"_s);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setWordWrap(false);
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->hide();
    // One line per event at a fixed height: the list opens at once however many rows it has.
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are the font height plus 6 pixels: a 16-pixel font gives 22-pixel rows.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The filter turns Return and Enter in the list into Modify (see eventFilter).
    m_list->installEventFilter(this);
    guardedConnect(m_list, &QAbstractItemView::doubleClicked, this, &EventListWindow::modifyEvent,
                   context.actions);

    // Kept so addButton can insert further buttons later.
    auto* buttons = m_buttons = new QVBoxLayout;
    auto* add = addCommand(u"AddEvent"_s, u"&Add Event"_s, u"Add new event"_s, QKeySequence(u"Ctrl+A"_s),
                           &EventListWindow::addEvent);
    auto* modify = addCommand(u"ModifyEvent"_s, u"&Modify Event"_s, u"Modify selected event"_s,
                              QKeySequence(u"Ctrl+M"_s), &EventListWindow::modifyEvent);
    auto* remove = addCommand(u"RemoveEvent"_s, u"&Remove Event"_s, u"Remove selected event"_s,
                              QKeySequence(QKeySequence::Delete), &EventListWindow::removeEvent);
    // F1 reaches the window's help topic through the program's help key, as in every window.
    addCommand(u"Help"_s, u"&Help"_s, u"Help"_s, QKeySequence(), &EventListWindow::showHelp);
    addCommand(u"Close"_s, u"Clo&se"_s, u"Close"_s, QKeySequence(u"Ctrl+F4"_s),
               &EventListWindow::closeWindow);
    // Each command added above gets a push button in order; buttons take no focus, so the keyboard
    // stays in the list.
    for (QAction* action : actions()) {
        auto* button = new QPushButton(action->text(), this);
        button->setObjectName(action->objectName() + u"Button"_s);
        button->setToolTip(action->toolTip());
        button->setFocusPolicy(Qt::NoFocus);
        // A click triggers the action, so button and shortcut run the same guarded slot.
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* separator = new QAction(this);
    separator->setSeparator(true);
    // The context menu holds only Modify, Remove and Add; Help and Close appear as buttons only.
    m_list->addActions({modify, remove, separator, add});

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    setCentralWidget(central);

    m_addPoll.setObjectName(u"AddEventTimer"_s);
    m_addPoll.setInterval(PollMs);
    // The poll timers repeat; each slot stops its own timer first, so a poll runs once per start.
    guardedConnect(&m_addPoll, &QTimer::timeout, this, &EventListWindow::pollAdded, context.actions);
    m_modifyPoll.setObjectName(u"ModifyEventTimer"_s);
    m_modifyPoll.setInterval(PollMs);
    guardedConnect(&m_modifyPoll, &QTimer::timeout, this, &EventListWindow::pollModified, context.actions);
}

void EventListWindow::setEvents(EventListStore& events) {
    m_events = &events;
    // Must come before load(), which uses m_events without a check.
    m_list->setModel(m_events);
    applyColumnWidths();
    // An event added or changed may be wider than its columns.
    connect(m_events, &QAbstractItemModel::rowsInserted, this, &EventListWindow::fitFixedContentColumns);
    connect(m_events, &QAbstractItemModel::dataChanged, this, &EventListWindow::fitFixedContentColumns);
    connect(m_events, &QAbstractItemModel::modelReset, this, &EventListWindow::fitFixedContentColumns);
}

QString EventListWindow::load() {
    // A stop means loading halted at an unreadable event; the events before it are in the model.
    // With stop number 3 the message reads "Event 3 of the ... cannot be read".
    const std::optional<EventListStore::LoadStop> stop = m_events->load();
    updateCaption();
    // On an empty list this clears the selection instead.
    selectRow(0);
    EventsTimer.start();
    if (!stop)
        return {};
    return u"Event %1 of the %2 cannot be read: %3.\nThe events before it are listed; it and the events after "
           u"it are kept in the settings as they are."_s.arg(QString::number(stop->number), m_setup.captionName,
                                                              stop->reason);
}

void EventListWindow::addButton(QWidget* button) {
    button->setFocusPolicy(Qt::NoFocus);
    // The stretch is the last item of the column, so count() - 1 places the button just above it.
    m_buttons->insertWidget(m_buttons->count() - 1, button); // above the stretch
}

QAction* EventListWindow::addCommand(const QString& objectName, const QString& text, const QString& hint,
                                     const QKeySequence& key, void (EventListWindow::*slot)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(objectName);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    action->setShortcut(key);
    // The shortcut works only while the focus is in this window, so the same key in another child
    // window does not trigger it.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    guardedConnect(action, &QAction::triggered, this, slot, context().actions);
    addAction(action);
    return action;
}

void EventListWindow::applyColumnWidths() {
    SettingsStore& store = context().store;
    // Exactly four columns: columnWidths and defaultColumnWidths need at least four entries each.
    for (int column = 0; column < 4; ++column) {
        const IntValue& value = m_setup.columnWidths.at(column);
        // On the first run the scaled default is stored, so the read below always finds a value.
        if (!store.exists(value))
            store.write(value, FontScale::scaled(m_setup.defaultColumnWidths.at(column), m_list));
        m_list->setColumnWidth(column, store.read(value));
    }
    fitFixedContentColumns();
}

void EventListWindow::fitFixedContentColumns() {
    // After the event's own text come kinds, dates, times, periods and Yes/No: a width the
    // user stored stays, but never so narrow that they are cut.
    QHeaderView* header = m_list->horizontalHeader();
    const QAbstractItemView* cells = m_list; // the table view hides its cells' width hint
    // Column 0, the event's own text, keeps the user's width. For the others a stored 40 with
    // content needing 72 becomes 72, while a stored 100 stays.
    for (int column = 1; column < 4; ++column) {
        const int content = std::max(cells->sizeHintForColumn(column), header->sectionSizeHint(column));
        if (m_list->columnWidth(column) < content)
            m_list->setColumnWidth(column, content);
    }
}

int EventListWindow::eventCount() const {
    return m_events ? m_events->rowCount() : 0;
}

int EventListWindow::selectedRow() const {
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // Single selection, so the first selected row is the only one; -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void EventListWindow::selectRow(int row) {
    // Any out-of-range row, including -1 and any row of an empty list, clears the selection.
    if (row < 0 || row >= eventCount()) {
        m_list->clearSelection();
        return;
    }
    m_list->setCurrentIndex(m_events->index(row, 0));
    m_list->selectRow(row);
}

void EventListWindow::updateCaption() {
    const int count = eventCount();
    // 0 gives "No Events", 1 gives "1 Event", 5 gives "5 Events", as in "Name [5 Events]".
    const QString events = count == 0   ? u"No Events"_s
                           : count == 1 ? u"1 Event"_s
                                        : QString::number(count) + u" Events"_s;
    setWindowTitle(m_setup.captionName + u" ["_s + events + u"]"_s);
}

EventListWindow::ModalEnd EventListWindow::runModal(const std::function<void()>& dialog, WhileModal timer) {
    {
        // The pause, when chosen, lives only for the inner block, so it ends with the dialog and
        // before the exit check.
        std::optional<TimerPause<TickTimer>> pause;
        if (timer == WhileModal::TimerPaused)
            pause.emplace(EventsTimer);
        context().actions.runModal(dialog);
    }
    // The program may have begun its exit while the dialog was open; the caller must not act on
    // the answer then.
    return isClosingForExit() ? ModalEnd::ClosedForExit : ModalEnd::Answered;
}

bool EventListWindow::runWizard() {
    std::unique_ptr<QDialog> wizard = createWizard();
    // Rejected by default, so an interrupted run counts as not accepted.
    int result = QDialog::Rejected;
    // The due check goes on while the wizard is open; the hand-off names the event by its id.
    if (runModal([&] { result = wizard->exec(); }, WhileModal::TimerRuns) == ModalEnd::ClosedForExit)
        return false;
    return result == QDialog::Accepted;
}

void EventListWindow::addEvent() {
    context().store.write(m_setup.wizardMode, u"Add"_s);
    if (runWizard())
        m_addPoll.start();
}

void EventListWindow::modifyEvent() {
    const int row = selectedRow();
    if (row < 0) {
        context().dialogs.inform(this, windowTitle(), u"You must select an item first in order to modify"_s);
        return;
    }
    // The event's id is kept instead of its row, so the poll finds it even if rows shift while the
    // wizard is open.
    m_modifying = m_events->idAt(row);
    // Mode and row are written in one transaction, so "Modify" is never stored with an old row.
    context().store.transaction([&] {
        context().store.write(m_setup.wizardMode, u"Modify"_s);
        // The stored row is 1-based: the first row is stored as 1.
        context().store.write(m_setup.wizardEvent, row + 1);
    });
    if (runWizard())
        m_modifyPoll.start();
}

void EventListWindow::removeEvent() {
    if (eventCount() == 0) {
        showStatus(u"No available event to delete."_s, StatusMode::Stay);
        return;
    }
    const int row = selectedRow();
    if (row < 0) {
        showStatus(u"No event is selected."_s, StatusMode::Stay);
        return;
    }
    // A pointer to a member of the configuration, so each list window reads its own confirmation
    // option.
    if (context().config.*m_setup.confirmsDeletion) {
        const EventListStore::Id id = m_events->idAt(row);
        const QString question = u"Are you sure want to delete the event '"_s + m_events->name(row) + u"'?"_s;
        if (!context().dialogs.askYesNo(this, windowTitle(), question))
            return;
        // The due check may have handled the event while the question was open.
        const int now = m_events->rowOf(id);
        // The row is looked up again by id; -1 means the event is gone and nothing is deleted.
        if (now >= 0)
            deleteEvent(now);
        return;
    }
    deleteEvent(row);
}

void EventListWindow::deleteEvent(int row) {
    m_events->remove(row);
    eventDeleted(row);
}

void EventListWindow::eventDeleted(int row) {
    showStatus(u"Selected event has been deleted."_s);
    // Deleting row 3 selects row 2; deleting row 0 selects the new row 0, or clears the selection
    // when the list is now empty.
    selectRow(row > 0 ? row - 1 : 0);
    m_list->setFocus();
    updateCaption();
}

void EventListWindow::pollAdded() {
    // Started only after the wizard finished, so the event is waiting on the first tick.
    m_addPoll.stop();
    // The row of the added event, or nothing when no event was handed over.
    const std::optional<int> row = m_events->addHandedOver();
    if (!row)
        return;
    showStatus(u"New event has been added."_s);
    selectRow(*row);
    m_list->setFocus();
    updateCaption();
}

void EventListWindow::pollModified() {
    m_modifyPoll.stop();
    // NothingWaiting returns without a message or a focus change.
    switch (m_events->modifyHandedOver(m_modifying)) {
    case EventListStore::ModifyResult::NothingWaiting:
        return;
    case EventListStore::ModifyResult::Modified:
        showStatus(u"Selected event has been modified."_s);
        break;
    case EventListStore::ModifyResult::EventGone:
        showStatus(u"The event was removed while it was being modified; nothing was changed."_s);
        break;
    }
    m_list->setFocus();
}

void EventListWindow::showHelp() {
    context().actions.showHelp(helpTopic());
}

void EventListWindow::closeWindow() {
    if (QMdiSubWindow* frame = subWindow())
        frame->close();
    else
        close();
}

bool EventListWindow::canClose() {
    try {
        // All four widths go in one transaction; an AppError is reported and false keeps the
        // window open, which also stops the program's close sequence.
        context().store.transaction([this] {
            for (int column = 0; column < 4; ++column)
                context().store.write(m_setup.columnWidths.at(column), m_list->columnWidth(column));
        });
    } catch (const AppError& error) {
        context().actions.reportError(error.message());
        return false;
    }
    return true;
}

void EventListWindow::minimizeInstead() {
    if (QMdiSubWindow* frame = subWindow())
        frame->showMinimized();
    else
        showMinimized();
}

void EventListWindow::closeEvent(QCloseEvent* event) {
    // While it holds events the window only minimizes, so that its due check keeps running.
    if (!isClosingForExit() && eventCount() > 0) {
        event->ignore();
        // The window minimizes only when the widths were saved; otherwise it stays as it is.
        if (canClose())
            minimizeInstead();
        return;
    }
    ChildWindow::closeEvent(event);
}

bool EventListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and keypad Enter both open Modify; returning true consumes the key so the view
        // does not handle it too.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            modifyEvent();
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}
