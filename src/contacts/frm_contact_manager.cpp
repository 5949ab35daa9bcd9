/*
 * The constructor builds the window's controls (the record actions, the button bar with navigator,
 * bookmark and exchange buttons, the nested page tabs and the status panels) but opens no table.
 * load() then opens the tables, binds the fields and attaches the pages, and only once it sets
 * m_loaded do recordDisplay, updateActions and pageChanged do any work. Table signals drive the
 * status texts, the record panel and which actions are enabled, and most handlers run through
 * guarded(), which reports a failure and then refreshes the actions. A half-second timer polls the
 * settings store for a record to show, and closing stores the record number and posts any pending
 * edit before the window may go.
 */
#include "frm_contact_manager.h"

#include "contact_exchange.h"

#include "advanced_search_page.h"
#include "capitals_filter.h"
#include "contact_info_page.h"
#include "contact_navigator.h"
#include "contact_picture.h"
#include "contact_rules.h"
#include "general_page.h"
#include "other_info_page.h"
#include "parameters_page.h"
#include "core/app_context.h"
#include "core/app_error.h"
#include "core/app_folders.h"
#include "core/configuration.h"
#include "core/guarded_slot.h"
#include "core/dialogs.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "widgets/field_binding.h"
#include "widgets/font_scale.h"
#include "widgets/placement_storage.h"
#include "widgets/theme_icon.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Mode = ChildWindow::StatusMode;

TFrmContactManager::TFrmContactManager(AppContext& context)
    : ChildWindow(context, className(), HelpTopic)
    , m_capitals(new CapitalsFilter(this)) {
    setWindowTitle(QStringLiteral("Contact Manager"));
    // The actions must exist before the button bar is built: its loop reads InsertAction to
    // CancelAction, and it looks up HelpAction and CloseAction by object name, so any of these
    // would be null if the order were swapped.
    buildActions();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setSizeConstraint(QLayout::SetFixedSize); // the user cannot resize it
    layout->addWidget(buildButtonBar());

    m_pages = new QTabWidget(central);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    // The record pages are a second tab widget nested as the first tab of the outer one, with its
    // tabs along the bottom.
    m_activeRecordPages = new QTabWidget(m_pages);
    m_activeRecordPages->setObjectName(QStringLiteral("ActiveRecordPageControl"));
    m_activeRecordPages->setTabPosition(QTabWidget::South);
    // The pages only receive the window here; they reach the table when load() calls attach().
    m_general = new GeneralPage(*this);
    m_contactInfo = new ContactInfoPage(*this);
    m_otherInfo = new OtherInfoPage(*this);
    m_notes = new QPlainTextEdit(m_activeRecordPages);
    m_notes->setObjectName(QStringLiteral("NotesMemo"));
    m_notes->setAccessibleName(QStringLiteral("Notes"));
    m_activeRecordPages->addTab(m_general, QStringLiteral("General Information"));
    m_activeRecordPages->addTab(m_contactInfo, QStringLiteral("Contact Information"));
    m_activeRecordPages->addTab(m_otherInfo, QStringLiteral("Other Information"));
    m_activeRecordPages->addTab(m_notes, QStringLiteral("Notes"));
    m_search = new AdvancedSearchPage(*this);
    m_parameters = new ParametersPage(*this);
    m_pages->addTab(m_activeRecordPages, QStringLiteral("Active Record"));
    m_pages->addTab(m_search, QStringLiteral("Advanced Search"));
    m_pages->addTab(m_parameters, QStringLiteral("Parameters"));
    layout->addWidget(m_pages);
    setCentralWidget(central);

    // The message panel is the base status bar's label named StatusPanel0; the record panel is
    // added as a permanent widget, so Qt keeps it at the right and temporary messages do not cover
    // it.
    QLabel* messagePanel = statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    messagePanel->setMinimumWidth(FontScale::scaled(500, messagePanel));
    m_recordPanel = new QLabel(QStringLiteral("Total : "), this);
    m_recordPanel->setObjectName(QStringLiteral("StatusPanel1"));
    m_recordPanel->setMinimumWidth(FontScale::scaled(200, m_recordPanel));
    statusBar()->addPermanentWidget(m_recordPanel);

    // The poll runs every DetailsPollMs (500 ms); it is started only at the end of load() and
    // stopped only when a close is accepted.
    DetailsTimer.setObjectName(QStringLiteral("DetailsTimer"));
    DetailsTimer.setInterval(DetailsPollMs);
    connectGuarded(&DetailsTimer, &QTimer::timeout, [this] { DetailsTimerTimer(); });
    connectGuarded(m_pages, &QTabWidget::currentChanged, [this] { pageChanged(); });

    // What the layout file keeps: pages, search choices and the picture dialogs' folders.
    PlacementStorage& layoutValues = placement();
    // Entries are keyed by the same object names the controls are given, for example "PageControl"
    // above, so renaming a control without changing its entry here stops its value from being
    // kept.
    layoutValues.addControl(QStringLiteral("PageControl"), PlacementStorage::Property::PageIndex);
    layoutValues.addControl(QStringLiteral("ActiveRecordPageControl"), PlacementStorage::Property::PageIndex);
    layoutValues.addControl(QStringLiteral("ByNameRadio"), PlacementStorage::Property::Checked);
    layoutValues.addControl(QStringLiteral("BySurnameRadio"), PlacementStorage::Property::Checked);
    layoutValues.addControl(QStringLiteral("QuickSearchEdit"), PlacementStorage::Property::Text);
    layoutValues.addControl(QStringLiteral("SearchFieldCombo"), PlacementStorage::Property::PageIndex);
    layoutValues.addControl(QStringLiteral("RecordNoSearchEdit"), PlacementStorage::Property::Visible);
    layoutValues.addControl(QStringLiteral("FilterFieldCombo"), PlacementStorage::Property::PageIndex);
    layoutValues.addControl(QStringLiteral("AdvancedFieldsCombo"), PlacementStorage::Property::PageIndex);
    layoutValues.addControl(QStringLiteral("ImportDialog"), "directory");
    layoutValues.addControl(QStringLiteral("ExportDialog"), "directory");
}

