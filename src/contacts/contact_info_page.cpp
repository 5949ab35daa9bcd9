/*
 * Builds the contact page's phone, online and street address boxes, and binds each edit to its
 * table field in attach. The phone, e-mail and home page edits each get a "..." button. A button
 * is enabled only while its edit holds text, and when clicked it passes that text to dial,
 * sendEmail or visitHomePage. These hand the work on through the settings store and named actions,
 * or open a URL with the shell, and say what is happening in the window's status bar.
 */
#include "contact_info_page.h"

#include "contact_rules.h"
#include "frm_contact_manager.h"
#include "core/app_context.h"
#include "core/configuration.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/shell.h"
#include "widgets/field_binding.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>
#include <tuple>

ContactInfoPage::ContactInfoPage(TFrmContactManager& window)
    : QWidget(window.pages())
    , m_window(window) {
    setObjectName(QStringLiteral("ContactInfoPage"));
    auto* layout = new QGridLayout(this);

    auto* phones = new QGroupBox(QStringLiteral(" Phone && Fax Numbers "), this);
    auto* phonesLayout = new QGridLayout(phones);
    const QString dialHint = QStringLiteral("Dial the phone number");
    int row = 0;
    // Each tuple gives the label, the member pointer to fill and the base of the object names,
    // e.g. MobilePhoneEdit and MobilePhoneDialButton.
    for (auto [label, target, name] : {std::tuple{"Mobile", &MobilePhoneEdit, "MobilePhone"},
                                       std::tuple{"Home", &HomePhoneEdit, "HomePhone"},
                                       std::tuple{"Work", &WorkPhoneEdit, "WorkPhone"}}) {
        *target = edit(QLatin1String(name) + QStringLiteral("Edit"));
        phonesLayout->addWidget(new QLabel(QLatin1String(label), phones), row, 0);
        phonesLayout->addWidget(*target, row, 1);
        // row++ advances only after the button is placed, so label, edit and button share one row.
        // The fax line then takes row 3, after the three phones.
        phonesLayout->addWidget(actionButton(*target, QLatin1String(name) + QStringLiteral("DialButton"), dialHint,
                                             &ContactInfoPage::dial),
                                row++, 2);
    }
    FaxEdit = edit(QStringLiteral("FaxEdit"));
    phonesLayout->addWidget(new QLabel(QStringLiteral("Fax"), phones), row, 0);
    phonesLayout->addWidget(FaxEdit, row, 1);
    layout->addWidget(phones, 0, 0);

    auto* online = new QGroupBox(QStringLiteral(" Online "), this);
    auto* onlineLayout = new QGridLayout(online);
    const QString mailHint = QStringLiteral("Send e-mail");
    EmailAddress1Edit = edit(QStringLiteral("EmailAddress1Edit"));
    EmailAddress2Edit = edit(QStringLiteral("EmailAddress2Edit"));
    HomePageURLEdit = edit(QStringLiteral("HomePageURLEdit"));
    ICQUinEdit = edit(QStringLiteral("ICQUinEdit"));
    ICQUinEdit->setAlignment(Qt::AlignRight);
    onlineLayout->addWidget(new QLabel(QStringLiteral("Primary E-mail"), online), 0, 0);
    onlineLayout->addWidget(EmailAddress1Edit, 0, 1);
    onlineLayout->addWidget(
        actionButton(EmailAddress1Edit, QStringLiteral("Email1Button"), mailHint, &ContactInfoPage::sendEmail), 0, 2);
    onlineLayout->addWidget(new QLabel(QStringLiteral("Secondary E-mail"), online), 1, 0);
    onlineLayout->addWidget(EmailAddress2Edit, 1, 1);
    onlineLayout->addWidget(
        actionButton(EmailAddress2Edit, QStringLiteral("Email2Button"), mailHint, &ContactInfoPage::sendEmail), 1, 2);
    onlineLayout->addWidget(new QLabel(QStringLiteral("Home Page URL"), online), 2, 0);
    onlineLayout->addWidget(HomePageURLEdit, 2, 1);
    onlineLayout->addWidget(actionButton(HomePageURLEdit, QStringLiteral("HomePageButton"),
                                         QStringLiteral("Visit the home page"), &ContactInfoPage::visitHomePage),
                            2, 2);
    onlineLayout->addWidget(new QLabel(QStringLiteral("ICQ Uin"), online), 3, 0);
    onlineLayout->addWidget(ICQUinEdit, 3, 1);
    layout->addWidget(online, 0, 1);

    auto* street = new QGroupBox(QStringLiteral(" Street Address "), this);
    HomeStreetAddressEdit = edit(QStringLiteral("HomeStreetAddressEdit"));
    (new QGridLayout(street))->addWidget(HomeStreetAddressEdit, 0, 0);
    layout->addWidget(street, 1, 0, 1, 2);
}

