/*
 * Builds the "General Information" page in two steps: the constructor creates and lays out the
 * widgets, and attach() binds them to contact fields and gives the city and country boxes their
 * list models once the tables are open. The capitals filter of the window watches the name,
 * quick-search and location editors. Quick search moves the contacts table through a temporarily
 * chosen index, then puts back the index that was set. Picking a city looks up that city's country
 * by key in the country list and writes its name into the contact being edited.
 */
#include "general_page.h"

#include "capitals_filter.h"
#include "contact_picture.h"
#include "frm_contact_manager.h"
#include "widgets/field_binding.h"
#include "widgets/record_table_model.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Editable so a user can type a value, with NoInsert so pressing Enter never adds the typed text
// as a new list entry; the entries come only from the model set in attach().
QComboBox* choiceList(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// The list opens as the user types and completes the text with the first matching entry.
void completeFromList(QComboBox* box) {
    // The completer takes the model the box has at this call, so it must run after setModel;
    // attach() keeps that order.
    auto* completer = new QCompleter(box->model(), box);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    box->setCompleter(completer);
}

} // namespace

// Widgets are only created and placed here; no field is bound until attach() runs, so values shown
// before then come from no record.
GeneralPage::GeneralPage(TFrmContactManager& window)
    : QWidget(window.pages())
    , m_window(window) {
    setObjectName(QStringLiteral("GeneralPage"));
    auto* layout = new QGridLayout(this);

    auto* recordNo = new QGroupBox(QStringLiteral(" Record No "), this);
    RecordNoEdit = new QLineEdit(recordNo);
    RecordNoEdit->setObjectName(QStringLiteral("RecordNoEdit"));
    // Read-only because the record number is only displayed.
    RecordNoEdit->setReadOnly(true);
    (new QHBoxLayout(recordNo))->addWidget(RecordNoEdit);
    layout->addWidget(recordNo, 0, 0);
    // radioGroup stores the new button group into GenderGroup through its reference parameter; the
    // box goes in grid row 1, column 0, under the record number.
    layout->addWidget(radioGroup(QStringLiteral(" Gender "), QStringLiteral("Gender"),
                                 {QStringLiteral("Male"), QStringLiteral("Female")}, GenderGroup),
                      1, 0);
    // The category box spans rows 0 and 1 of column 1, beside the record number and gender boxes.
    layout->addWidget(radioGroup(QStringLiteral(" Category "), QStringLiteral("Category"),
                                 {QStringLiteral("Friends"), QStringLiteral("Colleagues"), QStringLiteral("Family"),
                                  QStringLiteral("VIP"), QStringLiteral("Others")},
                                 CategoryGroup),
                      0, 1, 2, 1);

    auto* names = new QGroupBox(QStringLiteral(" Names "), this);
    auto* namesLayout = new QFormLayout(names);
    // Each member is assigned inside the addRow call, so it already holds its editor when the
    // watch calls below use it.
    namesLayout->addRow(QStringLiteral("Surname"), SurNameEdit = nameEdit(QStringLiteral("SurNameEdit")));
    namesLayout->addRow(QStringLiteral("First Name"), FirstNameEdit = nameEdit(QStringLiteral("FirstNameEdit")));
    namesLayout->addRow(QStringLiteral("Middle Name"), MiddleNameEdit = nameEdit(QStringLiteral("MiddleNameEdit")));
    namesLayout->addRow(QStringLiteral("Nick Name"), NickNameEdit = nameEdit(QStringLiteral("NickNameEdit")));
    // Surname, first name and middle name are watched; the nick name editor is not.
    window.capitals().watch(SurNameEdit);
    window.capitals().watch(FirstNameEdit);
    window.capitals().watch(MiddleNameEdit);
    layout->addWidget(names, 0, 2, 2, 1);

    auto* quick = new QGroupBox(QStringLiteral(" Quick Search "), this);
    auto* quickLayout = new QGridLayout(quick);
    ByNameRadio = new QRadioButton(QStringLiteral("By Name"), quick);
    ByNameRadio->setObjectName(QStringLiteral("ByNameRadio"));
    BySurnameRadio = new QRadioButton(QStringLiteral("By Surname"), quick);
    BySurnameRadio->setObjectName(QStringLiteral("BySurnameRadio"));
    // By Name starts checked, so quickSearch uses the "ByName" index until the user picks By
    // Surname.
    ByNameRadio->setChecked(true);
    QuickSearchEdit = new QLineEdit(quick);
    QuickSearchEdit->setObjectName(QStringLiteral("QuickSearchEdit"));
    window.capitals().watch(QuickSearchEdit);
    quickLayout->addWidget(ByNameRadio, 0, 0);
    quickLayout->addWidget(BySurnameRadio, 0, 1);
    quickLayout->addWidget(new QLabel(QStringLiteral("Search for:"), quick), 1, 0);
    quickLayout->addWidget(QuickSearchEdit, 1, 1);
    layout->addWidget(quick, 2, 0, 1, 2);

    auto* location = new QGroupBox(QStringLiteral(" Location "), this);
    auto* locationLayout = new QFormLayout(location);
    locationLayout->addRow(QStringLiteral("City/State"), CityCombo = choiceList(location, "CityCombo"));
    locationLayout->addRow(QStringLiteral("Country"), CountryCombo = choiceList(location, "CountryCombo"));
    // The combos have line editors because choiceList made them editable; the filter watches those
    // editors, not the combos.
    window.capitals().watch(CityCombo->lineEdit());
    window.capitals().watch(CountryCombo->lineEdit());
    layout->addWidget(location, 2, 2);

    // The picture spans all three rows of column 3; its own attach() is called at the end of this
    // page's attach().
    m_picture = new ContactPicture(window, this);
    layout->addWidget(m_picture, 0, 3, 3, 1);

    // The user's typing searches; a text restored from the layout file does not move.
    window.connectGuarded(QuickSearchEdit, &QLineEdit::textEdited,
                          [this](const QString& text) { quickSearch(text); });
}

