/*
 * Builds the "Other Information" page: birth date with computed age and zodiac image, blood type,
 * and interests. The constructor lays out widgets and wires button, list and category signals;
 * attach(), run once the tables are open, binds fields, sets the list models and shows the age for
 * the bound date. A birth-date change goes through ContactRules to decide age text and zodiac
 * cell. Adding an interest appends the current interests-table entry to the contact's Interests
 * text, and the Add button is enabled only while the list has a current entry.
 */
#include "other_info_page.h"

#include "contact_rules.h"
#include "frm_contact_manager.h"
#include "zodiac_strip.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/date_text.h"
#include "widgets/field_binding.h"
#include "widgets/record_table_model.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

OtherInfoPage::OtherInfoPage(TFrmContactManager& window)
    : QWidget(window.pages())
    , m_window(window) {
    setObjectName(QStringLiteral("OtherInfoPage"));
    auto* layout = new QGridLayout(this);

    auto* birth = new QGroupBox(QStringLiteral(" Birth Information "), this);
    auto* birthLayout = new QGridLayout(birth);
    BirthDateEdit = new QDateEdit(birth);
    BirthDateEdit->setObjectName(QStringLiteral("BirthDateEdit"));
    BirthDateEdit->setCalendarPopup(true);
    AgeEdit = new QLineEdit(birth);
    AgeEdit->setObjectName(QStringLiteral("AgeEdit"));
    // Read-only because the age is only ever computed from the birth date.
    AgeEdit->setReadOnly(true);
    AgeEdit->setAlignment(Qt::AlignRight);
    ZodiacImage = new QLabel(birth);
    ZodiacImage->setObjectName(QStringLiteral("ZodiacImage"));
    // Sized to exactly one cell of the zodiac strip, the unit that showZodiacCell draws.
    ZodiacImage->setFixedSize(ZodiacStrip::CellSize, ZodiacStrip::CellSize);
    birthLayout->addWidget(new QLabel(QStringLiteral("Birth Date"), birth), 0, 0);
    birthLayout->addWidget(BirthDateEdit, 1, 0);
    birthLayout->addWidget(new QLabel(QStringLiteral("Age"), birth), 0, 1);
    birthLayout->addWidget(AgeEdit, 1, 1);
    birthLayout->addWidget(new QLabel(QStringLiteral("Zodiac Sign"), birth), 0, 2);
    birthLayout->addWidget(ZodiacImage, 1, 2);
    layout->addWidget(birth, 0, 0);

    auto* blood = new QGroupBox(QStringLiteral(" Blood Type "), this);
    BloodTypeCombo = new QComboBox(blood);
    BloodTypeCombo->setObjectName(QStringLiteral("BloodTypeCombo"));
    BloodTypeCombo->setEditable(true);
    // Editable for typing, but NoInsert keeps typed values out of the list of blood types.
    BloodTypeCombo->setInsertPolicy(QComboBox::NoInsert);
    (new QGridLayout(blood))->addWidget(BloodTypeCombo, 0, 0);
    layout->addWidget(blood, 1, 0);

    auto* interests = new QGroupBox(QStringLiteral(" Interests "), this);
    auto* interestsLayout = new QGridLayout(interests);
    CategoriesCombo = new QComboBox(interests);
    CategoriesCombo->setObjectName(QStringLiteral("CategoriesCombo"));
    ContentsList = new QListView(interests);
    ContentsList->setObjectName(QStringLiteral("ContentsList"));
    ContentsList->setAccessibleName(QStringLiteral("Contents"));
    // The list is for picking entries to add; editing interests happens on the Parameters page
    // grids.
    ContentsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AddInterestButton = new QPushButton(QStringLiteral("&Add"), interests);
    AddInterestButton->setObjectName(QStringLiteral("AddInterestButton"));
    AddInterestButton->setToolTip(QStringLiteral("Add the selected interest to active record"));
    AddInterestButton->setAutoDefault(true);
    // Starts disabled; only updateAddButton turns it on, once the list has a current entry.
    AddInterestButton->setEnabled(false);
    InterestsMemo = new QPlainTextEdit(interests);
    InterestsMemo->setObjectName(QStringLiteral("InterestsMemo"));
    InterestsMemo->setToolTip(QStringLiteral("You can also type here what you want"));
    interestsLayout->addWidget(new QLabel(QStringLiteral("Categories"), interests), 0, 0);
    interestsLayout->addWidget(CategoriesCombo, 1, 0);
    interestsLayout->addWidget(new QLabel(QStringLiteral("Contents"), interests), 2, 0);
    interestsLayout->addWidget(ContentsList, 3, 0);
    interestsLayout->addWidget(AddInterestButton, 3, 1);
    interestsLayout->addWidget(new QLabel(QStringLiteral("Selected Interests"), interests), 0, 2);
    interestsLayout->addWidget(InterestsMemo, 1, 2, 3, 1);
    layout->addWidget(interests, 0, 1, 2, 1);

    // Shows cell 0 before any date is bound, the same display the Blank case uses.
    showZodiacCell(0);
    // Both the button and a double-click go through addInterestClick, which checks again that
    // there is something to add.
    window.connectGuarded(AddInterestButton, &QPushButton::clicked, [this] { addInterestClick(); });
    window.connectGuarded(ContentsList, &QListView::doubleClicked, [this] { addInterestClick(); });
    window.connectGuarded(CategoriesCombo, &QComboBox::activated, [this](int row) { categoryChosen(row); });
}

