/*
 * Shows the five parameter tables as editable one-column grids and guards their edits. Grid
 * positions, ListDef entries and List values share one index order. Each grid's model routes
 * writes through the window's guarded call; Enter and the editor's submit hint post the row. Table
 * events report status, refuse detail rows (cities, interests) while their master (countries,
 * categories) is being edited or, on insert, is empty, and delete any posted row whose name field
 * is empty. Deleting a master row asks first and removes its detail rows before it.
 */
#include "parameters_page.h"

#include "frm_contact_manager.h"
#include "core/app_context.h"
#include "core/dialogs.h"
#include "widgets/record_table_model.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace {

using List = ParametersPage::List;
using Mode = ChildWindow::StatusMode;

// One parameter list: grid object name, name field, column title and the message shown when that
// field is posted empty.
struct ListDef {
    const char* gridName;
    const char* field;
    const char* title;
    const char* blankMessage;
};
// Order must match the List enum, since def(), grid() and the constructor index by its value:
// List::Cities is 1, so its entry is "CitiesGrid" with field "CityName".
const ListDef lists[] = {
    {"CountriesGrid", "CountryName", "Countries", "You can not leave this field blank!"},
    {"CitiesGrid", "CityName", "Cities/States", "You can not leave \"City Name\" field blank!"},
    {"BloodTypesGrid", "BloodType", "Blood Types", "You can not leave this field blank!"},
    {"CategoriesGrid", "Category", "Categories", "You can not leave this field blank!"},
    {"InterestsGrid", "Interest", "Interests", "You can not leave this field blank!"},
};
const ListDef& def(List list) {
    return lists[int(list)];
}

const QString noRecord = QStringLiteral("No record available to delete");

// An editable one-column grid whose column title is bold.
class ParameterModel : public RecordTableModel {
public:
    ParameterModel(TFrmContactManager& window, RecordTable& table, QList<RecordTableColumn> columns, QObject* parent)
        : RecordTableModel(table, std::move(columns), parent)
        , m_window(window) {
        setEditable(true);
    }
    // Writes run inside the window's guarded call; changed stays false unless the base setData ran
    // and returned true.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        bool changed = false;
        m_window.guarded([&] { changed = RecordTableModel::setData(index, value, role); });
        return changed;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only the horizontal header's font role is answered here, with a bold default font; every
        // other request goes to the base model.
        if (orientation == Qt::Horizontal && role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return RecordTableModel::headerData(section, orientation, role);
    }

private:
    TFrmContactManager& m_window;
};

} // namespace

ParametersPage::ParametersPage(TFrmContactManager& window)
    : QWidget(window.pages())
    , m_window(window) {
    setObjectName(QStringLiteral("ParametersPage"));
    auto* layout = new QGridLayout(this);
    InsertParameterAction = new QAction(QStringLiteral("&Insert"), this);
    InsertParameterAction->setObjectName(QStringLiteral("InsertParameterAction"));
    InsertParameterAction->setShortcut(QKeySequence(Qt::Key_Insert));
    // WidgetWithChildrenShortcut makes Insert and Ctrl+Delete fire only while focus is on this
    // page or a widget inside it.
    InsertParameterAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DeleteParameterAction = new QAction(QStringLiteral("&Delete"), this);
    DeleteParameterAction->setObjectName(QStringLiteral("DeleteParameterAction"));
    DeleteParameterAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    DeleteParameterAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addActions({InsertParameterAction, DeleteParameterAction});
    for (int i = 0; i < int(std::size(lists)); ++i) {
        auto* grid = new QTableView(this);
        grid->setObjectName(QLatin1String(lists[i].gridName));
        grid->setAccessibleName(QLatin1String(lists[i].title));
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        // With ActionsContextMenu the grid's right-click menu lists exactly the actions added to
        // it, here Insert and Delete.
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        grid->addActions({InsertParameterAction, DeleteParameterAction});
        // The page filters each grid's key presses so Enter can post the row; see eventFilter.
        grid->installEventFilter(this);
        layout->addWidget(grid, 0, i);
        // A grid's position in m_grids equals its List value, which grid() and focusedList() rely
        // on.
        m_grids << grid;
    }
    window.connectGuarded(InsertParameterAction, &QAction::triggered, [this] { insertClick(); });
    window.connectGuarded(DeleteParameterAction, &QAction::triggered, [this] { deleteClick(); });
}

