#pragma once

#include "core/record_table.h"
#include "widgets/record_table_model.h"

#include <QGroupBox>
#include <memory>

class QLineEdit;
class QRadioButton;
class QTableView;

// The contact table a picker shows, or why there is none.
struct ContactSource {
    std::unique_ptr<RecordTable> table;
    QString failure;
    // Contacts.dat of the data folder in record-number order; a table that cannot be opened
    // gives its failure instead of raising it.
    static ContactSource open(const QString& dataDir);
};

// " Pick from Contacts ": a search field, "By Name" / "By Surname", and a grid of the
// contacts in record-number order (first name first, or surname first). Typing moves to the
// first name (or surname) at or after the text without regard to case; every move the user
// makes reports the contact's FirstName + " " + SurName through picked().
class ContactPicker : public QGroupBox {
    Q_OBJECT
public:
    // The grid's columns in each order.
    struct Columns {
        QList<RecordTableColumn> byName;
        QList<RecordTableColumn> bySurname;
    };
    // First name and surname, the one searched for first.
    static Columns nameColumns();

    // The controls are named namePrefix + "SearchEdit", "ByNameRadio", "BySurnameRadio",
    // "Grid". Without a table the grid stays empty and a line (namePrefix + "Failure") says
    // why; the rest of the window works as before.
    ContactPicker(const QString& title, const QString& namePrefix, ContactSource contacts, QWidget* parent,
                  const Columns& columns = nameColumns());
    ~ContactPicker() override;

    QLineEdit* searchEdit() const { return m_search; }
    QRadioButton* byNameButton() const { return m_byName; }
    QRadioButton* bySurnameButton() const { return m_bySurname; }
    QTableView* grid() const { return m_grid; }
    // nullptr when the contacts could not be opened.
    RecordTable* table() const { return m_table.get(); }

    // Only the contacts of the category "Colleagues", or all again. Not a pick.
    void setColleaguesOnly(bool on);
    void search(const QString& text);
    // Shows the grid of the checked order (called when a choice is restored).
    void showOrder();

Q_SIGNALS:
    void picked(const QString& fullName);

private:
    void currentChanged();

    std::unique_ptr<RecordTable> m_table;
    RecordTableModel* m_byNameModel = nullptr;
    RecordTableModel* m_bySurnameModel = nullptr;
    QLineEdit* m_search = nullptr;
    QRadioButton* m_byName = nullptr;
    QRadioButton* m_bySurname = nullptr;
    QTableView* m_grid = nullptr;
    bool m_quiet = false;
};