TFrmContactManager::~TFrmContactManager() {
    // The pages' models and views, the navigator and the field binding read the tables, and
    // the members (the tables among them) go before the base class deletes the children.
    delete m_binding;
    // m_binding is still null when load() never ran; deleting a null pointer does nothing.
    delete m_navigator;
    delete m_pages;
}

// The order matters: the tables must be open before the binding and the pages attach to them, and
// table events are connected before the record is moved, so the signals that move raises reach
// recordDisplay while m_loaded is still false and are ignored; recordDisplay is then called once,
// explicitly, after m_loaded is set.
QString TFrmContactManager::load() {
    enableDeactivationPoll(Settings::ContactManagerDeactivation);
    m_tables.open(appContext().folders.dataDir());
    m_binding = new FieldBinding(contacts(), this);
    m_binding->bind(m_notes, QStringLiteral("Notes"));
    m_general->attach();
    m_contactInfo->attach();
    m_otherInfo->attach();
    m_search->attach();
    m_parameters->attach();
    m_navigator->setTable(&contacts());
    connectTableEvents();
    contacts().setRecordNumber(appContext().config.activeContactManagerRecordNo);
    m_search->loadFilterList();
    m_loaded = true;
    recordDisplay();
    updateActions();
    // The details poll starts only now, so it never moves a table that is not yet open.
    DetailsTimer.start();
    return {};
}

// The actions are refreshed whether the handler succeeded or raised.
void TFrmContactManager::guarded(const std::function<void()>& handler) {
    runGuarded(appContext().actions, handler);
    updateActions(); // a failed step may have left the table in another state
}

