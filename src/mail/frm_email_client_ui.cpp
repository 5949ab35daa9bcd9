// How the E-mail Client's controls are built and wired.
#include "frm_email_client.h"

#include "pop3_password.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/guarded_slot.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "widgets/placement_storage.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The object name is what lets other code find this edit by name through findChild.
QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The button mirrors its action: its name is the action's with "Event" turned into "Button"
// ("SendEvent" gives "SendButton"), a click triggers the action, and later changes to the action's
// enabled state are copied onto the button.
QPushButton* buttonFor(QAction* action, QWidget* parent) {
    auto* button = new QPushButton(action->text(), parent);
    button->setObjectName(action->objectName().replace(u"Event"_s, u"Button"_s));
    button->setToolTip(action->toolTip());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    return button;
}
} // namespace

// The action is parented to the window, so the pages can later find it by name with findChild. It
// must therefore exist before buildSendPage and buildButtonRow run, or they get a null action.
// WidgetWithChildrenShortcut makes the key work only while focus is inside this window, so the
// same key in another window does not trigger it.
QAction* TFrmEmailClient::makeAction(const char* name, const QString& caption, const QString& hint,
                                    const QKeySequence& key) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QMainWindow::addAction(action);
    return action;
}

QWidget* TFrmEmailClient::buildSendPage() {
    auto* page = new QWidget(m_pages);
    page->setObjectName(u"SendMailPage"_s);
    auto* title = new QLabel(u"Send Mail"_s, page);
    title->setStyleSheet(u"background: grey; color: white; font-weight: bold; padding: 4px;"_s);

    // From and Name are read-only and disabled: only typing on the Configuration page fills them
    // (see connectAccountEdits).
    m_fromEdit = lineEdit(page, "FromEdit");
    m_fromNameEdit = lineEdit(page, "FromNameEdit");
    for (QLineEdit* edit : {m_fromEdit, m_fromNameEdit}) {
        edit->setReadOnly(true);
        edit->setEnabled(false);
    }
    m_toEdit = lineEdit(page, "ToEdit");
    m_toEdit->setAccessibleName(u"To"_s);
    m_subjectEdit = lineEdit(page, "SubjectEdit");
    m_lookupButton = new QToolButton(page);
    m_lookupButton->setObjectName(u"LookupButton"_s);
    // The action is set before the text, because setDefaultAction takes over the action's caption;
    // the later setText shows "…" instead.
    m_lookupButton->setDefaultAction(findChild<QAction*>(u"EmailDatabaseEvent"_s));
    m_lookupButton->setText(u"…"_s);
    auto* toRow = new QHBoxLayout;
    toRow->addWidget(m_toEdit, 1);
    toRow->addWidget(m_lookupButton);
    auto* fields = new QFormLayout;
    fields->addRow(u"From"_s, m_fromEdit);
    fields->addRow(u"Name"_s, m_fromNameEdit);
    fields->addRow(u"To"_s, toRow);
    fields->addRow(u"Subject"_s, m_subjectEdit);

    m_filesList = new QListWidget(page);
    m_filesList->setObjectName(u"FilesListBox"_s);
    m_filesList->setAccessibleName(u"Attached files"_s);
    // The right-click menu of the list shows the actions added to it below, so Add and Remove are
    // reached both from the buttons and from the list.
    m_filesList->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* files = new QVBoxLayout;
    auto* fileButtons = new QHBoxLayout;
    for (const char* name : {"AddFileEvent", "RemoveEvent"}) {
        QAction* action = findChild<QAction*>(QLatin1String(name));
        fileButtons->addWidget(buttonFor(action, page));
        m_filesList->addAction(action);
    }
    files->addLayout(fileButtons);
    files->addWidget(m_filesList);

    auto* top = new QHBoxLayout;
    // Stretch factors 3 and 2 give the fields three fifths of the width and the file list two
    // fifths.
    top->addLayout(fields, 3);
    top->addLayout(files, 2);
    m_bodyMemo = new QPlainTextEdit(page);
    m_bodyMemo->setObjectName(u"SendMessageMemo"_s);
    m_bodyMemo->setAccessibleName(u"Message"_s);
    m_bodyMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title);
    layout->addLayout(top);
    // Stretch 1 lets the message body take all the height left over after the title and the top
    // row.
    layout->addWidget(m_bodyMemo, 1);
    return page;
}

