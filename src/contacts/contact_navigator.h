#pragma once

#include <QWidget>

class RecordTable;
class QToolButton;

// The record navigator: first, back 10, prior, next, forward 10, last and refresh. A held
// button repeats after 500 ms every 100 ms. Moving ends an open edit as the table does.
class ContactNavigator : public QWidget {
    Q_OBJECT
public:
    enum class Button { First, Back10, Prior, Next, Forward10, Last, Refresh };
    static constexpr int RepeatDelayMs = 500;
    static constexpr int RepeatIntervalMs = 100;

    explicit ContactNavigator(QWidget* parent);

    QToolButton* button(Button which) const;
    void setTable(RecordTable* table) { m_table = table; }
    // Enables the buttons that can move from the current record.
    void updateButtons();

Q_SIGNALS:
    // A button was pressed; the window moves the table (and reports a failure).
    void clicked(ContactNavigator::Button which);

private:
    RecordTable* m_table = nullptr;
    QList<QToolButton*> m_buttons;
};

// Moves table as the button says.
void navigate(RecordTable& table, ContactNavigator::Button which);
