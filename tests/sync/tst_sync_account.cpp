/*
 * Tests the sync account: its round trip through the settings store, the sync and mail passwords
 * kept apart in the keyring or the settings, the reading of a typed server address, and the
 * account dialog driven against a local radicale server. Dialog tests use AccountDialog, which
 * owns a SyncService and can rebuild the dialog with open(), so a test can write settings first,
 * or press OK, and then see what a fresh dialog loads. The radicale server and its collections are
 * made by startServer at most once per run and shared by later tests through the member URLs. The
 * password helpers wait on the loaded and saved signals before going on.
 */
#include "child_window_fixture.h"
#include "mail/pop3_password.h"
#include "modal_driver.h"
#include "radicale_server.h"
#include "sync/sync_account.h"
#include "sync/sync_password.h"
#include "sync/sync_service.h"
#include "sync/windows/collection_choice.h"
#include "sync/windows/frm_sync_account.h"

#include "core/settings_names.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;
// Lets SyncAccount serve as a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(SyncAccount)

namespace {
// The account dialog over a fresh home, as the main window opens it.
struct AccountDialog : ChildWindowFixture {
    // The lambda gives the service no schedule store, so these tests run without a Schedule
    // window.
    SyncService service{context, [] { return nullptr; }};
    // Held by pointer so open() can replace it; assigning a new dialog destroys the old one.
    std::unique_ptr<TFrmSyncAccount> dialog;

    AccountDialog() { open(); }
    // Each call builds a dialog that reads the settings as they stand now.
    void open() {
        dialog = std::make_unique<TFrmSyncAccount>(context, service, nullptr);
        dialog->show();
    }
    QLineEdit* edit(const QString& name) { return child<QLineEdit>(dialog.get(), name); }
    CollectionChoice* choice(const QString& name) { return child<CollectionChoice>(dialog.get(), name); }
    // Clearing first matters because keyClicks appends to what is there, such as a server address
    // loaded from the settings.
    void type(const QString& name, const QString& text) {
        edit(name)->clear();
        QTest::keyClicks(edit(name), text);
    }
    // Returns false only if the search is still running after 30 seconds; a failed discovery still
    // returns true.
    bool find() {
        button(dialog.get(), u"FindButton"_s)->click();
        return QTest::qWaitFor([this] { return !dialog->isFinding(); }, 30000);
    }
};

// Collects the combo's texts in order, so a whole list can be compared at once.
QStringList itemTexts(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Compares the five fields the tests set, so QVERIFY can check a whole account.
bool operator==(const SyncAccount& a, const SyncAccount& b) {
    return a.server == b.server && a.user == b.user && a.addressBook == b.addressBook && a.calendar == b.calendar &&
           a.minutes == b.minutes;
}

// Returns the first argument of the first loaded emission; after 10 seconds with none it returns a
// marker text, so a QCOMPARE against an empty password cannot pass by timing out.
QString loadedPassword(KeyringPassword& password) {
    QSignalSpy loaded(&password, &KeyringPassword::loaded);
    password.load();
    if (!QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 10000))
        return u"(nothing loaded)"_s;
    return loaded.first().first().toString();
}

// Blocks until saved is emitted, so the next save or load does not start while this one is still
// under way.
void saveAndWait(KeyringPassword& password, const QString& text) {
    QSignalSpy saved(&password, &KeyringPassword::saved);
    password.save(text);
    QVERIFY(QTest::qWaitFor([&] { return !saved.isEmpty(); }, 10000));
}
} // namespace

// The sync account: kept in the settings store, its password in the keyring (run a second time
// in a private D-Bus session with an unlocked gnome-keyring, QUILLORY_EXPECT_KEYRING set), and
// the dialog that sets it up against a private radicale.
class TestSyncAccount : public QObject {
    Q_OBJECT
    const bool m_keyring = qEnvironmentVariableIsSet("QUILLORY_EXPECT_KEYRING");
    // m_addressBook also marks whether the server has been started.
    RadicaleServer m_server;
    QUrl m_addressBook;
    QUrl m_calendar;
    QUrl m_holidays;