QTableView* ParametersPage::grid(List list) const {
    return m_grids.at(int(list));
}

// Maps each list to its table; the Interests case leaves the switch and falls through to the
// return of the interests table.
RecordTable& ParametersPage::table(List list) const {
    ContactManagerTables& tables = m_window.tables();
    switch (list) {
    case List::Countries:
        return *tables.countries;
    case List::Cities:
        return *tables.cities;
    case List::BloodTypes:
        return *tables.bloodTypes;
    case List::Categories:
        return *tables.categories;
    case List::Interests:
        break;
    }
    return *tables.interests;
}

// Must run after the tables are open: each grid gets a model over its table and its table's events
// are connected.
void ParametersPage::attach() {
    for (int i = 0; i < int(std::size(lists)); ++i) {
        const List list = List(i);
        auto* model = new ParameterModel(m_window, table(list),
                                         {{QLatin1String(lists[i].field), QLatin1String(lists[i].title)}}, this);
        model->attachView(grid(list));
        // Enter in a cell's editor ends the edit with "submit": the row is posted.
        connect(grid(list)->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                [this, list](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                    // Only a submit hint while the table is editing posts; an editor closed by
                    // Escape or focus loss does not.
                    if (hint == QAbstractItemDelegate::SubmitModelCache && table(list).isEditing())
                        m_window.guarded([this, list] { table(list).post(); });
                });
        connectEvents(list);
    }
}

void ParametersPage::connectEvents(List list) {
    RecordTable* t = &table(list);
    // Cities and Interests are the detail lists; only they go through refusedDetail, and their
    // status message resets after a delay while the master lists' stays.
    const bool isDetail = list == List::Cities || list == List::Interests;
    m_window.connectGuarded(t, &RecordTable::afterInsert, [this, list, isDetail] {
        if (isDetail && refusedDetail(list, true))
            return;
        m_window.showStatus(QStringLiteral("A new record has been created."), isDetail ? Mode::ResetAfterDelay : Mode::Stay);
    });
    m_window.connectGuarded(t, &RecordTable::afterEdit, [this, list, isDetail] {
        if (isDetail && refusedDetail(list, false))
            return;
        m_window.showStatus(QStringLiteral("Active record is being edited..."), isDetail ? Mode::ResetAfterDelay : Mode::Stay);
    });
    // Checks the row just posted: a non-empty name reports success; an empty one shows that list's
    // blank message and deletes the row. For example, posting a city with empty CityName shows the
    // "City Name" message and removes that row.
    m_window.connectGuarded(t, &RecordTable::afterPost, [this, list, t] {
        if (!t->text(QLatin1String(def(list).field)).isEmpty()) {
            m_window.showStatus(QStringLiteral("Inputs have been posted."));
            return;
        }
        m_window.appContext().dialogs.inform(&m_window, m_window.windowTitle(), QLatin1String(def(list).blankMessage));
        t->deleteRecord();
    });
    m_window.connectGuarded(t, &RecordTable::afterCancel,
                            [this] { m_window.showStatus(QStringLiteral("Inputs have been cancelled.")); });
    m_window.connectGuarded(t, &RecordTable::afterDelete,
                            [this] { m_window.showStatus(QStringLiteral("The record has been deleted.")); });
}