// Builds one titled box of radio buttons and returns it for the caller to place. Object names are
// composed from the name, e.g. name "Gender" with caption "Male" gives "GenderBox", "GenderGroup"
// and "GenderMaleRadio". The group is parented to the box, so the box owns it.
QWidget* GeneralPage::radioGroup(const QString& title, const QString& name, const QStringList& captions,
                                 QButtonGroup*& group) {
    auto* box = new QGroupBox(title, this);
    box->setObjectName(name + QStringLiteral("Box"));
    auto* boxLayout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    group->setObjectName(name + QStringLiteral("Group"));
    for (const QString& caption : captions) {
        auto* button = new QRadioButton(caption, box);
        button->setObjectName(name + caption + QStringLiteral("Radio"));
        group->addButton(button);
        boxLayout->addWidget(button);
    }
    return box;
}

QLineEdit* GeneralPage::nameEdit(const QString& name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    return edit;
}

// Must run after the tables are open, because it dereferences the city and country list tables and
// the binding reads their fields.
void GeneralPage::attach() {
    ContactManagerTables& tables = m_window.tables();
    FieldBinding& binding = m_window.binding();
    binding.bind(GenderGroup, QStringLiteral("Gender"));
    binding.bind(CategoryGroup, QStringLiteral("Category"));
    binding.bind(SurNameEdit, QStringLiteral("SurName"));
    binding.bind(FirstNameEdit, QStringLiteral("FirstName"));
    binding.bind(MiddleNameEdit, QStringLiteral("MiddleName"));
    binding.bind(NickNameEdit, QStringLiteral("NickName"));

    // Each model shows one column, the list's name field, under the given header title.
    m_cityModel = new RecordTableModel(*tables.cityList, {{QStringLiteral("CityName"), QStringLiteral("Cities/States")}}, this);
    m_countryModel = new RecordTableModel(*tables.countryList, {{QStringLiteral("CountryName"), QStringLiteral("Countries")}}, this);
    CityCombo->setModel(m_cityModel);
    CountryCombo->setModel(m_countryModel);
    // Called after setModel so each completer searches the list model rather than the combo's
    // earlier one.
    completeFromList(CityCombo);
    completeFromList(CountryCombo);
    // Bound after the model is in place, so the binding works on a box that already has its
    // entries.
    binding.bind(CityCombo, QStringLiteral("City"));
    binding.bind(CountryCombo, QStringLiteral("Country"));
    // QComboBox::activated fires only when the user chooses an entry, so values written into the
    // box by the binding do not trigger cityPicked.
    m_window.connectGuarded(CityCombo, &QComboBox::activated, [this](int row) { cityPicked(row); });
    // A list read again puts its first entry into the box; the contact's text goes back.
    connect(tables.cityList.get(), &RecordTable::recordsChanged, &binding, &FieldBinding::refresh);
    connect(tables.countryList.get(), &RecordTable::recordsChanged, &binding, &FieldBinding::refresh);
    m_picture->attach();
}

// Empty text returns at once, so clearing the search box leaves the current contact where it is.
// Otherwise the current index name is saved, the index for the checked radio is set, the nearest
// match is found, and the saved index is restored. For example, with By Surname checked and text
// "Sm", the table is searched under "BySurName" and then returns to its earlier order.
void GeneralPage::quickSearch(const QString& text) {
    if (text.isEmpty())
        return;
    RecordTable& contacts = m_window.contacts();
    const QString arranged = contacts.indexName();
    contacts.setIndexName(ByNameRadio->isChecked() ? QStringLiteral("ByName") : QStringLiteral("BySurName"));
    contacts.findNearest(text);
    contacts.setIndexName(arranged);
}

void GeneralPage::cityPicked(int row) {
    RecordTable& cities = *m_window.tables().cityList;
    RecordTable& countries = *m_window.tables().countryList;
    RecordTable& contacts = m_window.contacts();
    // Makes the picked row the current city record, so the CountryKey read next belongs to that
    // city.
    cities.setGridCurrentRow(row);
    const qint64 countryKey = cities.integer(QStringLiteral("CountryKey"));
    QString country;
    {
        // Held only inside this block; it ends at the closing brace before the contact is edited.
        // The index name is cleared for findKey and the saved one restored, so the country list
        // keeps its order.
        const RecordTable::ControlsDisabled quiet(countries);
        const QString order = countries.indexName();
        countries.setIndexName(QString());
        if (countries.findKey(countryKey))
            country = countries.text(QStringLiteral("CountryName"));
        countries.setIndexName(order);
    }
    // The contact is put into edit before setText. Its Country becomes empty when its City text is
    // empty, otherwise the name found above; a city whose key matches no country also clears it.
    contacts.edit();
    contacts.setText(QStringLiteral("Country"), contacts.text(QStringLiteral("City")).isEmpty() ? QString() : country);
}