    // Started by the first test that needs it (the keyring run needs none).
    void startServer() {
        // An empty address book URL means the server is not up yet; once it is, later tests reuse
        // the server and its collections.
        if (!m_addressBook.isEmpty())
            return;
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        m_addressBook = m_server.createAddressBook(u"contacts"_s, u"Contacts"_s);
        m_calendar = m_server.createCalendar(u"calendar"_s, u"Calendar"_s, {u"VEVENT"_s});
        m_holidays = m_server.createCalendar(u"holidays"_s, u"Holidays"_s, {u"VEVENT"_s});
        // A calendar holding only VTODO; the dialog test expects it to be missing from the
        // calendar choices.
        m_server.createCalendar(u"tasks"_s, u"Tasks"_s, {u"VTODO"_s});
    }

private slots:
    void accountRoundTrips_data() {
        QTest::addColumn<SyncAccount>("account");
        QTest::addColumn<bool>("isSet");
        const QUrl server(u"https://dav.example.org/remote.php/dav/"_s);
        const QUrl book(u"https://dav.example.org/remote.php/dav/addressbooks/ann/contacts/"_s);
        // The %20 checks that an encoded path survives the round trip.
        const QUrl calendar(u"https://dav.example.org/remote.php/dav/calendars/ann/personal%20one/"_s);
        QTest::newRow("both, every 15 minutes") << SyncAccount{server, u"ann"_s, book, calendar, 15} << true;
        QTest::newRow("contacts only, no timer") << SyncAccount{server, u"ann@example.org"_s, book, {}, 0} << true;
        QTest::newRow("calendar only") << SyncAccount{server, u"Ann Smith"_s, {}, calendar, 1440} << true;
        // A server and a user are not enough: with neither collection chosen, isSet is false even
        // with an interval of 5.
        QTest::newRow("nothing chosen") << SyncAccount{server, u"ann"_s, {}, {}, 5} << false;
        QTest::newRow("nothing at all") << SyncAccount{} << false;
    }
    void accountRoundTrips() {
        QFETCH(SyncAccount, account);
        QFETCH(bool, isSet);
        SettingsHome home;
        // Before anything is written, minutes reads as 0.
        QCOMPARE(SyncAccount::read(*home.settings).minutes, 0); // no value yet: no timer
        account.write(*home.settings);
        // Dropping the store and opening a new one makes the read come from the file rather than
        // from memory.
        home.settings.reset(); // read back from the file
        home.settings = std::make_unique<SettingsStore>(home.home.settingsPath());
        const SyncAccount read = SyncAccount::read(*home.settings);
        QVERIFY(read == account);
        QCOMPARE(read.isSet(), isSet);
        QCOMPARE(home.settings->read(Settings::SyncServer), account.server.toString());
        QCOMPARE(home.settings->read(Settings::SyncMinutes), account.minutes);
    }

    // The two passwords the program keeps do not touch each other.
    void passwordsKeptApart() {
        SettingsHome home;
        SyncPassword sync(*home.settings);
        Pop3Password mail(*home.settings);
        // The euro sign checks that non-ASCII text is stored and loaded intact.
        saveAndWait(sync, u"sync s3cr€t"_s);
        saveAndWait(mail, u"mail secret"_s);
        // With QUILLORY_EXPECT_KEYRING set the password must go to the keyring and the settings
        // entry stays empty; otherwise it is kept in the settings as typed.
        const auto expected = m_keyring ? KeyringPassword::Place::Keyring : KeyringPassword::Place::Settings;
        QCOMPARE(sync.place(), expected);
        QCOMPARE(home.settings->read(Settings::SyncPassword), m_keyring ? QString() : u"sync s3cr€t"_s);
        QCOMPARE(loadedPassword(sync), u"sync s3cr€t"_s);
        QCOMPARE(loadedPassword(mail), u"mail secret"_s);

        // Saving an empty text clears the sync password and leaves the mail password as it was.
        saveAndWait(sync, QString());
        QCOMPARE(loadedPassword(sync), QString());
        QCOMPARE(loadedPassword(mail), u"mail secret"_s);
        saveAndWait(mail, QString());
    }