// The master of Cities is Countries and of Interests is Categories. A master being edited refuses
// both insert and edit; an empty master refuses only insert. When refused, the detail row is
// cancelled before the message, and true is returned so the caller shows no status.
bool ParametersPage::refusedDetail(List list, bool inserting) {
    const bool cities = list == List::Cities;
    RecordTable& master = table(cities ? List::Countries : List::Categories);
    RecordTable& detail = table(list);
    QString message;
    if (master.isEditing())
        message = cities ? QStringLiteral("Post the country record first.") : QStringLiteral("Post the category record first.");
    else if (inserting && master.isEmpty())
        message = cities ? QStringLiteral("You must add a country first.") : QStringLiteral("You must add a category first.");
    if (message.isEmpty())
        return false;
    detail.cancel();
    m_window.appContext().dialogs.inform(&m_window, m_window.windowTitle(), message);
    return true;
}

// The grid that has the focus, or contains the focus widget such as an open cell editor, decides;
// with neither, Countries is used.
ParametersPage::List ParametersPage::focusedList() const {
    for (int i = 0; i < m_grids.size(); ++i) {
        if (m_grids.at(i)->hasFocus() || m_grids.at(i)->isAncestorOf(focusWidget()))
            return List(i);
    }
    return List::Countries;
}

void ParametersPage::insertClick() {
    insertInto(focusedList());
}

void ParametersPage::deleteClick() {
    deleteFrom(focusedList());
}

void ParametersPage::insertInto(List list) {
    // Only starts the insert; the afterInsert handler then applies the master checks.
    table(list).insert();
}

void ParametersPage::deleteFrom(List list) {
    switch (list) {
    case List::Countries:
        deleteWithDetails(List::Countries, List::Cities,
                          QStringLiteral("All the cities connected to this record will also be deleted, are you "
                                         "sure want to continue?"));
        return;
    case List::Categories:
        deleteWithDetails(List::Categories, List::Interests,
                          QStringLiteral("All the 'interest' content of this category will also be deleted, are "
                                         "you sure want to continue?"));
        return;
    case List::Cities:
    case List::BloodTypes:
    case List::Interests:
        break;
    }
    RecordTable& t = table(list);
    // An empty table still in Insert state has a pending new row, so delete goes ahead and removes
    // it; only an empty table with nothing pending shows the message.
    if (t.isEmpty() && t.state() != RecordTable::State::Insert) {
        m_window.appContext().dialogs.inform(&m_window, m_window.windowTitle(), noRecord);
        return;
    }
    t.deleteRecord();
}

// Same empty check as deleteFrom for the master. With detail rows, the user hears a beep and is
// asked; answering no deletes nothing. Answering yes deletes every detail row, then the master
// row.
void ParametersPage::deleteWithDetails(List master, List detail, const QString& question) {
    RecordTable& masterTable = table(master);
    RecordTable& detailTable = table(detail);
    Dialogs& dialogs = m_window.appContext().dialogs;
    if (masterTable.isEmpty() && masterTable.state() != RecordTable::State::Insert) {
        dialogs.inform(&m_window, m_window.windowTitle(), noRecord);
        return;
    }
    if (!detailTable.isEmpty()) {
        dialogs.beep();
        if (!dialogs.askYesNo(&m_window, m_window.windowTitle(), question))
            return;
        // The detail view shows exactly the rows carrying the master's key.
        const RecordTable::ControlsDisabled quiet(detailTable);
        // Deletes the current detail row each pass until the table reports empty.
        while (!detailTable.isEmpty())
            detailTable.deleteRecord();
    }
    masterTable.deleteRecord();
}

// Non-grid objects give index -1, because qobject_cast yields null, which is not in m_grids.
// Return or Enter on a grid whose table is editing posts the row and returns true, so the view
// does not also handle the key; other events go to the default filter.
bool ParametersPage::eventFilter(QObject* watched, QEvent* event) {
    const int index = m_grids.indexOf(qobject_cast<QTableView*>(watched));
    if (index >= 0 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && table(List(index)).isEditing()) {
            m_window.guarded([this, index] { table(List(index)).post(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