namespace {
// Adding the action to the owner keeps its shortcut working without a button, and
// WidgetWithChildrenShortcut limits it to times when the focus is inside this window, so other
// child windows with the same keys do not react.
QAction* recordAction(QWidget* owner, const char* name, const char* text, const char* hint, QKeySequence key) {
    auto* action = new QAction(QLatin1String(text), owner);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(QLatin1String(hint));
    action->setStatusTip(QLatin1String(hint));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    return action;
}

QToolButton* textButton(QAction* action, QWidget* parent) {
    auto* button = new QToolButton(parent);
    // The button's name comes from the action's, for example "InsertAction" gives "InsertButton";
    // replace() changes only the copy that objectName() returns.
    button->setObjectName(action->objectName().replace(QStringLiteral("Action"), QStringLiteral("Button")));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}
} // namespace

void TFrmContactManager::buildActions() {
    InsertAction = recordAction(this, "InsertAction", "&Insert", "Insert a new record", QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    DeleteAction = recordAction(this, "DeleteAction", "&Delete", "Delete active record", QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    EditAction = recordAction(this, "EditAction", "&Edit", "Edit active record", QKeySequence(Qt::CTRL | Qt::Key_Insert));
    PostAction = recordAction(this, "PostAction", "&Post", "Post the modifications of active record",
                              QKeySequence(Qt::SHIFT | Qt::Key_Return));
    CancelAction = recordAction(this, "CancelAction", "&Cancel", "Cancel the modifications of active record",
                                QKeySequence(Qt::SHIFT | Qt::Key_Escape));
    connectGuarded(InsertAction, &QAction::triggered, [this] { contacts().insert(); });
    connectGuarded(DeleteAction, &QAction::triggered, [this] { deleteClick(); });
    connectGuarded(EditAction, &QAction::triggered, [this] { contacts().edit(); });
    connectGuarded(PostAction, &QAction::triggered, [this] { contacts().post(); });
    connectGuarded(CancelAction, &QAction::triggered, [this] { contacts().cancel(); });
    auto* help = recordAction(this, "HelpAction", "Help", "Help", QKeySequence(Qt::Key_F1));
    auto* close = recordAction(this, "CloseAction", "Close", "Close", QKeySequence(Qt::CTRL | Qt::Key_F4));
    connect(help, &QAction::triggered, this, [this] { appContext().actions.showHelp(HelpTopic); });
    // Help and Close are connected directly rather than through guarded(). Inside an MDI area,
    // closing the frame removes the sub-window as well; as a top-level window the window closes
    // itself.
    connect(close, &QAction::triggered, this, [this] {
        if (QWidget* frame = subWindow())
            frame->close();
        else
            this->close();
    });
}

QWidget* TFrmContactManager::buildButtonBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ButtonBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new ContactNavigator(bar);
    connectGuarded(m_navigator, &ContactNavigator::clicked,
                   [this](ContactNavigator::Button which) { navigate(contacts(), which); });
    layout->addWidget(m_navigator);
    for (QAction* action : {InsertAction, DeleteAction, EditAction, PostAction, CancelAction})
        layout->addWidget(textButton(action, bar));
    auto* mark = new QToolButton(bar);
    mark->setObjectName(QStringLiteral("BookmarkButton"));
    mark->setToolTip(QStringLiteral("Bookmark current record"));
    mark->setAccessibleName(mark->toolTip());
    mark->setIcon(ThemeIcon::get(QStringLiteral("bookmark-new"), QStyle::SP_DialogSaveButton));
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("GotoBookmarkButton"));
    back->setToolTip(QStringLiteral("Go back to saved bookmark"));
    back->setAccessibleName(back->toolTip());
    back->setIcon(ThemeIcon::get(QStringLiteral("go-jump"), QStyle::SP_ArrowBack));
    // Going back stays disabled until a bookmark has been taken at least once.
    back->setEnabled(false);
    connectGuarded(mark, &QToolButton::clicked, [this, back] {
        m_bookmark = contacts().bookmark();
        back->setEnabled(true);
    });
    connectGuarded(back, &QToolButton::clicked, [this] {
        // A bookmark the table no longer accepts as valid is ignored instead of moved to.
        if (contacts().bookmarkValid(m_bookmark))
            contacts().gotoBookmark(m_bookmark);
    });
    layout->addWidget(mark);
    layout->addWidget(back);
    m_exchange = new ContactExchange(*this);
    layout->addWidget(m_exchange->button(bar));
    layout->addStretch();
    // Help and Close reuse the actions made in buildActions(), found by object name, and only get
    // their icons here; the stretch before them pushes them to the right.
    for (const char* name : {"HelpAction", "CloseAction"}) {
        auto* button = new QToolButton(bar);
        QAction* action = findChild<QAction*>(QLatin1String(name));
        button->setObjectName(action->objectName().replace(QStringLiteral("Action"), QStringLiteral("Button")));
        button->setDefaultAction(action);
        const bool help = qstrcmp(name, "HelpAction") == 0;
        button->setIcon(help ? ThemeIcon::get(QStringLiteral("help-contents"), QStyle::SP_DialogHelpButton)
                             : ThemeIcon::get(QStringLiteral("window-close"), QStyle::SP_DialogCloseButton));
        layout->addWidget(button);
    }
    return bar;
}

