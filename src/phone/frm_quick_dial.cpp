/*
 * Builds the Quick Dial window and dials the numbers it is given. load() opens the contact table
 * first, because the Advanced page keeps a reference to it, then builds the keypad page and the
 * Advanced page as two tabs and connects their buttons to dial(). dial() hands the number either
 * to the modem through TTelefon or to the desktop as a tel: link, depending on the configured
 * modem port. Other windows reach it through the settings store: a number under "From Contact
 * Manager" is dialled on activation, and a record number under "Call Task" is polled by a timer
 * and shown on the Advanced page. A deactivation that arrives during a modem call waits until
 * dial() returns.
 */
#include "frm_quick_dial.h"

#include "advanced_dial_page.h"
#include "contacts/contact_tables.h"
#include "core/app_context.h"
#include "core/app_folders.h"
#include "core/configuration.h"
#include "core/dialogs.h"
#include "core/guarded_slot.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/shell.h"
#include "phone_number.h"
#include "widgets/font_scale.h"
#include "widgets/placement_storage.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString caption = u"Quick Dial"_s;
const QString dialingText = u"Dialing..."_s;
using Property = PlacementStorage::Property;
} // namespace

TFrmQuickDial::TFrmQuickDial(AppContext& context)
    : ChildWindow(context, className(), HelpTopic)
    , m_dialTool(context.dialogs, this)
    , m_callTimer(this) {
    setWindowTitle(caption);
    setMinimumSize(FontScale::scaled(QSize(292, 227), this));
    m_dialTool.setObjectName(u"DialTool"_s);
    // TTelefon's dialog parent starts as nullptr, so without this its warnings and questions would
    // not belong to this window.
    m_dialTool.setDialogParent(this);
}

TFrmQuickDial::~TFrmQuickDial() = default;

ChildWindow* TFrmQuickDial::create(AppContext& context) {
    return new TFrmQuickDial(context);
}

QString TFrmQuickDial::load() {
    AppContext& app = context();
    // The value is reset to 0 here, so a request left over from an earlier window does not close
    // this one at once.
    enableDeactivationPoll(Settings::QuickDialDeactivation);
    // Opened before the Advanced page is built, since that page takes the table by reference;
    // m_names owns it for the window's life.
    m_names = ContactTables::openContacts(app.folders.dataDir(), QString());
    // Any other port text keeps the designed port, COM2.
    if (const int port = ModemPorts::indexOf(app.config.modemComPort); port >= 0)
        m_dialTool.setCPort(TTelefon::TCPort(port));
    // Each port's device comes from the store, falling back to /dev/ttySn, so Dial() opens
    // whatever device the chosen COM name maps to.
    m_dialTool.setDevices(ModemPorts::DeviceMap::fromStore(app.store));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u"PageControl"_s);
    m_advanced = new AdvancedDialPage(*m_names, m_pages);
    // The keypad page is tab 0, which FormActivate relies on when it switches to it.
    m_pages->addTab(buildQuickDialPage(), caption);
    m_pages->addTab(m_advanced, u"Advanced"_s);
    setCentralWidget(m_pages);

    // The caption follows the number field of the current tab, so it is refreshed on tab changes
    // and on edits in either field.
    connect(m_pages, &QTabWidget::currentChanged, this, &TFrmQuickDial::updateCaption);
    for (QLineEdit* edit : {m_numberEdit, m_advanced->numberEdit()})
        connect(edit, &QLineEdit::textChanged, this, &TFrmQuickDial::updateCaption);
    // The Advanced page dials from its Dial button and from dialRequested alike, both times with
    // the Advanced page's number field.
    guardedConnect(m_advanced->dialButton(), &QPushButton::clicked, this, &TFrmQuickDial::DialButton2Click,
                   app.actions);
    guardedConnect(m_advanced, &AdvancedDialPage::dialRequested, this, &TFrmQuickDial::DialButton2Click,
                   app.actions);
    connect(m_advanced->closeButton(), &QPushButton::clicked, this, &ChildWindow::closeWindow);
    // Each keystroke in the search field moves the Advanced page to the first matching contact.
    guardedConnect(m_advanced->searchEdit(), &QLineEdit::textChanged, m_advanced, &AdvancedDialPage::search,
                   app.actions);
    auto* closeKey = new QShortcut(QKeySequence(u"Ctrl+F4"_s), this);
    connect(closeKey, &QShortcut::activated, this, &ChildWindow::closeWindow);

    m_callTimer.setObjectName(u"CallTimer"_s);
    // Polls "Call Task" every CallPollMs (500 ms) for a record number handed over by another
    // window.
    m_callTimer.setInterval(CallPollMs);
    guardedConnect(&m_callTimer, &QTimer::timeout, this, &TFrmQuickDial::CallTimerTimer, app.actions);
    m_callTimer.start();

    // Controls are registered by object name so their state is saved and restored with the
    // window's layout; the names must match the setObjectName calls, such as "NumberEdit" in
    // buildQuickDialPage and "PageControl" above.
    for (const char* name : {"ByNameRB", "BySurNameRB"})
        placement().addControl(QLatin1String(name), Property::Checked);
    placement().addControl(u"PageControl"_s, Property::PageIndex);
    for (const char* name : {"NumberEdit", "NumberEdit2", "SearchEdit"})
        placement().addControl(QLatin1String(name), Property::Text);
    return {};
}

