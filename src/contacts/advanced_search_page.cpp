/*
 * Provides the contact manager's search page. It offers a search by one field (incremental by
 * prefix, or by record number), a live filter on one field, and an advanced filter list. That list
 * is kept by ContactFilterList on the application's settings store and mirrored row for row in
 * FilterList. Every operation acts on the window's contacts table. The constructor builds and
 * wires the widgets, attach() creates the result model over that table, and loadFilterList() fills
 * the list from the store. enter() and leaveForActiveRecord() re-apply or drop the filters and
 * reset the activate caption.
 */
#include "advanced_search_page.h"

#include "contact_search_fields.h"
#include "frm_contact_manager.h"
#include "core/app_context.h"
#include "core/dialogs.h"
#include "core/record_table_filter.h"
#include "widgets/record_table_model.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace {

// The two captions also hold state: activateFilterClick compares the action's current text with
// deactivateText to decide whether to switch the filter off or apply the list.
const QString activateText = QStringLiteral("Activate &Filter");
const QString deactivateText = QStringLiteral("Deactivate &Filter");

// The result grid's columns in the order shown, handed to RecordTableModel in attach().
const QList<RecordTableColumn> resultColumns = {
    {QStringLiteral("SurName"), QStringLiteral("Surname")},
    {QStringLiteral("FirstName"), QStringLiteral("First Name")},
    {QStringLiteral("MiddleName"), QStringLiteral("Middle Name")},
    {QStringLiteral("NickName"), QStringLiteral("Nick Name")},
    {QStringLiteral("Gender"), QStringLiteral("Gender")},
    {QStringLiteral("Category"), QStringLiteral("Category")},
    {QStringLiteral("City"), QStringLiteral("City/State")},
    {QStringLiteral("Country"), QStringLiteral("Country")},
    {QStringLiteral("HomePhone"), QStringLiteral("Home Phone")},
    {QStringLiteral("WorkPhone"), QStringLiteral("Work Phone")},
    {QStringLiteral("MobilePhone"), QStringLiteral("Mobile Phone")},
    {QStringLiteral("Fax"), QStringLiteral("Fax")},
    {QStringLiteral("EmailAddress1"), QStringLiteral("Primary E-mail")},
    {QStringLiteral("EmailAddress2"), QStringLiteral("Secondary E-mail")},
    {QStringLiteral("ICQUin"), QStringLiteral("ICQ Uin")},
    {QStringLiteral("HomePageURL"), QStringLiteral("Home Page URL")},
    {QStringLiteral("HomeStreetAddress"), QStringLiteral("Street Address")},
    {QStringLiteral("BloodType"), QStringLiteral("Blood Type")},
};

QComboBox* namesList(QWidget* parent, const char* name, const QStringList& names) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(names);
    return box;
}

QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