QLineEdit* ContactInfoPage::edit(const QString& name) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    return box;
}

QToolButton* ContactInfoPage::actionButton(QLineEdit* edit, const QString& name, const QString& hint,
                                           void (ContactInfoPage::*handler)(const QString&)) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setText(QStringLiteral("..."));
    // Buttons start disabled and follow textChanged, so each is usable exactly while its edit
    // holds text.
    button->setEnabled(false);
    connect(edit, &QLineEdit::textChanged, button, [button](const QString& text) { button->setEnabled(!text.isEmpty()); });
    // The handler gets the edit's text at the time of the click, through the member-function
    // pointer.
    m_window.connectGuarded(button, &QToolButton::clicked, [this, edit, handler] { (this->*handler)(edit->text()); });
    return button;
}

// This must run after the constructor has made every edit, since each one is bound through the
// pointer the constructor set.
void ContactInfoPage::attach() {
    FieldBinding& binding = m_window.binding();
    binding.bind(MobilePhoneEdit, QStringLiteral("MobilePhone"));
    binding.bind(HomePhoneEdit, QStringLiteral("HomePhone"));
    binding.bind(WorkPhoneEdit, QStringLiteral("WorkPhone"));
    binding.bind(FaxEdit, QStringLiteral("Fax"));
    binding.bind(EmailAddress1Edit, QStringLiteral("EmailAddress1"));
    binding.bind(EmailAddress2Edit, QStringLiteral("EmailAddress2"));
    binding.bind(HomePageURLEdit, QStringLiteral("HomePageURL"));
    binding.bind(ICQUinEdit, QStringLiteral("ICQUin"));
    binding.bind(HomeStreetAddressEdit, QStringLiteral("HomeStreetAddress"));
}

void ContactInfoPage::dial(const QString& number) {
    AppContext& context = m_window.appContext();
    m_window.showStatus(QStringLiteral("Dialing..."));
    // The number is written to the store before the action runs, so the action finds it there.
    context.store.write(Settings::FromContactManager, number);
    context.actions.runAction(QStringLiteral("QuickDialEvent"));
}

void ContactInfoPage::sendEmail(const QString& address) {
    AppContext& context = m_window.appContext();
    m_window.showStatus(QStringLiteral("E-mail system is preparing..."));
    // With the default e-mail program configured, the address goes out as a mailto URL. Otherwise
    // it is handed over through the store and the EmailClientEvent action.
    if (context.config.useDefaultEmailProgram) {
        openAddress(QUrl(QStringLiteral("mailto:") + address));
        return;
    }
    context.store.write(Settings::EmailTask, address);
    context.actions.runAction(QStringLiteral("EmailClientEvent"));
}

void ContactInfoPage::visitHomePage(const QString& address) {
    m_window.showStatus(QStringLiteral("Executing default web browser..."));
    // ContactRules::homePageAddress gives the text that is made into the URL to open.
    openAddress(QUrl(ContactRules::homePageAddress(address)));
}

void ContactInfoPage::openAddress(const QUrl& address) {
    AppContext& context = m_window.appContext();
    // A false return from openUrl is taken to mean nothing was opened.
    if (context.shell.openUrl(address))
        return;
    // Nothing opened: said in the window's status bar and kept in the error log.
    const QString failure = Shell::openFailureText(address);
    m_window.showStatus(failure);
    context.actions.logError(failure);
}
