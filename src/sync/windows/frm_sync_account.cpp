/*
 * A dialog for editing the sync account. load() fills the fields from the stored account and from
 * the keyring, which answers later. Find asks the server on a background job for its collections
 * and refills both choices. OK checks the server address, writes the account and saves the
 * password only if it was edited. The dialog also follows the sync service: its status label
 * tracks statusChanged, and Sync now is disabled while a sync runs. Sync now uses the service's
 * own account, not the fields being edited.
 */
#include "frm_sync_account.h"

#include "collection_choice.h"
#include "core/app_context.h"
#include "core/app_error.h"
#include "core/dialogs.h"
#include "core/worker_outcome.h"
#include "sync/dav_discovery.h"
#include "sync/sync_account.h"
#include "sync/sync_password.h"
#include "sync/sync_service.h"
#include "widgets/dialog_frame.h"
#include "widgets/font_scale.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// How long OK waits for the keyring to take the password before the dialog closes.
constexpr int PasswordSaveWaitMs = 5000;

// The object name identifies the field in code; the accessible name is what assistive tools
// announce for it.
QLineEdit* lineEdit(QWidget* parent, const QString& name, const QString& spokenName) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(spokenName);
    return edit;
}

// With autoDefault off, a focused button does not become the default, so Enter in a field presses
// only OK.
QPushButton* pushButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// A count of exactly 1 takes the singular, so 0 reads "0 calendars".
QString countText(qsizetype count, const QString& one, const QString& many) {
    return u"%1 %2"_s.arg(count).arg(count == 1 ? one : many);
}
} // namespace