// The page is parented to the window's page container, and the filter list is built over the
// application's settings store.
AdvancedSearchPage::AdvancedSearchPage(TFrmContactManager& window)
    : QWidget(window.pages())
    , m_window(window)
    , m_filters(std::make_unique<ContactFilterList>(window.appContext().store)) {
    setObjectName(QStringLiteral("AdvancedSearchPage"));
    auto* layout = new QGridLayout(this);

    auto* search = new QGroupBox(QStringLiteral(" Search by Field "), this);
    auto* searchLayout = new QGridLayout(search);
    SearchFieldCombo = namesList(search, "SearchFieldCombo", ContactSearchFields::searchNames());
    RecordNoSearchEdit = lineEdit(search, "RecordNoSearchEdit");
    IncrementalSearchEdit = lineEdit(search, "IncrementalSearchEdit");
    searchLayout->addWidget(new QLabel(QStringLiteral("Field"), search), 0, 0);
    searchLayout->addWidget(SearchFieldCombo, 1, 0);
    searchLayout->addWidget(new QLabel(QStringLiteral("Search for"), search), 0, 1);
    searchLayout->addWidget(RecordNoSearchEdit, 1, 1);
    // Both search edits occupy the same cell; searchFieldChanged keeps exactly one of them visible
    // and enabled.
    searchLayout->addWidget(IncrementalSearchEdit, 1, 1);
    layout->addWidget(search, 0, 0);

    auto* oneField = new QGroupBox(QStringLiteral(" Filter by One Field "), this);
    auto* oneFieldLayout = new QGridLayout(oneField);
    FilterFieldCombo = namesList(oneField, "FilterFieldCombo", ContactSearchFields::filterNames());
    FilterDataEdit = lineEdit(oneField, "FilterDataEdit");
    oneFieldLayout->addWidget(new QLabel(QStringLiteral("Field"), oneField), 0, 0);
    oneFieldLayout->addWidget(FilterFieldCombo, 1, 0);
    oneFieldLayout->addWidget(new QLabel(QStringLiteral("Data"), oneField), 0, 1);
    oneFieldLayout->addWidget(FilterDataEdit, 1, 1);
    layout->addWidget(oneField, 1, 0);

    ResultGrid = new QTableView(this);
    ResultGrid->setObjectName(QStringLiteral("ResultGrid"));
    ResultGrid->setAccessibleName(QStringLiteral("Contacts found"));
    ResultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(ResultGrid, 2, 0, 1, 2);
    SeeDetailsButton = new QPushButton(QStringLiteral("&See Details"), this);
    SeeDetailsButton->setObjectName(QStringLiteral("SeeDetailsButton"));
    SeeDetailsButton->setAutoDefault(true);
    layout->addWidget(SeeDetailsButton, 3, 1, Qt::AlignRight);

    auto* advanced = new QGroupBox(QStringLiteral(" Advanced Filtering "), this);
    auto* advancedLayout = new QGridLayout(advanced);
    AdvancedFieldsCombo = namesList(advanced, "AdvancedFieldsCombo", ContactSearchFields::filterNames());
    // No field is chosen at first, so Add stays disabled until both a field and some data are
    // given.
    AdvancedFieldsCombo->setCurrentIndex(-1);
    AdvancedDataEdit = lineEdit(advanced, "AdvancedDataEdit");
    AddFilterAction = new QAction(QStringLiteral("&Add"), this);
    AddFilterAction->setObjectName(QStringLiteral("AddFilterAction"));
    // WidgetWithChildrenShortcut together with addActions on this page makes Ctrl+A and Ctrl+F
    // work only while focus is inside the page.
    AddFilterAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    AddFilterAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    RemoveFilterAction = new QAction(QStringLiteral("&Remove"), this);
    RemoveFilterAction->setObjectName(QStringLiteral("RemoveFilterAction"));
    ActivateFilterAction = new QAction(activateText, this);
    ActivateFilterAction->setObjectName(QStringLiteral("ActivateFilterAction"));
    ActivateFilterAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    ActivateFilterAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addActions({AddFilterAction, ActivateFilterAction});
    FilterList = new QTableWidget(0, 2, advanced);
    FilterList->setObjectName(QStringLiteral("FilterList"));
    FilterList->setAccessibleName(QStringLiteral("Filters"));
    FilterList->setHorizontalHeaderLabels({QStringLiteral("Fields"), QStringLiteral("Datas")});
    FilterList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FilterList->setSelectionMode(QAbstractItemView::SingleSelection);
    FilterList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FilterList->setShowGrid(true);
    FilterList->verticalHeader()->hide();
    FilterList->horizontalHeader()->setStretchLastSection(true);
    FilterList->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* separator = new QAction(FilterList);
    separator->setSeparator(true);
    FilterList->addActions({AddFilterAction, RemoveFilterAction, separator, ActivateFilterAction});
    // Lets the Delete key on the filter list act as Remove, handled in eventFilter.
    FilterList->installEventFilter(this);
    auto* addButton = new QPushButton(AddFilterAction->text(), advanced);
    addButton->setObjectName(QStringLiteral("AddFilterButton"));
    auto* removeButton = new QPushButton(QStringLiteral("&Remove Selected"), advanced);
    removeButton->setObjectName(QStringLiteral("RemoveFilterButton"));
    auto* activateButton = new QPushButton(activateText, advanced);
    activateButton->setObjectName(QStringLiteral("ActivateFilterButton"));
    // Each button triggers its action and follows the action's enabled state. The Add and Activate
    // buttons also copy the action's text, so the activate caption toggles on the button too,
    // while the remove button keeps its longer "&Remove Selected".
    for (auto [button, action] : {std::pair{addButton, AddFilterAction}, std::pair{removeButton, RemoveFilterAction},
                                  std::pair{activateButton, ActivateFilterAction}}) {
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action, removeButton] {
            button->setEnabled(action->isEnabled());
            if (button != removeButton)
                button->setText(action->text());
        });
    }
    advancedLayout->addWidget(new QLabel(QStringLiteral("Fields"), advanced), 0, 0);
    advancedLayout->addWidget(AdvancedFieldsCombo, 1, 0);
    advancedLayout->addWidget(new QLabel(QStringLiteral("Data"), advanced), 0, 1);
    advancedLayout->addWidget(AdvancedDataEdit, 1, 1);
    advancedLayout->addWidget(addButton, 1, 2);
    advancedLayout->addWidget(FilterList, 2, 0, 1, 3);
    advancedLayout->addWidget(removeButton, 3, 0);
    advancedLayout->addWidget(activateButton, 3, 2);
    layout->addWidget(advanced, 0, 1, 2, 1);

    window.connectGuarded(SearchFieldCombo, &QComboBox::currentTextChanged,
                          [this](const QString& name) { searchFieldChanged(name); });
    window.connectGuarded(RecordNoSearchEdit, &QLineEdit::textChanged,
                          [this](const QString& text) { recordNoSearch(text); });
    // textEdited, unlike textChanged, is not emitted by the setText in incrementalSearch, so
    // completing the text does not start another search.
    window.connectGuarded(IncrementalSearchEdit, &QLineEdit::textEdited,
                          [this](const QString& text) { incrementalSearch(text); });
    window.connectGuarded(FilterDataEdit, &QLineEdit::textChanged,
                          [this](const QString& text) { filterDataChanged(text); });
    // Changing the advanced field empties its data edit; that clear emits textChanged, which also
    // re-checks the Add action.
    connect(AdvancedFieldsCombo, &QComboBox::currentIndexChanged, AdvancedDataEdit, &QLineEdit::clear);
    connect(AdvancedFieldsCombo, &QComboBox::currentIndexChanged, this, &AdvancedSearchPage::updateFilterActions);
    connect(AdvancedDataEdit, &QLineEdit::textChanged, this, &AdvancedSearchPage::updateFilterActions);
    window.connectGuarded(AddFilterAction, &QAction::triggered, [this] { addFilterClick(); });
    window.connectGuarded(RemoveFilterAction, &QAction::triggered, [this] { removeFilterClick(); });
    window.connectGuarded(ActivateFilterAction, &QAction::triggered, [this] { activateFilterClick(); });
    window.connectGuarded(SeeDetailsButton, &QPushButton::clicked, [this] { m_window.showActiveRecord(true); });
    window.connectGuarded(ResultGrid, &QTableView::doubleClicked, [this] { m_window.showActiveRecord(true); });
    // Sets which search edit is visible for the combo's first entry before any user choice.
    searchFieldChanged(SearchFieldCombo->currentText());
    updateFilterActions();
}