QWidget* TFrmEmailClient::buildConfigurationPage() {
    auto* page = new QWidget(m_pages);
    page->setObjectName(u"ConfigurationPage"_s);
    auto* account = new QGroupBox(u" Account Details "_s, page);
    m_nameEdit = lineEdit(account, "NameEdit");
    m_emailEdit = lineEdit(account, "EmailEdit");
    m_smtpHostEdit = lineEdit(account, "SmtpHostEdit");
    m_popHostEdit = lineEdit(account, "POPHostEdit");
    m_userNameEdit = lineEdit(account, "UserNameEdit");
    m_passwordEdit = lineEdit(account, "PasswordEdit");
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    auto* left = new QFormLayout;
    left->addRow(u"Your Name"_s, m_nameEdit);
    left->addRow(u"Your E-mail"_s, m_emailEdit);
    left->addRow(u"Smtp Host"_s, m_smtpHostEdit);
    auto* right = new QFormLayout;
    right->addRow(u"POP3 Host"_s, m_popHostEdit);
    right->addRow(u"User Name"_s, m_userNameEdit);
    right->addRow(u"Password"_s, m_passwordEdit);
    // Filled by showPasswordPlace, which connectAccountEdits connects to the password keeper's
    // loaded and saved signals.
    m_passwordPlace = new QLabel(account);
    m_passwordPlace->setObjectName(u"PasswordPlaceLabel"_s);
    m_passwordPlace->setWordWrap(true);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* accountLayout = new QVBoxLayout(account);
    accountLayout->addLayout(columns);
    accountLayout->addWidget(m_passwordPlace);

    auto* note = new QLabel(
        u"Open \"Preferences\" screen and choose the \"E-mail Client\" page in order to setup check mail."_s, page);
    note->setWordWrap(true);
    auto* signature = new QGroupBox(u" Signature "_s, page);
    m_signatureMemo = new QPlainTextEdit(signature);
    m_signatureMemo->setObjectName(u"SignatureMemo"_s);
    (new QVBoxLayout(signature))->addWidget(m_signatureMemo);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(account);
    layout->addWidget(note);
    layout->addWidget(signature, 1);
    return page;
}

// Check Mail sits on the left; the stretch pushes Send, Help and Close to the right. All four
// actions must already exist.
QWidget* TFrmEmailClient::buildButtonRow() {
    auto* row = new QWidget(this);
    row->setObjectName(u"ButtonPanel"_s);
    auto* layout = new QHBoxLayout(row);
    layout->addWidget(buttonFor(findChild<QAction*>(u"CheckMailEvent"_s), row));
    layout->addStretch(1);
    for (const char* name : {"SendEvent", "HelpEvent", "CloseEvent"})
        layout->addWidget(buttonFor(findChild<QAction*>(QLatin1String(name)), row));
    return row;
}

void TFrmEmailClient::connectAccountEdits() {
    AppContext& app = context();
    // Typing (not loading) copies the account's name and address into the mail's From.
    connect(m_nameEdit, &QLineEdit::textEdited, m_fromNameEdit, &QLineEdit::setText);
    connect(m_emailEdit, &QLineEdit::textEdited, m_fromEdit, &QLineEdit::setText);
    guardedConnect(m_popHostEdit, &QLineEdit::textChanged, this, [this, &app] {
        app.config.pop3Host = m_popHostEdit->text();
        app.store.write(Settings::Pop3Host, app.config.pop3Host);
    }, app.actions);
    guardedConnect(m_userNameEdit, &QLineEdit::textChanged, this, [this, &app] {
        app.config.pop3UserName = m_userNameEdit->text();
        app.store.write(Settings::Pop3UserName, app.config.pop3UserName);
    }, app.actions);
    // The keeper must exist before the password edit's handler below can run, since that handler
    // saves through it.
    m_password = new Pop3Password(app.store, this);
    connect(m_password, &Pop3Password::saved, this, &TFrmEmailClient::showPasswordPlace);
    connect(m_password, &Pop3Password::loaded, this, &TFrmEmailClient::showPasswordPlace);
    // Only to learn where the password is kept; the main window holds the password itself.
    m_password->load();
    // The user's edits only: filling the field on activation keeps nothing anew.
    guardedConnect(m_passwordEdit, &QLineEdit::textEdited, this, [this, &app] {
        app.config.pop3Password = m_passwordEdit->text();
        m_password->save(app.config.pop3Password);
    }, app.actions);
}

// Must run after the progress bar is built, since the handlers use it. Each handler turns one
// sender event into a status line; the bar is reset to 0 before a run and after each message.
void TFrmEmailClient::connectReports() {
    connect(&m_sender, &SmtpSender::beforeExecute, m_progressBar, [this] { m_progressBar->setValue(0); });
    connect(&m_sender, &SmtpSender::connected, this,
            [this](const QString& server) { showStatus(u"Connecting to "_s + server); });
    connect(&m_sender, &SmtpSender::beforeSend, this,
            [this] { showStatus(u"Sending "_s + m_subjectEdit->text()); });
    connect(&m_sender, &SmtpSender::sendProgress, this, [this](int percent) {
        showStatus(u"Sending %1%"_s.arg(percent));
        m_progressBar->setValue(percent);
    });
    connect(&m_sender, &SmtpSender::afterSend, this, [this](const QString& sendTo) {
        showStatus(u"Sending Message to "_s + sendTo);
        m_progressBar->setValue(0);
    });
    connect(&m_sender, &SmtpSender::serverMessage, this,
            [this](const QString& status, const QString& text) { showStatus(status + u" - "_s + text); });
    connect(&m_sender, &SmtpSender::serverResponse, this, [this](const QString& status, bool error, const QString& text) {
        // For example, an error response with status "550" and text "No such user" shows "(Error)
        // 550 - No such user". Only error responses replace m_lastError, so it keeps the last
        // error of the send.
        const QString shown = (error ? u"(Error) "_s : QString()) + status + u" - "_s + text;
        if (error)
            m_lastError = shown;
        showStatus(shown);
    });
    connect(&m_sender, &SmtpSender::disconnected, this,
            [this](const QString& server) { showStatus(u"Disconnecting "_s + server); });
    // sendFinished is where every send returns to the idle state.
    connect(&m_sender, &SmtpSender::finished, this, &TFrmEmailClient::sendFinished);
}
