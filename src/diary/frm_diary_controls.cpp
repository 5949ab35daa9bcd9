// The diary's controls, its commands and the keys of its date list and picker.
#include "frm_diary.h"

#include "core/app_context.h"
#include "core/guarded_slot.h"
#include "widgets/font_scale.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Command buttons take the focus only by Tab, so a click leaves the focus in the entry or the
// list.
QPushButton* commandButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}
} // namespace

// The entry fills the top and takes every change of size; below it the buttons keep their
// size on the left, and the list of days with the picker takes the width that is left.
void TFrmDiary::buildControls() {
    setWindowTitle(u"Diary (No Entries)"_s);
    // The minimum size grows with the font scale.
    setMinimumSize(FontScale::scaled(QSize(390, 350), this));
    auto* central = new QWidget(this);
    setCentralWidget(central);

    m_memo = new QPlainTextEdit(central);
    m_memo->setObjectName(u"EntryMemo"_s);
    m_memo->setAccessibleName(u"Diary entry"_s);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The filter lets the commands' shortcuts win over the entry box's own keys.
    m_memo->installEventFilter(this);

    auto* buttons = new QWidget(central);
    buttons->setObjectName(u"ButtonsPanel"_s);
    m_todayButton = commandButton(u"TodayButton"_s, u"&Today"_s, buttons);
    m_deleteButton = commandButton(u"DeleteButton"_s, u"&Delete Current"_s, buttons);
    m_helpButton = commandButton(u"HelpButton"_s, u"&Help"_s, buttons);
    m_saveButton = commandButton(u"SaveButton"_s, u"&Save Changes"_s, buttons);
    m_closeButton = commandButton(u"CloseButton"_s, u"&Close"_s, buttons);
    m_cancelButton = commandButton(u"CancelButton"_s, u"C&ancel Changes"_s, buttons);
    auto* buttonGrid = new QGridLayout(buttons);
    buttonGrid->setContentsMargins(0, 0, 0, 0);
    const QList<QPushButton*> inOrder{m_todayButton, m_deleteButton, m_helpButton,
                                      m_saveButton,  m_closeButton,  m_cancelButton};
    for (int i = 0; i < inOrder.size(); ++i)
        buttonGrid->addWidget(inOrder[i], i % 3, i / 3);
    // The stretching empty row 3 keeps the buttons at the top of their panel.
    buttonGrid->setRowStretch(3, 1);
    buttons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* days = new QGroupBox(u" The Days You Wrote "_s, central);
    days->setObjectName(u"DaysGroup"_s);
    days->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_dates = new QTableView(days);
    m_dates->setObjectName(u"DatesGrid"_s);
    m_dates->setAccessibleName(u"Days with entries"_s);
    m_dates->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dates->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dates->verticalHeader()->hide();
    m_dates->horizontalHeader()->setStretchLastSection(true);
    // The list of days is six text lines tall, whatever the font.
    m_dates->setFixedHeight(6 * m_dates->fontMetrics().height());
    m_picker = new QDateEdit(days);
    m_picker->setObjectName(u"JumpPicker"_s);
    // The picker shows the month first, then the day and the year, with dots between them.
    m_picker->setDisplayFormat(u"MM.dd.yyyy"_s);
    m_picker->setCalendarPopup(true);
    m_picker->installEventFilter(this);
    // Filtering the calendar popup's window lets its Hide event trigger a jump.
    m_picker->calendarWidget()->window()->installEventFilter(this);
    // "&&" shows a plain ampersand; the buddy gives the label's shortcut to the picker.
    auto* pickerLabel = new QLabel(u"Jump && See"_s, days);
    pickerLabel->setBuddy(m_picker);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(pickerLabel);
    pickerRow->addWidget(m_picker, 1);
    auto* daysLayout = new QVBoxLayout(days);
    daysLayout->addWidget(m_dates, 1);
    daysLayout->addLayout(pickerRow);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(buttons);
    bottom->addWidget(days, 1);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(m_memo, 1);
    layout->addLayout(bottom, 0);

    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), m_dates);
    // With WidgetShortcut, Delete acts only while the list of days has the focus, so it still
    // deletes text inside the entry box.
    deleteKey->setContext(Qt::WidgetShortcut);
    guardedConnect(deleteKey, &QShortcut::activated, this, &TFrmDiary::DeleteExecute, context().actions);
}

