/*
 * Presents a RecordTable's grid rows as a Qt table model with one column per listed field, and
 * keeps an attached view's current row in step with the table's current record. Field names become
 * field indexes once, in the constructor. The table's recordsChanged resets the model, and its
 * dataChanged refreshes cells of the current row only. m_syncing keeps the two directions of the
 * row sync from feeding back into each other.
 */
#include "record_table_model.h"

#include "core/record_table.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QScopedValueRollback>

RecordTableModel::RecordTableModel(RecordTable& table, QList<RecordTableColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_table(table)
    , m_columns(std::move(columns)) {
    // m_fields lines up with m_columns by position, so data and setData index it with the view's
    // column.
    for (const RecordTableColumn& column : m_columns)
        m_fields << m_table.fieldIndex(column.field);
    // A reset drops every index the view holds, so the view is then put back on the table's
    // current row.
    connect(&m_table, &RecordTable::recordsChanged, this, [this] {
        beginResetModel();
        endResetModel();
        showCurrentRow();
    });
    connect(&m_table, &RecordTable::dataChanged, this, &RecordTableModel::fieldChanged);
}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_table.isOpen() ? 0 : m_table.gridRowCount();
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_table.gridText(index.row(), m_fields.at(index.column()));
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid())
        result |= Qt::ItemIsEditable;
    return result;
}

bool RecordTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_editable || !index.isValid() || role != Qt::EditRole)
        return false;
    m_table.setGridCurrentRow(index.row());
    const int field = m_fields.at(index.column());
    // An unchanged value returns false without calling edit(), so opening and closing an editor
    // does not start editing the record.
    if (m_table.gridText(m_table.gridCurrentRow(), field) == value.toString())
        return false;
    m_table.edit();
    m_table.setValue(field, value.toString());
    return true;
}

// An empty field means the whole current record changed. Nothing is refreshed when the current row
// lies outside the model.
void RecordTableModel::fieldChanged(const QString& field) {
    const int row = m_table.gridCurrentRow();
    if (row < 0 || row >= rowCount())
        return;
    if (field.isEmpty()) {
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        showCurrentRow();
        return;
    }
    for (int column = 0; column < m_columns.size(); ++column) {
        // Names match without case, and every column showing the field is refreshed.
        if (m_columns.at(column).field.compare(field, Qt::CaseInsensitive) == 0)
            Q_EMIT dataChanged(index(row, column), index(row, column));
    }
}

// setModel gives the view its selection model, so the connection has to follow it.
void RecordTableModel::attachView(QAbstractItemView* view) {
    m_view = view;
    view->setModel(this);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &RecordTableModel::viewRowChanged);
    showCurrentRow();
}

void RecordTableModel::showCurrentRow() {
    if (!m_view || m_syncing || m_table.controlsDisabled())
        return;
    const int row = m_table.gridCurrentRow();
    if (row < 0 || row >= rowCount() || m_view->currentIndex().row() == row)
        return;
    // Raised while the view moves so that its currentRowChanged, which reaches viewRowChanged,
    // does not move the table back.
    const QScopedValueRollback guard(m_syncing, true);
    // Keeps the view's column, or takes 0 when the view has no current index (column -1).
    m_view->setCurrentIndex(index(row, std::max(m_view->currentIndex().column(), 0)));
}

void RecordTableModel::viewRowChanged(const QModelIndex& current) {
    if (m_syncing || !current.isValid())
        return;
    {
        const QScopedValueRollback guard(m_syncing, true);
        m_table.setGridCurrentRow(current.row());
    }
    // This runs after the guard is released. If the table ended on another row, the view follows
    // it; if not, the view is already there and nothing happens.
    showCurrentRow(); // a post on leaving the row may have reordered the rows
}

// The meta-object code beside the class, so linking it pulls in no other class of this library.
