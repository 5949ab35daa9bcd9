/*
 * Builds the e-mail client window with a send page, a configuration page, a progress bar and a
 * button row, and drives sending. SendEventExecute checks the fields, greys the window through
 * setSending and hands a MailMessage to m_sender. sendFinished re-enables the window and shows any
 * error held in m_lastError. Activating the MDI frame reads a pending task from the settings store
 * and refills the POP3 fields from the configuration. m_sending is shared by pageChanged,
 * setSending and canClose: while it is set, the actions stay off and the window refuses to close.
 */
#include "frm_email_client.h"

#include "contacts/email_pick_poll.h"
#include "contacts/frm_email_popup.h"
#include "pop3_password.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/dialogs.h"
#include "core/guarded_slot.h"
#include "core/layout_ini.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "widgets/font_scale.h"
#include "widgets/placement_storage.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
using Property = PlacementStorage::Property;
// This key holds the remembered attachment folder in the layout store, under this window's class
// name.
const QString initialDirKey = u"AddFileOpenDialog.InitialDir"_s;
} // namespace

TFrmEmailClient::TFrmEmailClient(AppContext& context)
    : ChildWindow(context, className(), HelpTopic) {
    setWindowTitle(u"E-mail Client"_s);
    setMinimumSize(FontScale::scaled(QSize(563, 375), this));
}

ChildWindow* TFrmEmailClient::create(AppContext& context) {
    return new TFrmEmailClient(context);
}

QString TFrmEmailClient::load() {
    AppContext& app = context();
    MainWindowActions& errors = app.actions;
    // Wires an action's trigger to a member handler through guardedConnect, with the main-window
    // actions passed as errors. It returns the action, so an action can be made and wired in one
    // expression.
    auto on = [this, &errors](QAction* action, void (TFrmEmailClient::*handler)()) {
        guardedConnect(action, &QAction::triggered, this, handler, errors);
        return action;
    };
    QAction* checkMail = makeAction("CheckMailEvent", u"&Check Mail"_s, u"Check for new messages"_s,
                                   QKeySequence(u"Ctrl+Alt+C"_s));
    guardedConnect(checkMail, &QAction::triggered, this,
                   [&app] { app.actions.runAction(u"CheckMailboxEvent"_s); }, errors);
    QAction* send = on(makeAction("SendEvent", u"&Send"_s, u"Send current e-mail"_s, QKeySequence(u"Ctrl+Alt+S"_s)),
                       &TFrmEmailClient::SendEventExecute);
    // F1 is the program's own key for a window's help topic.
    QAction* help = makeAction("HelpEvent", u"&Help"_s, u"Help"_s, QKeySequence());
    connect(help, &QAction::triggered, this, [&app] { app.actions.showHelp(HelpTopic); });
    QAction* close = makeAction("CloseEvent", u"Clo&se"_s, u"Close"_s, QKeySequence(u"Ctrl+F4"_s));
    connect(close, &QAction::triggered, this, &ChildWindow::closeWindow);
    QAction* addFile = on(makeAction("AddFileEvent", u"&Add File..."_s, u"Attach a file to your mail"_s,
                                    QKeySequence(u"Alt+A"_s)),
                          &TFrmEmailClient::AddFileEventExecute);
    QAction* remove = on(makeAction("RemoveEvent", u"Re&move"_s, u"Remove selected file"_s, QKeySequence(u"Alt+R"_s)),
                         &TFrmEmailClient::RemoveEventExecute);
    QAction* lookup = on(makeAction("EmailDatabaseEvent", {}, u"Pick from database"_s, QKeySequence(u"Ctrl+P"_s)),
                         &TFrmEmailClient::EmailDatabaseEventExecute);
    // These seven actions are the ones setSending turns off and back on around a send.
    m_sendingOff = {checkMail, send, help, close, addFile, remove, lookup};

    auto* central = new QWidget(this);
    m_pages = new QTabWidget(central);
    m_pages->setObjectName(u"PageControl"_s);
    m_pages->addTab(buildSendPage(), u"Send Mail"_s);
    m_pages->addTab(buildConfigurationPage(), u"Configuration"_s);
    m_progressBar = new QProgressBar(central);
    m_progressBar->setObjectName(u"ProgressBar"_s);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_buttonRow = buildButtonRow();
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_buttonRow);
    setCentralWidget(central);

    guardedConnect(m_filesList, &QListWidget::itemDoubleClicked, this, &TFrmEmailClient::RemoveEventExecute,
                   errors);
    connect(m_pages, &QTabWidget::currentChanged, this, &TFrmEmailClient::pageChanged);
    // The poll is started after the contact pop-up; a picked address then reaches the To field
    // through the picked signal.
    m_pickPoll = new EmailPickPoll(app.store, errors, this);
    connect(m_pickPoll, &EmailPickPoll::picked, m_toEdit, &QLineEdit::setText);
    connectAccountEdits();
    connectReports();

    // Registers which controls placement stores and by what property: the current page, five text
    // fields and the signature's lines.
    placement().addControl(u"PageControl"_s, Property::PageIndex);
    for (const char* name : {"NameEdit", "EmailEdit", "SmtpHostEdit", "FromEdit", "FromNameEdit"})
        placement().addControl(QLatin1String(name), Property::Text);
    placement().addControl(u"SignatureMemo"_s, Property::Lines);
    pageChanged();
    return {};
}

