/*
 * Builds a contact-picking group box that opens its own contacts view in the "Arranged" index,
 * shows it through one of two column models and emits the full name whenever that view scrolls. A
 * search switches briefly to a name index for findNearest and then goes back to Arranged. Without
 * a table every method returns early, and a failure label appears in place of the data.
 */
#include "contact_picker.h"

#include "contact_tables.h"
#include "core/app_error.h"
#include "core/record_table.h"
#include "widgets/record_table_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The index kept active outside a search; search() leaves it and comes back to it.
const QString arranged = u"Arranged"_s;
} // namespace

// Turns AppError into a message, so the picker can still be built without a table.
ContactSource ContactSource::open(const QString& dataDir) {
    try {
        return {ContactTables::openContacts(dataDir, arranged), {}};
    } catch (const AppError& error) {
        return {nullptr, error.message()};
    }
}

// Both orders show the same two fields, swapped; the surname-first grid captions its column
// "Surname", the name-first one "Sur Name".
ContactPicker::Columns ContactPicker::nameColumns() {
    return {{{u"FirstName"_s, u"First Name"_s}, {u"SurName"_s, u"Sur Name"_s}},
            {{u"SurName"_s, u"Surname"_s}, {u"FirstName"_s, u"First Name"_s}}};
}

ContactPicker::ContactPicker(const QString& title, const QString& namePrefix, ContactSource contacts,
                             QWidget* parent, const Columns& columns)
    : QGroupBox(title, parent)
    , m_table(std::move(contacts.table)) {
    setObjectName(namePrefix + u"Picker"_s);
    m_search = new QLineEdit(this);
    m_search->setObjectName(namePrefix + u"SearchEdit"_s);
    m_byName = new QRadioButton(u"By Name"_s, this);
    m_byName->setObjectName(namePrefix + u"ByNameRadio"_s);
    m_byName->setChecked(true);
    m_bySurname = new QRadioButton(u"By Surname"_s, this);
    m_bySurname->setObjectName(namePrefix + u"BySurnameRadio"_s);

    // Both models share the one table; without a table they stay null and showOrder leaves the
    // grid with no model.
    if (m_table) {
        m_byNameModel = new RecordTableModel(*m_table, columns.byName, this);
        m_bySurnameModel = new RecordTableModel(*m_table, columns.bySurname, this);
    }
    m_grid = new QTableView(this);
    m_grid->setObjectName(namePrefix + u"Grid"_s);
    m_grid->setAccessibleName(u"Contacts"_s);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // By Name is checked just above, so the name-first model is set first.
    showOrder();

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(u"Search for"_s, this));
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_byName);
    searchRow->addWidget(m_bySurname);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    if (!m_table) {
        auto* failure = new QLabel(u"The contacts cannot be shown: "_s + contacts.failure, this);
        failure->setObjectName(namePrefix + u"Failure"_s);
        failure->setWordWrap(true);
        layout->addWidget(failure);
    }
    layout->addWidget(m_grid, 1);

    // Checking By Surname unchecks By Name and fires toggled, so this one connection covers both
    // radios.
    connect(m_byName, &QRadioButton::toggled, this, &ContactPicker::showOrder);
    connect(m_search, &QLineEdit::textChanged, this, &ContactPicker::search);
    // Every scroll of the table, from the grid or from a search, reaches currentChanged.
    if (m_table)
        connect(m_table.get(), &RecordTable::afterScroll, this, &ContactPicker::currentChanged);
}

ContactPicker::~ContactPicker() = default;

void ContactPicker::showOrder() {
    RecordTableModel* model = m_byName->isChecked() ? m_byNameModel : m_bySurnameModel;
    // Skipping an already-set model avoids attaching the view again each time toggled fires.
    if (!model || m_grid->model() == model)
        return;
    m_grid->setModel(model);
    model->attachView(m_grid);
}

void ContactPicker::search(const QString& text) {
    // Clearing the field leaves the table where it is.
    if (text.isEmpty() || !m_table)
        return;
    // Search in the chosen order, then show the records in record-number order again,
    // staying on the record found.
    m_table->setIndexName(m_byName->isChecked() ? u"ByName"_s : u"BySurName"_s);
    m_table->findNearest(text);
    m_table->setIndexName(arranged);
    currentChanged();
}

void ContactPicker::setColleaguesOnly(bool on) {
    if (!m_table)
        return;
    // Scrolls caused by filtering emit no picked; the rollback restores m_quiet even if setFilter
    // throws.
    const QScopedValueRollback quiet(m_quiet, true);
    // Turning the filter off keeps the old filter text and only disables filtering.
    if (on)
        m_table->setFilter(u"Category='Colleagues'"_s);
    m_table->setFiltered(on);
}

void ContactPicker::currentChanged() {
    // An empty table has no current contact, so nothing is reported.
    if (m_quiet || !m_table || m_table->isEmpty())
        return;
    Q_EMIT picked(m_table->text(u"FirstName"_s) + u' ' + m_table->text(u"SurName"_s));
}