void TFrmContactManager::connectTableEvents() {
    RecordTable& table = contacts();
    ContactPicture* picture = m_general->picture();
    // New records get defaults: Gender "Male", Category "Friends" and Stretch on.
    connectGuarded(&table, &RecordTable::afterInsert, [this, &table] {
        table.setText(QStringLiteral("Gender"), QStringLiteral("Male"));
        table.setText(QStringLiteral("Category"), QStringLiteral("Friends"));
        table.setBoolean(QStringLiteral("Stretch"), true);
        showStatus(QStringLiteral("A new record has been created."), Mode::Stay);
    });
    connectGuarded(&table, &RecordTable::afterEdit,
                   [this] { showStatus(QStringLiteral("Active record is being edited..."), Mode::Stay); });
    // Before post and before delete are not caught here: a failure stops the post or the delete.
    connect(&table, &RecordTable::beforePost, picture, &ContactPicture::beforePost);
    connect(&table, &RecordTable::beforeDelete, picture, &ContactPicture::beforeDelete);
    connectGuarded(&table, &RecordTable::afterPost, [this] { showStatus(QStringLiteral("Inputs have been posted.")); });
    connectGuarded(&table, &RecordTable::afterCancel,
                   [this] { showStatus(QStringLiteral("Inputs have been cancelled.")); });
    connectGuarded(&table, &RecordTable::afterDelete,
                   [this] { showStatus(QStringLiteral("The record has been deleted.")); });
    // Both a change of field data and a change in the set of records refresh the record display; a
    // state change only refreshes the actions.
    connectGuarded(&table, &RecordTable::dataChanged, [this] { recordDisplay(); });
    connectGuarded(&table, &RecordTable::recordsChanged, [this] { recordDisplay(); });
    connectGuarded(&table, &RecordTable::stateChanged, [this] { updateActions(); });
    // The caption follows the name boxes as the user types.
    for (QLineEdit* edit : {m_general->FirstNameEdit, m_general->SurNameEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            setWindowTitle(ContactRules::caption(m_general->FirstNameEdit->text(), m_general->SurNameEdit->text()));
        });
}

// The caption is rebuilt here as well as on typing, because moving to another record refills the
// name boxes. A record number of 0 or below leaves the number box blank; for example, record 3 of
// 10 shows "Record 3 of 10", and an empty table shows "No Record ".
void TFrmContactManager::recordDisplay() {
    if (!m_loaded)
        return;
    RecordTable& table = contacts();
    setWindowTitle(ContactRules::caption(m_general->FirstNameEdit->text(), m_general->SurNameEdit->text()));
    const int number = table.recordNumber();
    m_general->RecordNoEdit->setText(number > 0 ? QString::number(number) : QString());
    if (!table.isEmpty())
        m_recordPanel->setText(QStringLiteral("Record %1 of %2").arg(number).arg(table.recordCount()));
    else
        m_recordPanel->setText(QStringLiteral("No Record "));
    m_navigator->updateButtons();
    updateActions();
}