    void serverAddressAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("url"); // empty: refused
        // Surrounding spaces are dropped, and a bare host gets https and a trailing slash.
        QTest::newRow("host") << u" dav.example.org "_s << u"https://dav.example.org/"_s;
        QTest::newRow("host and port") << u"dav.example.org:8443"_s << u"https://dav.example.org:8443/"_s;
        QTest::newRow("http with path") << u"http://127.0.0.1:5232/dav/"_s << u"http://127.0.0.1:5232/dav/"_s;
        QTest::newRow("IPv6") << u"https://[::1]:5232/"_s << u"https://[::1]:5232/"_s;
        // An empty url column means serverUrl gives no value: other schemes, user information,
        // spaces, queries and blank input are all refused.
        QTest::newRow("other scheme") << u"ftp://dav.example.org/"_s << QString();
        QTest::newRow("user information") << u"ann:pw@dav.example.org"_s << QString();
        QTest::newRow("space") << u"dav example.org"_s << QString();
        QTest::newRow("query") << u"https://dav.example.org/?a=1"_s << QString();
        QTest::newRow("nothing") << u"  "_s << QString();
    }
    void serverAddressAsTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, url);
        const std::optional<QUrl> server = TFrmSyncAccount::serverUrl(typed);
        // A missing value becomes an empty string, so one compare covers accepted and refused
        // input alike.
        QCOMPARE(server ? server->toString() : QString(), url);
    }

    // Find lists the server's address books and event calendars; OK keeps the choice, the
    // interval and the password, which the dialog shows again next time.
    void findFillsChoicesAndOkWritesAccount() {
        startServer();
        AccountDialog f;
        // Before Find, the address book choice holds only the none entry.
        QCOMPARE(itemTexts(f.choice(u"AddressBookCombo"_s)), QStringList{CollectionChoice::noneText()});
        f.type(u"ServerEdit"_s, m_server.url().toString());
        f.type(u"UserNameEdit"_s, RadicaleServer::UserName);
        f.type(u"PasswordEdit"_s, RadicaleServer::Password);
        QVERIFY(f.find());
        CollectionChoice* books = f.choice(u"AddressBookCombo"_s);
        CollectionChoice* calendars = f.choice(u"CalendarCombo"_s);
        QCOMPARE(itemTexts(books), (QStringList{CollectionChoice::noneText(), u"Contacts"_s}));
        QStringList calendarNames = itemTexts(calendars);
        // Sorting from index 1 keeps the none entry first while the calendars from the server may
        // come in any order; the VTODO-only Tasks calendar must not appear.
        std::sort(calendarNames.begin() + 1, calendarNames.end());
        QCOMPARE(calendarNames, (QStringList{CollectionChoice::noneText(), u"Calendar"_s, u"Holidays"_s}));
        // The server's only address book is selected after Find.
        QCOMPARE(books->selected(), m_addressBook);
        calendars->setCurrentIndex(calendars->findText(u"Holidays"_s));
        child<QSpinBox>(f.dialog.get(), u"MinutesSpin"_s)->setValue(30);
        // The find label must not show the password.
        QVERIFY(!child<QLabel>(f.dialog.get(), u"FindLabel"_s)->text().contains(RadicaleServer::Password));

        button(f.dialog.get(), u"OKButton"_s)->click();
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QVERIFY(SyncAccount::read(*f.settings) ==
                (SyncAccount{m_server.url(), RadicaleServer::UserName, m_addressBook, m_holidays, 30}));
        SyncPassword kept(*f.settings);
        QCOMPARE(loadedPassword(kept), RadicaleServer::Password);

        // A new dialog loads the account written by OK.
        f.open();
        QCOMPARE(f.edit(u"ServerEdit"_s)->text(), m_server.url().toString());
        QCOMPARE(f.choice(u"CalendarCombo"_s)->selected(), m_holidays);
        // QTRY because the password reaches the edit through the asynchronous load.
        QTRY_COMPARE(f.edit(u"PasswordEdit"_s)->text(), RadicaleServer::Password);
    }

    void discoveryFailureShowsServerTextAndChangesNothing_data() {
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<QString>("password");
        // In the closed-port row the expected text is the server's host and port.
        QTest::addColumn<QString>("message"); // empty: the server's host and port
        QTest::newRow("wrong password") << false << u"wrong pass"_s
                                        << u"The server refused the user name or password"_s;
        QTest::newRow("nobody listening") << true << RadicaleServer::Password << QString();
    }
    void discoveryFailureShowsServerTextAndChangesNothing() {
        QFETCH(bool, closedPort);
        QFETCH(QString, password);
        QFETCH(QString, message);
        startServer();
        QUrl server = m_server.url();
        if (closedPort) {
            // The probe takes a free local port and closes it when it goes out of scope at the end
            // of this block, so nothing listens on the port the dialog is given.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            server.setPort(probe.serverPort());
        }
        AccountDialog f;
        // Written before opening so the test can check that a failed Find, followed by Cancel,
        // leaves this account unchanged.
        const SyncAccount before{m_server.url(), RadicaleServer::UserName, m_addressBook, m_calendar, 5};
        before.write(*f.settings);
        f.open();
        f.type(u"ServerEdit"_s, server.toString());
        f.type(u"PasswordEdit"_s, password);
        f.dialogs.expectWarn();
        QVERIFY(f.find());
        const QString shown = f.dialogs.lastText();
        QVERIFY2(shown.contains(message.isEmpty() ? server.authority() : message), qPrintable(shown));
        QVERIFY(!shown.contains(password));
        // The choices loaded from the settings survive the failure: the same selections, and the
        // address book combo still holds the none entry plus one.
        QCOMPARE(f.choice(u"AddressBookCombo"_s)->selected(), m_addressBook);
        QCOMPARE(f.choice(u"AddressBookCombo"_s)->count(), 2);
        QCOMPARE(f.choice(u"CalendarCombo"_s)->selected(), m_calendar);
        button(f.dialog.get(), u"CancelButton"_s)->click();
        QVERIFY(SyncAccount::read(*f.settings) == before);
        // Cancel writes no password to the settings.
        QCOMPARE(f.settings->read(Settings::SyncPassword), QString());
    }

    // An address that is none is refused on OK, naming it; nothing is written.
    void badServerAddressIsRefused() {
        AccountDialog f;
        f.type(u"ServerEdit"_s, u"ftp://dav.example.org/"_s);
        // The warning is expected before OK, and the dialog must stay open.
        f.dialogs.expectWarn();
        button(f.dialog.get(), u"OKButton"_s)->click();
        QVERIFY(f.dialogs.lastText().contains(u"ftp://dav.example.org/"_s));
        QVERIFY(f.dialog->isVisible());
        // Not even the server entry is created.
        QVERIFY(!f.settings->exists(Settings::SyncServer));
    }

    // The status line is the service's, and follows it when "Sync now" is pressed.
    void statusLineFollowsTheService() {
        AccountDialog f;
        auto* status = child<QLabel>(f.dialog.get(), u"StatusLabel"_s);
        QCOMPARE(status->text(), f.service.status());
        QSignalSpy changed(&f.service, &SyncService::statusChanged);
        button(f.dialog.get(), u"SyncNowButton"_s)->click();
        // QTRY waits for the service to report a new status after Sync now; the label must then
        // match the last status emitted.
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(status->text(), f.service.status());
        QCOMPARE(status->text(), changed.last().first().toString());
    }
};

QTEST_MAIN(TestSyncAccount)
#include "tst_sync_account.moc"