void OtherInfoPage::attach() {
    ContactManagerTables& tables = m_window.tables();
    FieldBinding& binding = m_window.binding();
    binding.bind(BirthDateEdit, QStringLiteral("BirthDate"));
    binding.bind(InterestsMemo, QStringLiteral("Interests"));
    BloodTypeCombo->setModel(
        new RecordTableModel(*tables.bloodTypes, {{QStringLiteral("BloodType"), QStringLiteral("Blood Types")}}, this));
    binding.bind(BloodTypeCombo, QStringLiteral("BloodType"));
    // When the blood-type list is read again, the binding refreshes so the box shows the contact's
    // value again.
    connect(tables.bloodTypes.get(), &RecordTable::recordsChanged, &binding, &FieldBinding::refresh);
    CategoriesCombo->setModel(
        new RecordTableModel(*tables.categories, {{QStringLiteral("Category"), QStringLiteral("Categories")}}, this));
    m_interestsModel =
        new RecordTableModel(*tables.interests, {{QStringLiteral("Interest"), QStringLiteral("Interests")}}, this);
    // The selection-model connection below is made after attachView, on the selection model the
    // list has at that point.
    m_interestsModel->attachView(ContentsList);
    connect(ContentsList->selectionModel(), &QItemSelectionModel::currentChanged, this, &OtherInfoPage::updateAddButton);
    // A model reset can drop the current index, so the button state is checked again.
    connect(m_interestsModel, &QAbstractItemModel::modelReset, this, &OtherInfoPage::updateAddButton);

    // The date editor's minimum date stands for "no birth date" and is passed on as empty text;
    // any other date goes through DateText::date.
    const auto showBirth = [this] {
        const QDate date = BirthDateEdit->date();
        birthDateChanged(date == BirthDateEdit->minimumDate() ? QString() : DateText::date(date));
    };
    m_window.connectGuarded(BirthDateEdit, &QDateEdit::dateChanged, showBirth);
    // Called once so the age and zodiac match the date already bound, without waiting for a
    // change.
    showBirth();
}

// Age is computed against today's date from the app clock, formatted the same way as the birth
// text. Unchanged leaves the display as it is; Blank shows cell 0 and age "0" and skips the zodiac
// lookup; Future clears the age and Years shows the count, and both then show the zodiac cell for
// the birth text.
void OtherInfoPage::birthDateChanged(const QString& birthText) {
    const ContactRules::Age age = ContactRules::age(birthText, DateText::date(m_window.appContext().clock.today()));
    switch (age.kind) {
    case ContactRules::Age::Kind::Unchanged:
        return;
    case ContactRules::Age::Kind::Blank:
        showZodiacCell(0);
        AgeEdit->setText(QStringLiteral("0"));
        return;
    case ContactRules::Age::Kind::Future:
        AgeEdit->clear(); // not born yet: no age rather than a negative one
        break;
    case ContactRules::Age::Kind::Years:
        AgeEdit->setText(QString::number(age.years));
        break;
    }
    showZodiacCell(ContactRules::zodiacCell(birthText));
}

// Sets the image, the sign name as tooltip, and stores the cell number in the "zodiacCell"
// property so it can be read back from the label.
void OtherInfoPage::showZodiacCell(int cell) {
    ZodiacImage->setPixmap(ZodiacStrip::cell(cell));
    ZodiacImage->setToolTip(ContactRules::zodiacName(cell));
    ZodiacImage->setProperty("zodiacCell", cell);
}

// Makes the chosen row the current category record, then rechecks the Add button.
void OtherInfoPage::categoryChosen(int row) {
    m_window.tables().categories->setGridCurrentRow(row);
    updateAddButton();
}

void OtherInfoPage::updateAddButton() {
    const RecordTable& interests = *m_window.tables().interests;
    // Both conditions are needed: the table must have records and the list must have a valid
    // current index.
    AddInterestButton->setEnabled(!interests.isEmpty() && ContentsList->currentIndex().isValid());
}

// Repeats the enable checks, since a double-click reaches here without the button. The interest
// text comes from the interests table's current record; the contact is put into edit before its
// Interests text is replaced by ContactRules::appendInterest of the old text and the new interest.
void OtherInfoPage::addInterestClick() {
    RecordTable& interests = *m_window.tables().interests;
    if (interests.isEmpty() || !ContentsList->currentIndex().isValid())
        return;
    const QString interest = interests.text(QStringLiteral("Interest"));
    RecordTable& contacts = m_window.contacts();
    contacts.edit();
    contacts.setText(QStringLiteral("Interests"),
                     ContactRules::appendInterest(contacts.text(QStringLiteral("Interests")), interest));
}