AdvancedSearchPage::~AdvancedSearchPage() = default;

void AdvancedSearchPage::attach() {
    m_resultModel = new RecordTableModel(m_window.contacts(), resultColumns, this);
    // The model is made here rather than in the constructor; until attach() runs, the result grid
    // has no model.
    m_resultModel->attachView(ResultGrid);
    // A restored choice shows its box.
    searchFieldChanged(SearchFieldCombo->currentText());
}

// The list is rebuilt from the stored rows in their order, keeping table row i equal to filter i
// as removeFilterClick needs. The first row is selected so Remove has a target.
void AdvancedSearchPage::loadFilterList() {
    m_filters->load();
    FilterList->setRowCount(0);
    for (const ContactFilterList::Row& row : m_filters->rows()) {
        const int at = FilterList->rowCount();
        FilterList->insertRow(at);
        FilterList->setItem(at, 0, new QTableWidgetItem(row.caption));
        FilterList->setItem(at, 1, new QTableWidgetItem(row.data));
    }
    if (FilterList->rowCount() > 0)
        FilterList->selectRow(0);
    updateFilterActions();
}

void AdvancedSearchPage::searchFieldChanged(const QString& name) {
    // For example, choosing the record-number entry shows RecordNoSearchEdit. Choosing a name with
    // no field leaves m_incrementalField at the last field that had one.
    const bool byNumber = name == ContactSearchFields::recordNo;
    RecordNoSearchEdit->setVisible(byNumber);
    RecordNoSearchEdit->setEnabled(byNumber);
    IncrementalSearchEdit->setVisible(!byNumber);
    IncrementalSearchEdit->setEnabled(!byNumber);
    const QString field = ContactSearchFields::fieldOf(name);
    if (!byNumber && !field.isEmpty())
        m_incrementalField = field;
}

void AdvancedSearchPage::recordNoSearch(const QString& text) {
    bool ok = false;
    // Text that is not a whole number, such as "12a", fails toInt and is ignored like empty text.
    const int number = text.toInt(&ok);
    if (text.isEmpty() || !ok)
        return;
    try {
        m_window.contacts().setRecordNumber(number);
    } catch (const std::exception&) {
        // A number that cannot be shown is ignored, as any text that is not one.
    }
}

void AdvancedSearchPage::incrementalSearch(const QString& text) {
    RecordTable& contacts = m_window.contacts();
    // An empty text or a prefix that matches no contact leaves the edit as typed.
    if (text.isEmpty() || !contacts.locatePrefix(m_incrementalField, text))
        return;
    // The found value in full, the part not typed selected, so typing on replaces it.
    const QString value = contacts.text(m_incrementalField);
    IncrementalSearchEdit->setText(text + value.mid(text.size()));
    // For example, typing "Sm" that finds "Smith" shows "Smith" with "ith" selected, i.e.
    // setSelection(2, 3).
    IncrementalSearchEdit->setSelection(int(text.size()), int(value.size() - text.size()));
}