bool TFrmEmailClient::event(QEvent* event) {
    // ParentChange is where the window learns its MDI frame; UniqueConnection keeps a repeated
    // parent change from connecting twice.
    if (event->type() == QEvent::ParentChange) {
        // Activation is the MDI frame's; the hand-off is read once the activation is complete.
        if (QMdiSubWindow* frame = subWindow())
            connect(frame, &QMdiSubWindow::aboutToActivate, this, &TFrmEmailClient::frameAboutToActivate,
                    Qt::UniqueConnection);
    }
    return ChildWindow::event(event);
}

void TFrmEmailClient::frameAboutToActivate() {
    // The zero timer defers FormActivate until the activation has finished, and runGuarded routes
    // any error it raises.
    QTimer::singleShot(0, this, [this] { runGuarded(context().actions, [this] { FormActivate(); }); });
}

void TFrmEmailClient::FormActivate() {
    AppContext& app = context();
    const QString task = app.store.read(Settings::EmailTask);
    if (!task.isEmpty()) {
        // A pending task switches to the send page, and any text other than "Send Mail" fills To.
        // The task is then cleared so it is handled only once.
        m_pages->setCurrentIndex(0);
        if (task != u"Send Mail"_s)
            m_toEdit->setText(task);
        app.store.write(Settings::EmailTask, QString());
    }
    pageChanged();
    // The POP3 fields are refilled from the configuration on every activation, replacing whatever
    // they showed.
    m_popHostEdit->setText(app.config.pop3Host);
    m_userNameEdit->setText(app.config.pop3UserName);
    m_passwordEdit->setText(app.config.pop3Password);
}

void TFrmEmailClient::pageChanged() {
    // While a mail is sending, setSending owns the enabled state of the actions; pageChanged runs
    // again when sending ends.
    if (m_sending)
        return;
    // Send works only from the first tab, Send Mail; Check Mail is re-enabled whenever this runs.
    findChild<QAction*>(u"SendEvent"_s)->setEnabled(m_pages->currentIndex() == 0);
    findChild<QAction*>(u"CheckMailEvent"_s)->setEnabled(true);
}

QString TFrmEmailClient::initialFolder() const {
    return context().layout.value(className(), initialDirKey);
}

void TFrmEmailClient::AddFileEventExecute() {
    const QString path = context().dialogs.openFileName(this, u"Add File..."_s, initialFolder(), u"All Files (*)"_s);
    if (path.isEmpty())
        return;
    // The chosen file's folder becomes the starting folder of the next Add File dialog.
    context().layout.setValue(className(), initialDirKey, QFileInfo(path).absolutePath());
    m_filesList->addItem(QFileInfo(path).absoluteFilePath());
    updateFilesHint();
}

QStringList TFrmEmailClient::attachments() const {
    QStringList paths;
    for (int i = 0; i < m_filesList->count(); ++i)
        paths.append(m_filesList->item(i)->text());
    return paths;
}

void TFrmEmailClient::updateFilesHint() {
    // The hint over the list shows every attachment, one per line.
    m_filesList->setToolTip(attachments().join(u'\n'));
}

