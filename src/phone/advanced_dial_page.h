#pragma once

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RecordTable;

// Quick Dial's "Advanced" page: a person found by name or surname (or handed over by
// another window) with the three numbers; a click on a number copies it to the number field,
// a double-click dials it.
class AdvancedDialPage : public QWidget {
    Q_OBJECT
public:
    AdvancedDialPage(RecordTable& names, QWidget* parent);

    QLineEdit* numberEdit() const { return m_numberEdit; }
    QLineEdit* searchEdit() const { return m_searchEdit; }
    QPushButton* dialButton() const { return m_dialButton; }
    QPushButton* closeButton() const { return m_closeButton; }

    // Moves to the first contact at or after the text in the chosen order and shows it.
    void search(const QString& text);
    // Shows the contact at a record number (its position in "Record No" order).
    void showRecord(int recordNumber);

Q_SIGNALS:
    void dialRequested();

private:
    enum class NameOrder { FirstNameFirst, SurnameFirst };
    void showPerson(NameOrder order);
    void clearPerson();

    RecordTable& m_names;
    QLabel* m_person = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QRadioButton* m_byName = nullptr;
    QRadioButton* m_bySurname = nullptr;
    std::array<QLabel*, 3> m_numbers{}; // Mobile, Home, Work
    QLineEdit* m_numberEdit = nullptr;
    QPushButton* m_dialButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};