void AdvancedSearchPage::filterDataChanged(const QString& text) {
    RecordTable& contacts = m_window.contacts();
    // Emptying the data switches the filter off, and setFiltered is called only when the table is
    // actually filtered.
    if (text.isEmpty()) {
        if (contacts.isFiltered())
            contacts.setFiltered(false);
        return;
    }
    const QString field = ContactSearchFields::fieldOf(FilterFieldCombo->currentText());
    // An entry with no field leaves the previous filter in force.
    if (field.isEmpty())
        return;
    contacts.setFilter(RecordFilter::condition(field, text));
    // The filter is switched on only when setFilter left a non-empty expression, and only if it is
    // not already on.
    if (!contacts.filter().isEmpty() && !contacts.isFiltered())
        contacts.setFiltered(true);
}

void AdvancedSearchPage::updateFilterActions() {
    // Add needs both a chosen field and non-empty data. Remove and Activate need at least one row
    // in the list.
    AddFilterAction->setEnabled(!AdvancedFieldsCombo->currentText().isEmpty() && !AdvancedDataEdit->text().isEmpty());
    const bool hasRows = FilterList->rowCount() > 0;
    RemoveFilterAction->setEnabled(hasRows);
    ActivateFilterAction->setEnabled(hasRows);
}

void AdvancedSearchPage::addFilterClick() {
    const QString caption = AdvancedFieldsCombo->currentText();
    const QString value = AdvancedDataEdit->text();
    // This repeats the action's enabled test, since the action can still be triggered by its
    // shortcut or through the button.
    if (caption.isEmpty() || value.isEmpty())
        return;
    // The stored list and the table both append at the end, keeping their indexes equal.
    m_filters->add(caption, value);
    const int at = FilterList->rowCount();
    FilterList->insertRow(at);
    FilterList->setItem(at, 0, new QTableWidgetItem(caption));
    FilterList->setItem(at, 1, new QTableWidgetItem(value));
    FilterList->selectRow(at);
    updateFilterActions();
}

void AdvancedSearchPage::removeFilterClick() {
    const QList<QTableWidgetSelectionRange> selected = FilterList->selectedRanges();
    if (selected.isEmpty()) {
        m_window.appContext().dialogs.inform(&m_window, m_window.windowTitle(), QStringLiteral("No item is selected"));
        return;
    }
    // Single selection gives one range; its top row is the index in both the table and m_filters.
    const int index = selected.first().topRow();
    m_filters->remove(index);
    FilterList->removeRow(index);
    if (FilterList->rowCount() > 0)
        FilterList->selectRow(std::max(index - 1, 0));
    FilterList->setFocus();
    updateFilterActions();
}

void AdvancedSearchPage::setActivateCaption(bool activate) {
    ActivateFilterAction->setText(activate ? activateText : deactivateText);
}

void AdvancedSearchPage::activateFilterClick() {
    RecordTable& contacts = m_window.contacts();
    if (ActivateFilterAction->text() == deactivateText) {
        contacts.setFiltered(false);
        setActivateCaption(true);
        return;
    }
    // The filter is switched off before the new expression is set, and on again after, so the
    // list's expression replaces any one-field filter.
    contacts.setFiltered(false);
    contacts.setFilter(m_filters->expression());
    contacts.setFiltered(true);
    setActivateCaption(false);
}

void AdvancedSearchPage::enter() {
    RecordTable& contacts = m_window.contacts();
    // The current contact and its position are captured before the one-field filter is re-applied
    // from its edit, since re-applying can hide that contact.
    const RecordTable::Bookmark current = contacts.bookmark();
    const int number = contacts.recordNumber();
    filterDataChanged(FilterDataEdit->text());
    // Stay on the contact when it is still shown; otherwise on the same position.
    if (contacts.bookmarkValid(current))
        contacts.gotoBookmark(current);
    else
        contacts.setRecordNumber(number);
    // On entering, the filter list is shown as not applied, whatever filter the table had before.
    setActivateCaption(true);
}

void AdvancedSearchPage::leaveForActiveRecord() {
    // Switching the filter off keeps the current contact: the one chosen in the result grid.
    if (m_window.contacts().isFiltered())
        m_window.contacts().setFiltered(false);
    setActivateCaption(true);
}

bool AdvancedSearchPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FilterList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The Delete key is consumed even if Remove cannot act; other events go on to QWidget's
        // handling.
        RemoveFilterAction->trigger();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