QWidget* TFrmQuickDial::buildQuickDialPage() {
    auto* page = new QWidget(m_pages);
    page->setObjectName(u"QuickDialPage"_s);
    m_numberEdit = new QLineEdit(page);
    m_numberEdit->setObjectName(u"NumberEdit"_s);
    m_numberEdit->setAccessibleName(u"Number to dial"_s);
    auto* dialButton = new QPushButton(u"&Dial"_s, page);
    dialButton->setObjectName(u"DialButton"_s);
    dialButton->setToolTip(u"Dial the phone number (Enter)"_s);
    dialButton->setDefault(true);
    auto* closeButton = new QPushButton(u"&Close"_s, page);
    closeButton->setObjectName(u"CloseButton"_s);
    closeButton->setToolTip(u"Close (Ctrl+F4)"_s);
    guardedConnect(dialButton, &QPushButton::clicked, this, &TFrmQuickDial::DialButtonClick, context().actions);
    guardedConnect(m_numberEdit, &QLineEdit::returnPressed, this, &TFrmQuickDial::DialButtonClick,
                   context().actions);
    connect(closeButton, &QPushButton::clicked, this, &ChildWindow::closeWindow);

    auto* keypad = new QGridLayout;
    const QString keys = u"123456789*0#"_s;
    // Lays out "123456789*0#" as a four-by-three grid: key i goes to row i / 3, column i % 3, so
    // "*" (i = 9) lands at row 3, column 0, "0" at column 1 and "#" at column 2.
    for (int i = 0; i < keys.size(); ++i) {
        auto* key = new QPushButton(keys.mid(i, 1), page);
        // Digits are named by themselves ("Key5"); of the two others, index 9 is "*" ("KeyStar")
        // and index 11 is "#" ("KeyHash").
        key->setObjectName(u"Key"_s + (keys.at(i).isDigit() ? keys.mid(i, 1) : i == 9 ? u"Star"_s : u"Hash"_s));
        key->setAutoDefault(false);
        // Each key appends its own label to the typed number; the captured key pointer gives each
        // lambda its own character.
        connect(key, &QPushButton::clicked, this, [this, key] { m_numberEdit->setText(m_numberEdit->text() + key->text()); });
        keypad->addWidget(key, i / 3, i % 3);
    }

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(u"Number to Dial"_s, page));
    left->addWidget(m_numberEdit);
    left->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(dialButton);
    buttons->addWidget(closeButton);
    left->addLayout(buttons);
    auto* layout = new QHBoxLayout(page);
    // Stretch factor 1 gives extra width to the number column while the keypad keeps its natural
    // size.
    layout->addLayout(left, 1);
    layout->addLayout(keypad);
    return page;
}

void TFrmQuickDial::updateCaption() {
    // Example: with the Advanced tab current and "555 0100" in its field the title becomes "Quick
    // Dial - 555 0100"; an empty field gives plain "Quick Dial".
    const QString number = m_pages->currentWidget() == m_advanced ? m_advanced->numberEdit()->text()
                                                                    : m_numberEdit->text();
    setWindowTitle(number.isEmpty() ? caption : caption + u" - "_s + number);
}

void TFrmQuickDial::DialButtonClick() {
    dial(m_numberEdit->text());
}

void TFrmQuickDial::DialButton2Click() {
    dial(m_advanced->numberEdit()->text());
}

