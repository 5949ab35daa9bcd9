/*
 * A dialog built around a ContactPicker over the contact source it opens, where each scroll of the
 * picker's table refreshes the name line and the two addresses. A Pick button is enabled only when
 * its address is not empty. A pick writes the flag and the address in one settings transaction and
 * accepts the dialog, and done() saves the search choices on every way out. The constructor raises
 * AppError when the contacts cannot be opened, and pick() catches that error and reports it.
 */
#include "frm_email_popup.h"

#include "contact_picker.h"
#include "core/app_context.h"
#include "core/app_error.h"
#include "core/app_folders.h"
#include "core/guarded_slot.h"
#include "core/record_table.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "widgets/dialog_frame.h"
#include "widgets/placement_storage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// These field names are shared by the picker's columns, the labels and the pick, so they stay in
// step.
const QString primaryField = u"EmailAddress1"_s;
const QString secondaryField = u"EmailAddress2"_s;

// There are two column lists, one led by first name and one by surname; both end with nick name
// and the two addresses.
ContactPicker::Columns addressColumns() {
    const RecordTableColumn nick{u"NickName"_s, u"Nick Name"_s};
    const RecordTableColumn primary{primaryField, u"Primary Address"_s};
    const RecordTableColumn secondary{secondaryField, u"Secondary Address"_s};
    return {{{u"FirstName"_s, u"First Name"_s}, {u"SurName"_s, u"Surname"_s}, nick, primary, secondary},
            {{u"SurName"_s, u"Surname"_s}, {u"FirstName"_s, u"First Name"_s}, nick, primary, secondary}};
}

QLabel* boldLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
} // namespace

TFrmEmailPopup::TFrmEmailPopup(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context) {
    // Picking needs the contacts: without them the dialog does not open and says why.
    ContactSource contacts = ContactSource::open(context.folders.dataDir());
    if (!contacts.table)
        throw AppError(contacts.failure);
    // The opened source is moved into the picker.
    m_picker = new ContactPicker(u" Search "_s, QString(), std::move(contacts), this, addressColumns());
    m_name = boldLabel("NameLabel", this);
    QFont large = m_name->font();
    // The name line is one and a half times the label's size, for example 10 pt gives 15 pt.
    large.setPointSizeF(large.pointSizeF() * 1.5);
    m_name->setFont(large);
    m_primary = boldLabel("PrimaryEmailLabel", this);
    m_secondary = boldLabel("SecondaryEmailLabel", this);
    // The two captions carry different mnemonics, Alt+P and Alt+C.
    m_pickPrimary = new QPushButton(u"< &Pick"_s, this);
    m_pickPrimary->setObjectName(u"PickButton"_s);
    m_pickSecondary = new QPushButton(u"< Pi&ck"_s, this);
    m_pickSecondary->setObjectName(u"Pick2Button"_s);

    auto* addresses = new QGridLayout;
    addresses->addWidget(new QLabel(u"Primary E-mail"_s, this), 0, 0);
    addresses->addWidget(m_primary, 0, 1);
    addresses->addWidget(m_pickPrimary, 0, 2);
    addresses->addWidget(new QLabel(u"Secondary E-mail"_s, this), 1, 0);
    addresses->addWidget(m_secondary, 1, 1);
    addresses->addWidget(m_pickSecondary, 1, 2);
    addresses->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addLayout(addresses);
    layout->addWidget(m_picker, 1);
    DialogFrame::prepare(this, u"TFrmEmailPopup"_s, u"Get e-mail address from database..."_s, HelpTopic);

    MainWindowActions& errors = context.actions;
    guardedConnect(m_pickPrimary, &QPushButton::clicked, this, &TFrmEmailPopup::PickButtonClick, errors);
    guardedConnect(m_pickSecondary, &QPushButton::clicked, this, &TFrmEmailPopup::Pick2ButtonClick, errors);
    // Each scroll of the picker's table refreshes the labels; failures in these handlers go to the
    // main window's error handler.
    guardedConnect(m_picker->table(), &RecordTable::afterScroll, this, &TFrmEmailPopup::currentChanged, errors);

    m_placement = new PlacementStorage(context.layout, this, u"TFrmEmailPopup"_s, PlacementStorage::Placement::None);
    for (const QString& radio : {m_picker->byNameButton()->objectName(), m_picker->bySurnameButton()->objectName()})
        m_placement->addControl(radio, PlacementStorage::Property::Checked);
    m_placement->addControl(m_picker->searchEdit()->objectName(), PlacementStorage::Property::Text);
    // Saved values are restored before showOrder(), so the restored order choice and search text
    // take effect. The labels are then filled once for the starting record, because no scroll has
    // happened yet.
    m_placement->restore();
    m_picker->showOrder();
    currentChanged();
    m_picker->searchEdit()->setFocus();
}

TFrmEmailPopup::~TFrmEmailPopup() = default;

void TFrmEmailPopup::pick(AppContext& context, QWidget* parent) {
    // The dialog lives on the stack for the modal run. Only AppError, as raised by the
    // constructor, is caught here.
    context.actions.runModal([&context, parent] {
        try {
            TFrmEmailPopup dialog(context, parent);
            dialog.exec();
        } catch (const AppError& error) {
            context.actions.reportError(error.message());
        }
    });
}

QString TFrmEmailPopup::nameLine(const QString& firstName, const QString& middleName, const QString& surName) {
    // Examples: ("Ann", "", "Lee") gives "Ann Lee"; ("Ann", "", "") gives "Ann " with a trailing
    // space; ("", "", "Lee") gives " Lee"; all three empty give "No name available".
    if (!firstName.isEmpty() && !middleName.isEmpty() && !surName.isEmpty())
        return firstName + u' ' + middleName + u' ' + surName;
    if (!firstName.isEmpty() || !surName.isEmpty())
        return firstName + u' ' + surName;
    return u"No name available"_s;
}

void TFrmEmailPopup::currentChanged() {
    const RecordTable& table = *m_picker->table();
    const bool any = !table.isEmpty();
    // On an empty table every field reads as empty, so the name line says "No name available" and
    // both Pick buttons are off.
    auto field = [&table, any](const QString& name) { return any ? table.text(name) : QString(); };
    m_name->setText(nameLine(field(u"FirstName"_s), field(u"MiddleName"_s), field(u"SurName"_s)));
    m_primary->setText(field(primaryField));
    m_secondary->setText(field(secondaryField));
    m_pickPrimary->setEnabled(!m_primary->text().isEmpty());
    m_pickSecondary->setEnabled(!m_secondary->text().isEmpty());
}

void TFrmEmailPopup::PickButtonClick() {
    pickAddress(primaryField);
}

void TFrmEmailPopup::Pick2ButtonClick() {
    pickAddress(secondaryField);
}

void TFrmEmailPopup::pickAddress(const QString& field) {
    const QString address = m_picker->table()->text(field);
    // The flag and the address are written in one transaction so that they are stored together.
    m_context.store.transaction([this, &address] {
        m_context.store.write(Settings::EmailPick, true);
        m_context.store.write(Settings::PickedEmailAddress, address);
    });
    accept();
}

// Pick, Esc and closing all pass through done(), so the search choices are saved on each of them.
void TFrmEmailPopup::done(int result) {
    m_placement->save();
    QDialog::done(result);
}