void TFrmEmailClient::RemoveEventExecute() {
    // Removal needs a selected item and a Yes. Whenever the list ends up empty, the status then
    // says no file is available, even right after the last one was removed.
    if (m_filesList->count() > 0 && m_filesList->currentRow() >= 0
        && context().dialogs.askYesNo(this, u"Confirm"_s, u"Are you sure want to remove selected attachment?"_s)) {
        delete m_filesList->takeItem(m_filesList->currentRow());
        updateFilesHint();
        showStatus(u"Removed."_s);
    }
    if (m_filesList->count() == 0)
        showStatus(u"No file available to remove."_s);
}

void TFrmEmailClient::EmailDatabaseEventExecute() {
    TFrmEmailPopup::pick(context(), this);
    // Polling starts once the pop-up is shown.
    m_pickPoll->start();
}

void TFrmEmailClient::SendEventExecute() {
    Dialogs& dialogs = context().dialogs;
    // An empty To ends with a beep and a status hint. An empty subject or body only asks, and a No
    // returns focus to that field.
    if (m_toEdit->text().isEmpty()) {
        dialogs.beep();
        showStatus(u"You need to fill 'To' field in order to send e-mail."_s);
        m_toEdit->setFocus();
        return;
    }
    if (m_subjectEdit->text().isEmpty()
        && !dialogs.askYesNo(this, u"Confirm"_s, u"Are you sure want to send your mail without a subject?"_s)) {
        m_subjectEdit->setFocus();
        return;
    }
    if (m_bodyMemo->toPlainText().isEmpty()
        && !dialogs.askYesNo(this, u"Confirm"_s,
                             u"You didn't type anything, are you still want to send your mail?"_s)) {
        m_bodyMemo->setFocus();
        return;
    }
    // The window is greyed before the message is built and handed to m_sender.
    setSending(true);
    MailMessage message;
    message.subject = m_subjectEdit->text();
    message.sendTo = m_toEdit->text();
    message.body = m_bodyMemo->toPlainText();
    message.fromMail = m_fromEdit->text();
    message.replyTo = m_fromEdit->text();
    message.fromName = m_fromNameEdit->text();
    // An empty signature would split into one empty line, so it is cleared to no lines.
    message.signature = m_signatureMemo->toPlainText().split(u'\n');
    if (m_signatureMemo->toPlainText().isEmpty())
        message.signature.clear();
    message.attachments = attachments();
    // Cleared so that sendFinished shows only an error from this send.
    m_lastError.clear();
    m_sender.send(m_smtpHostEdit->text(), message);
}

void TFrmEmailClient::setSending(bool sending) {
    m_sending = sending;
    m_pages->setEnabled(!sending);
    m_buttonRow->setEnabled(!sending);
    // The actions are switched on their own, because disabling the pages and the button row does
    // not disable them.
    for (QAction* action : std::as_const(m_sendingOff))
        action->setEnabled(!sending);
    // The fields of the mail are greyed while it goes out.
    for (QWidget* field : {static_cast<QWidget*>(m_toEdit), static_cast<QWidget*>(m_subjectEdit),
                           static_cast<QWidget*>(m_filesList), static_cast<QWidget*>(m_bodyMemo)})
        field->setBackgroundRole(sending ? QPalette::Window : QPalette::Base);
    if (!sending)
        pageChanged();
}

void TFrmEmailClient::sendFinished() {
    // Whether or not the server's disconnect was reported, the window is usable again, and an
    // error stays in view rather than the disconnect.
    setSending(false);
    if (!m_lastError.isEmpty())
        showStatus(m_lastError);
}

bool TFrmEmailClient::canClose() {
    // Closing is refused while m_sending is set; sendFinished clears it.
    if (m_sending)
        return false;
    // A password typed just now is kept before the window goes.
    m_password->waitForSaved(5000);
    return true;
}

void TFrmEmailClient::showPasswordPlace() {
    // The label reports where Pop3Password says the password is kept: the desktop keyring or the
    // settings.
    m_passwordPlace->setText(m_password->place() == Pop3Password::Place::Keyring
                                 ? u"The POP3 password is kept in the desktop keyring."_s
                                 : u"The POP3 password is kept in Quillory's settings, which only you can read."_s);
}
