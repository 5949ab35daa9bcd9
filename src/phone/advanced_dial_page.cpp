/*
 * Builds the advanced dialing page: a name search over a record table, the found person's mobile,
 * home and work numbers, and a number box with Dial and Close buttons. search picks the ByName or
 * BySurName index, moves to the nearest record and shows it. showRecord shows a record by its
 * number, with no index set. A click on a number label copies its number into the number box, and
 * a double-click also asks for a dial. The layout and the number display both follow numberFields
 * by position.
 */
#include "advanced_dial_page.h"

#include "core/record_table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
const QString notAvailable = u"Not available"_s;
const QString personToCall = u"Person to Call"_s;

// Holds the caption shown beside a number, the record field it is read from, and the label's
// object name.
struct NumberField {
    const char* caption;
    const char* field;
    const char* objectName;
};
const NumberField numberFields[] = {
    {"Mobile", "MobilePhone", "MobileLabel"},
    {"Home", "HomePhone", "HomeLabel"},
    {"Work", "WorkPhone", "WorkLabel"},
};

// A number a click copies and a double-click dials; "Not available" does neither and keeps the
// normal cursor.
class NumberLabel final : public QLabel {
public:
    NumberLabel(std::function<void(const QString&)> copy, std::function<void()> dial, QWidget* parent)
        : QLabel(notAvailable, parent)
        , m_copy(std::move(copy))
        , m_dial(std::move(dial)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Only a left click on a real number copies it; a click on "Not available" leaves the
        // number box as it is.
        if (event->button() == Qt::LeftButton && available())
            m_copy(text());
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // The number is copied first and the dial request follows in any case, so a double-click
        // on "Not available" dials whatever the number box already holds.
        if (event->button() == Qt::LeftButton) {
            mousePressEvent(event);
            m_dial();
        }
    }

private:
    // This compares the shown text, so a label still showing its initial text counts as
    // unavailable.
    bool available() const { return text() != notAvailable; }

    std::function<void(const QString&)> m_copy;
    std::function<void()> m_dial;
};

void showNumber(QLabel* label, const QString& number) {
    // An empty number shows "Not available" with the normal cursor; any other number gets the
    // pointing-hand cursor.
    label->setText(number.isEmpty() ? notAvailable : number);
    label->setCursor(number.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QPushButton* button(const QString& text, const char* name, const QString& hint, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}
} // namespace

AdvancedDialPage::AdvancedDialPage(RecordTable& names, QWidget* parent)
    : QWidget(parent)
    , m_names(names) {
    setObjectName(u"AdvancedPage"_s);
    m_person = new QLabel(personToCall, this);
    m_person->setObjectName(u"Label2"_s);
    QFont bold = m_person->font();
    bold.setBold(true);
    m_person->setFont(bold);
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(u"SearchEdit"_s);
    m_searchEdit->setAccessibleName(u"Name to look up"_s);
    m_byName = new QRadioButton(u"By Name"_s, this);
    m_byName->setObjectName(u"ByNameRB"_s);
    m_byName->setChecked(true);
    m_bySurname = new QRadioButton(u"By Sur Name"_s, this);
    m_bySurname->setObjectName(u"BySurNameRB"_s);

    auto* numbers = new QGridLayout;
    // The index i addresses both m_numbers and numberFields, so the two must have the same length.
    for (size_t i = 0; i < m_numbers.size(); ++i) {
        // m_numberEdit is created further down; the lambda reads it only when a label is clicked,
        // after the constructor has finished.
        auto* label = new NumberLabel([this](const QString& number) { m_numberEdit->setText(number); },
                                      [this] { Q_EMIT dialRequested(); }, this);
        label->setObjectName(QLatin1String(numberFields[i].objectName));
        m_numbers[i] = label;
        numbers->addWidget(new QLabel(QLatin1String(numberFields[i].caption), this), int(i), 0);
        numbers->addWidget(label, int(i), 1);
    }
    // Only the number column stretches, so the captions keep their width.
    numbers->setColumnStretch(1, 1);

    m_numberEdit = new QLineEdit(this);
    m_numberEdit->setObjectName(u"NumberEdit2"_s);
    m_numberEdit->setAccessibleName(u"Number to dial"_s);
    const QString dialHint = u"Dial the phone number (Enter)"_s;
    m_dialButton = button(u"&Dial"_s, "DialButton2", dialHint, this);
    m_closeButton = button(u"&Close"_s, "CloseButton2", u"Close (Ctrl+F4)"_s, this);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_searchEdit, 1);
    searchRow->addWidget(m_byName);
    searchRow->addWidget(m_bySurname);
    auto* dialRow = new QHBoxLayout;
    dialRow->addWidget(new QLabel(u"Number to Dial"_s, this));
    dialRow->addWidget(m_numberEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_dialButton);
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_person);
    layout->addLayout(searchRow);
    layout->addLayout(numbers);
    layout->addLayout(dialRow);
    layout->addLayout(buttons);
}

void AdvancedDialPage::search(const QString& text) {
    // Empty text puts back the "Person to Call" caption and blanks every number.
    if (text.isEmpty()) {
        clearPerson();
        return;
    }
    // The radio button chooses both the index and the name order: "By Sur Name" shows the surname
    // before the first name.
    const bool byName = m_byName->isChecked();
    m_names.setIndexName(byName ? u"ByName"_s : u"BySurName"_s);
    m_names.findNearest(text);
    showPerson(byName ? NameOrder::FirstNameFirst : NameOrder::SurnameFirst);
}

void AdvancedDialPage::showRecord(int recordNumber) {
    // The index is cleared before the record number is set, so the number is applied with no
    // search index in effect.
    m_names.setIndexName(QString());
    m_names.setRecordNumber(recordNumber);
    showPerson(NameOrder::FirstNameFirst);
}

void AdvancedDialPage::showPerson(NameOrder order) {
    // An empty table blanks the person label entirely, while clearPerson puts back the caption.
    if (m_names.isEmpty()) {
        m_person->clear();
        for (QLabel* label : m_numbers)
            showNumber(label, {});
        return;
    }
    const QString first = m_names.text(u"FirstName"_s);
    const QString surname = m_names.text(u"SurName"_s);
    // The two names are joined with one space, in the order given.
    m_person->setText(order == NameOrder::FirstNameFirst ? first + u' ' + surname : surname + u' ' + first);
    for (size_t i = 0; i < m_numbers.size(); ++i)
        showNumber(m_numbers[i], m_names.text(QLatin1String(numberFields[i].field)));
}

// Puts the page back to its starting look: the caption and "Not available" for every number.
void AdvancedDialPage::clearPerson() {
    m_person->setText(personToCall);
    for (QLabel* label : m_numbers)
        showNumber(label, {});
}