QAction* TFrmDiary::addCommand(const QString& name, const QString& caption, const QString& hint,
                               const QKeySequence& key, QPushButton* button, void (TFrmDiary::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setStatusTip(hint);
    action->setToolTip(hint);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // Keys work while the focus is anywhere inside this window, not only on one control.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    addAction(action);
    // The handler runs through context().actions' guard, like every other command.
    guardedConnect(action, &QAction::triggered, this, handler, context().actions);
    button->setToolTip(hint);
    // A button click triggers the action, so a click and a key press reach the same handler.
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return action;
}

void TFrmDiary::createCommands() {
    addCommand(u"Today"_s, u"&Today"_s, u"Get today's entry"_s, QKeySequence(Qt::CTRL | Qt::Key_T),
               m_todayButton, &TFrmDiary::TodayExecute);
    m_delete = addCommand(u"Delete"_s, u"&Delete Current"_s, u"Delete current entry"_s,
                          QKeySequence(Qt::SHIFT | Qt::Key_Delete), m_deleteButton, &TFrmDiary::DeleteExecute);
    m_save = addCommand(u"Save"_s, u"&Save Changes"_s, u"Save the changes of the current entry"_s,
                        QKeySequence(Qt::SHIFT | Qt::Key_Return), m_saveButton, &TFrmDiary::SaveExecute);
    m_cancel = addCommand(u"Cancel"_s, u"C&ancel Changes"_s, u"Cancel the changes of the current entry"_s,
                          QKeySequence(Qt::SHIFT | Qt::Key_Escape), m_cancelButton, &TFrmDiary::CancelExecute);
    // F1 is the program's help key, which shows the help of the window that has the focus.
    addCommand(u"Help"_s, u"&Help"_s, u"Help"_s, QKeySequence(), m_helpButton, &TFrmDiary::HelpExecute);
    addCommand(u"Close"_s, u"&Close"_s, u"Close"_s, QKeySequence(Qt::CTRL | Qt::Key_F4), m_closeButton,
               &TFrmDiary::closeWindow);
    // Each button follows its action's enabled state, which updateControls sets.
    connect(m_save, &QAction::enabledChanged, m_saveButton, &QPushButton::setEnabled);
    connect(m_cancel, &QAction::enabledChanged, m_cancelButton, &QPushButton::setEnabled);
}

void TFrmDiary::HelpExecute() {
    context().actions.showHelp(HelpTopic);
}

bool TFrmDiary::eventFilter(QObject* watched, QEvent* event) {
    // The entry box would take the commands' keys (Shift+Del cuts there): the commands come first.
    if (watched == m_memo && event->type() == QEvent::ShortcutOverride) {
        // The key and its modifiers are turned into a sequence that can be compared with each
        // action's shortcut.
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* action : actions()) {
            // Consuming the override keeps the entry box from claiming the key, so the enabled
            // command's shortcut fires instead. Disabled commands leave the key to the box.
            if (action->isEnabled() && action->shortcut() == pressed)
                return true;
        }
    }
    if (watched == m_picker && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter in the picker jumps at once and is not passed on.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runGuarded(context().actions, [this] { jumpToPickedDate(); });
            return true;
        }
    }
    // Closing the picker's calendar jumps, once the picked day is in the picker.
    if (watched != m_memo && watched != m_picker && event->type() == QEvent::Hide)
        QTimer::singleShot(0, this, [this] { runGuarded(context().actions, [this] { jumpToPickedDate(); }); });
    // Every other event goes through the base class's filter.
    return ChildWindow::eventFilter(watched, event);
}
