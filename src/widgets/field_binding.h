#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class RecordTable;

// Ties edit controls to fields of a table's current record: what the user types starts
// editing the record and sets the field; a move, a refresh or a change made in code shows
// the record's values again.
class FieldBinding : public QObject {
    Q_OBJECT
public:
    explicit FieldBinding(RecordTable& table, QObject* parent = nullptr);

    void bind(QLineEdit* edit, const QString& field);
    void bind(QCheckBox* box, const QString& field);
    // An editable combo box sets the field as the user types; a fixed one when an item is chosen.
    void bind(QComboBox* box, const QString& field);
    // Radio buttons: the checked button's caption (without its "&") is the value.
    void bind(QButtonGroup* group, const QString& field);
    // A blank date shows as an empty box (the box's minimum date stands for it).
    void bind(QDateEdit* edit, const QString& field);
    // Memo lines are stored separated by carriage return and line feed.
    void bind(QPlainTextEdit* edit, const QString& field);

    void refresh();

private:
    struct Binding {
        QPointer<QObject> widget;
        int field;
        std::function<void()> show;
    };
    void add(QObject* widget, int field, std::function<void()> show);
    void write(int field, const QVariant& value);
    void tableChanged(const QString& field);

    RecordTable& m_table;
    QList<Binding> m_bindings;
    bool m_showing = false;
    bool m_writing = false;
};