void TFrmQuickDial::dial(const QString& number) {
    AppContext& app = context();
    // An empty number is refused before the status line changes or any port is touched.
    if (number.isEmpty()) {
        app.dialogs.inform(this, caption, u"No phone number specified"_s);
        return;
    }
    // The status stays without a timeout while the call runs, since the modem path can wait on
    // dialogs and serial writes for a long time.
    showStatus(dialingText, StatusMode::Stay);
    if (app.config.modemComPort == ModemPorts::telLinkChoice) {
        dialByTelLink(number);
    } else {
        m_dialTool.setTelNumber(number);
        // Dial() waits in an event loop while writing to the port, so timers such as the
        // deactivation poll can fire meanwhile; deactivate() checks isDialing() for that reason.
        app.actions.runModal([this] { m_dialTool.Dial(); });
    }
    // "Dialing..." stays ten seconds after the call sequence has ended.
    showStatus(dialingText);
    // Set when deactivate() arrived during the call; the deactivation it deferred is carried out
    // now that Dial() has returned.
    if (m_closeAfterDial)
        ChildWindow::deactivate();
}

void TFrmQuickDial::dialByTelLink(const QString& number) {
    Dialogs& dialogs = context().dialogs;
    // The control-character check comes before the link is built, so a refused number never
    // reaches the desktop.
    if (PhoneNumber::hasControlCharacter(number)) {
        dialogs.warn(this, caption, PhoneNumber::controlCharacterMessage());
        return;
    }
    const QUrl link = PhoneNumber::telLink(number);
    // openUrl returning false means no handler took the link, and the user is told how to get one
    // or go back to a modem port.
    if (!context().shell.openUrl(link))
        dialogs.warn(this, caption,
                     u"No application on this desktop answers the link "_s + link.toString() +
                         u". Pair a phone with the desktop or install a calling application, or choose a "
                         u"modem port in the preferences."_s);
}

void TFrmQuickDial::FormActivate() {
    SettingsStore& store = context().store;
    const QString number = store.read(Settings::FromContactManager);
    if (number.isEmpty())
        return;
    // Tab 0 is the keypad page, whose field DialButtonClick reads.
    m_pages->setCurrentIndex(0);
    m_numberEdit->setText(number);
    // Cleared before dialling, so a later activation, even one during the call, does not dial the
    // same number again.
    store.write(Settings::FromContactManager, QString());
    DialButtonClick();
}

void TFrmQuickDial::CallTimerTimer() {
    SettingsStore& store = context().store;
    // 0 means no request is waiting; any other value is a record number in "Record No" order.
    const int recordNumber = store.read(Settings::CallTask);
    if (recordNumber == 0)
        return;
    // Taken first: a contact that cannot be shown is not asked for again every half second.
    store.write(Settings::CallTask, 0);
    m_pages->setCurrentWidget(m_advanced);
    m_advanced->showRecord(recordNumber);
}

// Can run while Dial() is still under way, because the dial waits in event loops; dial() then
// finishes the deactivation itself.
void TFrmQuickDial::deactivate() {
    // The table is let go once the call sequence under way has ended.
    if (m_dialTool.isDialing())
        m_closeAfterDial = true;
    else
        ChildWindow::deactivate();
}

bool TFrmQuickDial::event(QEvent* event) {
    // ParentChange arrives when the window is placed in an MDI frame; UniqueConnection keeps a
    // repeated change to the same frame from connecting twice, which would run FormActivate twice
    // per activation.
    if (event->type() == QEvent::ParentChange) {
        // Activation is the MDI frame's; the hand-off is taken once the activation is complete.
        if (QMdiSubWindow* frame = subWindow())
            connect(frame, &QMdiSubWindow::aboutToActivate, this, &TFrmQuickDial::frameAboutToActivate,
                    Qt::UniqueConnection);
    }
    return ChildWindow::event(event);
}

void TFrmQuickDial::frameAboutToActivate() {
    QTimer::singleShot(0, this, [this] { runGuarded(context().actions, [this] { FormActivate(); }); });
}

void TFrmQuickDial::showEvent(QShowEvent* event) {
    ChildWindow::showEvent(event);
    // Only the first show event runs the initial search and caption update; later ones change
    // nothing.
    if (m_shown)
        return;
    m_shown = true;
    // Searches once for whatever text the search field holds at first show, so the Advanced page
    // shows a contact even if that field never changes.
    runGuarded(context().actions, [this] { m_advanced->search(m_advanced->searchEdit()->text()); });
    updateCaption();
}