// m_password is the dialog's own SyncPassword object, separate from the service's.
TFrmSyncAccount::TFrmSyncAccount(AppContext& context, SyncService& service, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_service(service)
    , m_password(new SyncPassword(context.store, this)) {
    auto* ok = pushButton(this, u"OKButton"_s, u"OK"_s);
    ok->setDefault(true);
    auto* cancel = pushButton(this, u"CancelButton"_s, u"&Cancel"_s);
    auto* help = pushButton(this, u"HelpButton"_s, u"&Help"_s);
    connect(ok, &QPushButton::clicked, this, &TFrmSyncAccount::OKButtonClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &TFrmSyncAccount::HelpButtonClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildAccountBox());
    layout->addWidget(buildSyncBox());
    layout->addLayout(DialogFrame::buttonRow({ok, cancel, help}));
    DialogFrame::prepare(this, className(), caption(), HelpTopic);

    // Connected after buildSyncBox, which creates m_statusLabel.
    connect(&m_service, &SyncService::statusChanged, m_statusLabel, &QLabel::setText);
    // Re-enables Sync now after any ending, successful or not.
    connect(&m_service, &SyncService::finished, this, [this] { showSyncRunning(false); });
    load();
}

TFrmSyncAccount::~TFrmSyncAccount() = default;

QWidget* TFrmSyncAccount::buildAccountBox() {
    auto* box = new QGroupBox(u"Account"_s, this);
    box->setObjectName(u"AccountBox"_s);
    m_serverEdit = lineEdit(box, u"ServerEdit"_s, u"Server address"_s);
    m_serverEdit->setMinimumWidth(FontScale::scaled(320, m_serverEdit));
    m_serverEdit->setPlaceholderText(u"https://dav.example.org/"_s);
    m_userEdit = lineEdit(box, u"UserNameEdit"_s, u"User name"_s);
    m_passwordEdit = lineEdit(box, u"PasswordEdit"_s, u"Password"_s);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_findButton = pushButton(box, u"FindButton"_s, u"&Find"_s);
    m_findButton->setToolTip(u"Ask the server for its address books and calendars"_s);
    m_findButton->setStatusTip(m_findButton->toolTip());
    connect(m_findButton, &QPushButton::clicked, this, &TFrmSyncAccount::FindButtonClick);
    m_findLabel = new QLabel(box);
    m_findLabel->setObjectName(u"FindLabel"_s);
    m_findLabel->setWordWrap(true);
    m_addressBook = new CollectionChoice(box);
    m_addressBook->setObjectName(u"AddressBookCombo"_s);
    m_addressBook->setAccessibleName(u"Address book"_s);
    m_calendar = new CollectionChoice(box);
    m_calendar->setObjectName(u"CalendarCombo"_s);
    m_calendar->setAccessibleName(u"Calendar"_s);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(m_findButton);
    findRow->addWidget(m_findLabel, 1);
    auto* form = new QFormLayout(box);
    form->addRow(u"&Server address"_s, m_serverEdit);
    form->addRow(u"&User name"_s, m_userEdit);
    form->addRow(u"&Password"_s, m_passwordEdit);
    form->addRow(findRow);
    form->addRow(u"&Address book"_s, m_addressBook);
    form->addRow(u"Ca&lendar"_s, m_calendar);
    return box;
}

QWidget* TFrmSyncAccount::buildSyncBox() {
    auto* box = new QGroupBox(u"Sync"_s, this);
    box->setObjectName(u"SyncBox"_s);
    m_minutes = new QSpinBox(box);
    m_minutes->setObjectName(u"MinutesSpin"_s);
    m_minutes->setAccessibleName(u"Sync every how many minutes, 0 = off"_s);
    // 0 means off, matching start(), which runs the timer only above 0.
    m_minutes->setRange(0, MaximumMinutes);
    auto* every = new QLabel(u"Sync &every"_s, box);
    // The buddy lets the label's mnemonic, Alt+E, move focus to the spin box.
    every->setBuddy(m_minutes);
    auto* unit = new QLabel(u"minutes (0 = off)"_s, box);
    m_statusLabel = new QLabel(box);
    m_statusLabel->setObjectName(u"StatusLabel"_s);
    m_statusLabel->setAccessibleName(u"Last sync"_s);
    m_statusLabel->setWordWrap(true);
    m_syncNowButton = pushButton(box, u"SyncNowButton"_s, u"Sync &now"_s);
    m_syncNowButton->setToolTip(u"Sync now with the account as last saved"_s);
    m_syncNowButton->setStatusTip(m_syncNowButton->toolTip());
    connect(m_syncNowButton, &QPushButton::clicked, this, &TFrmSyncAccount::SyncNowButtonClick);

    auto* minutesRow = new QHBoxLayout;
    minutesRow->addWidget(every);
    minutesRow->addWidget(m_minutes);
    minutesRow->addWidget(unit);
    minutesRow->addStretch(1);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_statusLabel, 1);
    // Keeps the button at the top while the status text wraps onto more lines.
    statusRow->addWidget(m_syncNowButton, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(minutesRow);
    layout->addLayout(statusRow);
    return box;
}

// Called once, from the constructor. The fields show the stored account, and each collection
// choice lists only its saved URL until Find is used.
void TFrmSyncAccount::load() {
    const SyncAccount account = SyncAccount::read(m_context.store);
    m_serverEdit->setText(account.server.toString());
    m_userEdit->setText(account.user);
    m_addressBook->setChosen(account.addressBook);
    m_calendar->setChosen(account.calendar);
    m_minutes->setValue(account.minutes);
    m_statusLabel->setText(m_service.status());
    showSyncRunning(m_service.isRunning());
    // The keyring answers later; a password typed meanwhile is not overwritten.
    connect(m_password, &KeyringPassword::loaded, this, [this](const QString& password) {
        // setText clears the modified flag and only user edits set it, so a typed password is kept
        // and the keyring's value is not.
        if (!m_passwordEdit->isModified())
            m_passwordEdit->setText(password);
    });
    m_password->load();
}

std::optional<QUrl> TFrmSyncAccount::serverUrl(const QString& text) {
    QString typed = text.trimmed();
    if (typed.isEmpty() || typed.contains(u' '))
        return std::nullopt;
    if (!typed.contains(u"://"_s))
        typed.prepend(u"https://"_s);
    QUrl url(typed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s) ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    if (url.path().isEmpty())
        url.setPath(u"/"_s);
    return url;
}

// On a bad address it warns and puts focus back on the field; callers stop when it returns
// nullopt.
std::optional<QUrl> TFrmSyncAccount::checkedServer() {
    const std::optional<QUrl> server = serverUrl(m_serverEdit->text());
    if (!server) {
        m_context.dialogs.warn(
            this, caption(),
            u"\"%1\" is not a server address. Type it as https://host/ or just the host's name."_s.arg(
                m_serverEdit->text()));
        m_serverEdit->setFocus();
    }
    return server;
}

// The server is asked with the fields as typed, password included, not with the saved account.
void TFrmSyncAccount::FindButtonClick() {
    const std::optional<QUrl> server = checkedServer();
    if (!server)
        return;
    const DavAccount account{*server, m_userEdit->text(), m_passwordEdit->text()};
    // The choices stay disabled until the answer comes back, so the list cannot change while they
    // are being used.
    setFinding(true);
    m_findLabel->setText(u"Asking %1 for address books and calendars..."_s.arg(server->host()));
    m_find.start(this, [this, account](const std::atomic_bool& abort) {
        WorkerOutcome<DavDiscovery> outcome = attemptWork<DavDiscovery>([&] {
            DavSession session(account, abort);
            return discoverCollections(session);
        });
        return [this, result = std::move(outcome)] {
            // Runs first on both paths, so the controls come back even after a failure.
            setFinding(false);
            if (const auto* failure = std::get_if<QString>(&result)) {
                // The choices stay as they were: nothing the server said is taken up.
                m_findLabel->clear();
                m_context.dialogs.warn(this, caption(), *failure);
                return;
            }
            const auto& found = std::get<DavDiscovery>(result);
            // Each choice keeps its earlier selection when the server still lists it.
            m_addressBook->setCollections(found.addressBooks);
            m_calendar->setCollections(found.calendars);
            m_findLabel->setText(u"Found %1 and %2."_s.arg(
                countText(found.addressBooks.size(), u"address book"_s, u"address books"_s),
                countText(found.calendars.size(), u"calendar"_s, u"calendars"_s)));
        };
    });
}

void TFrmSyncAccount::setFinding(bool finding) {
    m_findButton->setEnabled(!finding);
    m_addressBook->setEnabled(!finding);
    m_calendar->setEnabled(!finding);
}

void TFrmSyncAccount::SyncNowButtonClick() {
    // Disabled first, then set from isRunning(). A started sync keeps it disabled until finished.
    // A request that found no account, or only waits for the keyring, leaves it enabled.
    showSyncRunning(true);
    m_service.syncNow();
    // A sync that could not start (no account) has already ended.
    showSyncRunning(m_service.isRunning());
}

void TFrmSyncAccount::showSyncRunning(bool running) {
    m_syncNowButton->setEnabled(!running);
}

// An empty server field is saved as an account without a server. An invalid address, or a failed
// write, keeps the dialog open.
void TFrmSyncAccount::OKButtonClick() {
    SyncAccount account;
    if (!m_serverEdit->text().trimmed().isEmpty()) {
        const std::optional<QUrl> server = checkedServer();
        if (!server)
            return;
        account.server = *server;
    }
    account.user = m_userEdit->text();
    account.addressBook = m_addressBook->selected();
    account.calendar = m_calendar->selected();
    account.minutes = m_minutes->value();
    try {
        account.write(m_context.store);
    } catch (const AppError& error) {
        // Written in one transaction: nothing changed.
        m_context.dialogs.warn(this, caption(), error.message());
        return;
    }
    // Also true when the user typed before the keyring answered. The wait blocks for at most
    // PasswordSaveWaitMs.
    if (m_passwordEdit->isModified()) {
        m_password->save(m_passwordEdit->text());
        m_password->waitForSaved(PasswordSaveWaitMs);
    }
    accept();
}

// Opens the same topic that DialogFrame::prepare was given.
void TFrmSyncAccount::HelpButtonClick() {
    m_context.actions.showHelp(HelpTopic);
}
