#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

class QAbstractItemView;
class RecordTable;

struct RecordTableColumn {
    QString field;
    QString title;
};

// The visible records of a table handle as grid rows, read page by page as the view asks.
// Editing a cell moves the table there, starts editing and sets the field; moving to
// another row posts or cancels the edit as the table does.
class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    RecordTableModel(RecordTable& table, QList<RecordTableColumn> columns, QObject* parent = nullptr);

    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }
    RecordTable& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Keeps the view's current row and the table's current record together, both ways.
    void attachView(QAbstractItemView* view);

private:
    void fieldChanged(const QString& field);
    void showCurrentRow();
    void viewRowChanged(const QModelIndex& current);

    RecordTable& m_table;
    QList<RecordTableColumn> m_columns;
    QList<int> m_fields;
    bool m_editable = false;
    QPointer<QAbstractItemView> m_view;
    bool m_syncing = false;
};