void TFrmContactManager::updateActions() {
    if (!m_loaded)
        return;
    const RecordTable& table = contacts();
    const bool editing = table.isEditing();
    InsertAction->setEnabled(true);
    // Edit is offered only in Browse state, while Post and Cancel are offered only while editing.
    // Delete needs at least one record and is off on the Parameters page; Insert is always on.
    EditAction->setEnabled(table.state() == RecordTable::State::Browse);
    PostAction->setEnabled(editing);
    CancelAction->setEnabled(editing);
    DeleteAction->setEnabled(!table.isEmpty() && m_pages->currentWidget() != m_parameters);
}

void TFrmContactManager::deleteClick() {
    // Delete stays off while the question is open; updateActions afterwards sets it again from the
    // table's state, whatever the answer.
    DeleteAction->setEnabled(false);
    if (appContext().dialogs.askYesNo(this, windowTitle(), QStringLiteral("Are you sure want to delete current record?")))
        contacts().deleteRecord();
    updateActions();
    m_pages->setFocus();
}

void TFrmContactManager::showActiveRecord(bool applyPageRules) {
    if (!applyPageRules) {
        // The signal blocker stops currentChanged, so pageChanged does not run and a filter in
        // force is kept.
        const QSignalBlocker quiet(m_pages);
        m_pages->setCurrentWidget(m_activeRecordPages);
        updateActions();
        return;
    }
    // setCurrentWidget emits nothing when the page is already current, so pageChanged is called
    // directly to apply the rules in that case.
    if (m_pages->currentWidget() == m_activeRecordPages)
        pageChanged();
    else
        m_pages->setCurrentWidget(m_activeRecordPages); // pageChanged applies the rules
}

void TFrmContactManager::pageChanged() {
    if (!m_loaded)
        return;
    QWidget* page = m_pages->currentWidget();
    // Going to the record pages lets the search page leave its own state, and opening the search
    // page lets it set up; the other pages need nothing beyond the action refresh.
    if (page == m_activeRecordPages)
        m_search->leaveForActiveRecord();
    else if (page == m_search)
        m_search->enter();
    updateActions();
}

void TFrmContactManager::showEvent(QShowEvent* event) {
    ChildWindow::showEvent(event);
    // pageChanged returns early before load(), so the page the window opens on gets its rules
    // here, and only on the first show.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    guarded([this] { pageChanged(); });
}

void TFrmContactManager::DetailsTimerTimer() {
    if (isClosingForExit()) // the program is ending: no new work
        return;
    SettingsStore& store = appContext().store;
    const int number = store.read(Settings::DetailsTask);
    // A value of 0 means no record has been requested.
    if (number == 0)
        return;
    // The request is cleared before the move, so a move that raises is not retried every 500 ms.
    // For example, a stored 42 moves the table to record 42 and switches to Active Record without
    // the page rules, so any filter stays.
    store.write(Settings::DetailsTask, 0);
    contacts().setRecordNumber(number);
    showActiveRecord(false);
}

// The record number is kept for the next opening, then a pending edit is posted; a post
// that fails keeps the window open.
bool TFrmContactManager::saveOnClose() {
    if (!m_loaded)
        return true;
    try {
        const int number = contacts().recordNumber();
        // The number goes both to the store and to the configuration that load() reads, so a
        // reopening gets it either way.
        appContext().store.write(Settings::ActiveContactManagerRecordNo, number);
        appContext().config.activeContactManagerRecordNo = number;
        // Posting a pending edit can raise; the error is reported and false keeps the window open.
        contacts().checkBrowseMode();
    } catch (const std::exception& error) {
        appContext().actions.reportError(QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

bool TFrmContactManager::canClose() {
    return saveOnClose();
}

void TFrmContactManager::closeEvent(QCloseEvent* event) {
    // A close for the program's end or the backup's request skips canClose(): save here too.
    if (isClosingForExit() && !saveOnClose()) {
        event->ignore();
        return;
    }
    ChildWindow::closeEvent(event);
    // The poll stops only when the close was accepted, so a refused close keeps polling.
    if (event->isAccepted())
        DetailsTimer.stop();
}
