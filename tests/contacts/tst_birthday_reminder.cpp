/*
 * Tests the birthday reminder in two ways. One calls BirthdayCheck::run directly on data-driven
 * address books and dates. The other creates the TFrmBirthDayReminder window the way the daily
 * trigger does, which covers an unreadable table, closing unseen when nobody has a birthday,
 * stepping through several birthdays, sound handling and opening through ChildWindowHost.
 * ReminderApp adds the reminder pointer and lookups of its labels and buttons to ContactsApp.
 * Every test adds its contacts before creating the reminder, because the window's check reads the
 * table when it loads.
 */
#include "contacts/birthday_check.h"
#include "contacts/contacts_windows.h"
#include "contacts/frm_birthday_reminder.h"
#include "contacts_app.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "wave_file.h"
#include "widgets/child_window_host.h"
#include "widgets/child_window_registry.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
// Birth dates are written month first, so "06.15.1961" is 15 June. Gender defaults to "Female" and
// interests to an empty text.
ContactFields person(const QString& first, const QString& surname, const QString& birthDate,
                     const QString& gender = u"Female"_s, const QString& interests = {}) {
    return {{u"FirstName"_s, first},
            {u"SurName"_s, surname},
            {u"BirthDate"_s, birthDate},
            {u"Gender"_s, gender},
            {u"Interests"_s, interests}};
}

// Contacts of which `born` have their birthday on 15 June, the others on other days or
// without a birth date. The birthday contacts are named "B1", "B2"...
QList<ContactFields> addressBook(int born) {
    // Record 1 has no birth date at all, so it is never found.
    QList<ContactFields> contacts{person(u"Nobody"_s, u"Blank"_s, QString())};
    // Each pass appends a 14 June contact and then a 15 June one, so B_i lands at record 1 + 2*i:
    // B1 at 3, B2 at 5, B3 at 7. B_i is born in 1960 + i, so B1 is born in 1961.
    for (int i = 1; i <= born; ++i) {
        contacts.append(person(u"Other"_s, QString::number(i), u"06.14.1970"_s));
        contacts.append(person(u"B"_s + QString::number(i), u"Lee"_s, u"06.15.19"_s + QString::number(60 + i)));
    }
    // Same day in July, so a check that matched only the day would wrongly include it.
    contacts.append(person(u"Other"_s, u"Last"_s, u"07.15.1980"_s));
    return contacts;
}

// Keeps the order of the result, so the comparisons check the order as well as the membership.
QStringList firstNames(const QList<BirthdayContact>& found) {
    QStringList names;
    for (const BirthdayContact& contact : found)
        names.append(contact.firstName);
    return names;
}

struct ReminderApp : ContactsApp {
    QPointer<TFrmBirthDayReminder> reminder;
    // The QPointer is null once the window has closed and deleted itself, and deleting null does
    // nothing.
    ~ReminderApp() { delete reminder; }

    // The table file the check reads; unreadableTableIsReported puts a folder at this path.
    QString contactsPath() const { return QDir(dataDir()).filePath(u"Contacts.dat"_s); }
    // The reminder as the daily trigger creates it, once its check has ended.
    void createReminder() {
        // create returns a base pointer, and the cast is null unless it really is the reminder.
        reminder = qobject_cast<TFrmBirthDayReminder*>(TFrmBirthDayReminder::create(context));
        QVERIFY(reminder);
        // load returns an error text, which is empty on success.
        QVERIFY(reminder->load().isEmpty());
        // Waits until the window has either closed itself (nobody found, or an error) or finished
        // checking and is shown.
        QTRY_VERIFY(reminder.isNull() || !reminder->isChecking());
    }
    // Looks the control up by its object name.
    QString text(const char* name) const { return reminder->findChild<QLabel*>(QLatin1String(name))->text(); }
    QPushButton* button(const char* name) const { return reminder->findChild<QPushButton*>(QLatin1String(name)); }
};
} // namespace

class TestBirthdayReminder : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a table, the day to check, and the first names and record numbers expected in
    // table order.
    void check_data() {
        QTest::addColumn<QList<ContactFields>>("contacts");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QList<int>>("recordNumbers");
        const QDate june15(2001, 6, 15);
        QTest::newRow("none today") << addressBook(0) << june15 << QStringList() << QList<int>();
        QTest::newRow("three today") << addressBook(3) << june15 << QStringList{u"B1"_s, u"B2"_s, u"B3"_s}
                                     << QList<int>{3, 5, 7};
        QStringList firstTen;
        QList<int> positions;
        for (int i = 1; i <= 10; ++i) {
            firstTen.append(u"B"_s + QString::number(i));
            positions.append(1 + 2 * i);
        }
        // Twelve people are born on 15 June, but only B1 to B10 come back, at records 3, 5, ...
        // 21. The result stops at ten.
        QTest::newRow("twelve today: the first ten") << addressBook(12) << june15 << firstTen << positions;
        const QList<ContactFields> leap{person(u"Leap"_s, u"Day"_s, u"02.29.1996"_s),
                                        person(u"Feb"_s, u"28"_s, u"02.28.1990"_s)};
        // A 29 February birthday is found only on 29 February. In 2001 it is moved neither to 28
        // February nor to 1 March, so the 1 March row finds nobody.
        QTest::newRow("29 February on 29 February") << leap << QDate(2004, 2, 29) << QStringList{u"Leap"_s}
                                                    << QList<int>{1};
        QTest::newRow("29 February not on 28 February") << leap << QDate(2001, 2, 28) << QStringList{u"Feb"_s}
                                                        << QList<int>{2};
        QTest::newRow("29 February not on 1 March") << leap << QDate(2001, 3, 1) << QStringList() << QList<int>();
    }
    void check() {
        QFETCH(QList<ContactFields>, contacts);
        QFETCH(QDate, today);
        QFETCH(QStringList, found);
        QFETCH(QList<int>, recordNumbers);
        ReminderApp app;
        app.addContacts(contacts);
        // The day is passed in explicitly, so the rows do not depend on the fixture's clock.
        const BirthdayCheck::Result result = BirthdayCheck::run(app.contactsPath(), today);
        QCOMPARE(result.error, QString());
        QCOMPARE(firstNames(result.contacts), found);
        QList<int> numbers;
        for (const BirthdayContact& contact : result.contacts)
            numbers.append(contact.recordNumber);
        QCOMPARE(numbers, recordNumbers);
    }

    void unreadableTableIsReported() {
        ReminderApp app;
        QFile::remove(app.contactsPath());
        // mkpath makes a directory at the table's path, so opening the table fails.
        QVERIFY(QDir().mkpath(app.contactsPath())); // a folder where the table should be
        const BirthdayCheck::Result result = BirthdayCheck::run(app.contactsPath(), app.clock.today());
        QVERIFY(result.contacts.isEmpty());
        QVERIFY2(result.error.contains(app.contactsPath()), qPrintable(result.error));

        app.createReminder();
        // On the error the window closes itself, and the error is reported exactly once.
        QTRY_VERIFY(app.reminder.isNull());
        QCOMPARE(app.actions.reported.size(), 1);
    }

    void nobodyToday() {
        ReminderApp app;
        app.addContacts(addressBook(0));
        app.createReminder();
        // Even when nobody is shown, the check's day is still stored.
        QTRY_VERIFY(app.reminder.isNull()); // closed unseen
        QCOMPARE(app.settings->read(Settings::LastBirthdayCheck), app.clock.today());
    }

    void threeInTurn() {
        ReminderApp app;
        // Anne's interests use CRLF and are shown with a plain newline. Ödön has no interests, so
        // "Not available" is shown. Kim's gender is empty.
        app.addContacts({person(u"Anne"_s, u"Lee"_s, u"06.15.1961"_s, u"Female"_s, u"Gardening\r\nJazz"_s),
                         person(u"Ödön"_s, u"Kovács"_s, u"06.15.1950"_s, u"Male"_s),
                         person(u"Kim"_s, u"Park"_s, u"06.15.2000"_s, QString())});
        const QString sound = QDir(app.dataDir()).filePath(u"Birthday.wav"_s);
        // A real, silent wave file, so the sound is started without an error.
        QVERIFY(WaveFile::writeSilent(sound));
        app.config.birthdaySoundFile = sound;
        app.createReminder();
        QVERIFY(app.reminder && app.reminder->isVisible());
        QCOMPARE(app.settings->read(Settings::LastBirthdayCheck), app.clock.today());
        QCOMPARE(app.sounds.currentFile(), sound);
        QCOMPARE(app.reminder->windowTitle(), u"Birthday Reminder"_s);
        QVERIFY(app.reminder->windowFlags() & Qt::WindowStaysOnTopHint);
        // A dialog to the window manager: no minimize or maximize button.
        QVERIFY(app.reminder->windowFlags() & Qt::CustomizeWindowHint);
        QVERIFY(!(app.reminder->windowFlags() & Qt::WindowMinMaxButtonsHint));

        // Born 1961 and checked on 15 June 2001, so she is 40.
        QCOMPARE(app.text("NameLabel"), u"Anne Lee has a birthday!"_s);
        QCOMPARE(app.text("TextLabel"),
                 u"She is now 40 years old. If you would like to buy\nher a gift, her interests here may help you:"_s);
        QCOMPARE(app.reminder->findChild<QPlainTextEdit*>(u"InterestsMemo"_s)->toPlainText(), u"Gardening\nJazz"_s);
        QCOMPARE(app.button("CallButton")->text(), u"&Call Her"_s);
        QCOMPARE(app.button("DetailsButton")->text(), u"&See Her Details"_s);
        // The count is how many are still to come after this one: 3 found, so "Next (2)". The last
        // one shows "Dismiss".
        QCOMPARE(app.button("DismissButton")->text(), u"&Next (2)"_s);

        QTest::mouseClick(app.button("DismissButton"), Qt::LeftButton);
        QCOMPARE(app.text("NameLabel"), u"Ödön Kovács has a birthday!"_s);
        // Born 1950, so 51, with the male pronouns.
        QCOMPARE(app.text("TextLabel"),
                 u"He is now 51 years old. If you would like to buy\nhim a gift, his interests here may help you:"_s);
        QCOMPARE(app.reminder->findChild<QPlainTextEdit*>(u"InterestsMemo"_s)->toPlainText(), u"Not available"_s);
        QCOMPARE(app.button("CallButton")->text(), u"&Call Him"_s);
        QCOMPARE(app.button("DetailsButton")->text(), u"&See His Details"_s);
        QCOMPARE(app.button("DismissButton")->text(), u"&Next (1)"_s);

        // An empty gender is announced as "she".
        QTest::mouseClick(app.button("DismissButton"), Qt::LeftButton);
        QCOMPARE(app.text("NameLabel"), u"Kim Park has a birthday!"_s);
        QVERIFY(app.text("TextLabel").startsWith(u"She is now 1 years old."_s));
        QCOMPARE(app.button("CallButton")->text(), u"&Call Her"_s);
        QCOMPARE(app.button("DismissButton")->text(), u"&Dismiss"_s);

        // Call and details hand the shown contact over; the notice stays.
        QTest::mouseClick(app.button("CallButton"), Qt::LeftButton);
        // Kim was the third contact added, so record 3 goes into the call and details settings.
        // Each click posts its own event, in click order.
        QCOMPARE(app.settings->read(Settings::CallTask), 3);
        QTest::mouseClick(app.button("DetailsButton"), Qt::LeftButton);
        QCOMPARE(app.settings->read(Settings::DetailsTask), 3);
        QCOMPARE(app.actions.actions, (QStringList{u"QuickDialEvent"_s, u"ContactManagerEvent"_s}));
        QVERIFY(app.reminder);

        QTest::mouseClick(app.button("DismissButton"), Qt::LeftButton);
        QTRY_VERIFY(app.reminder.isNull());
    }

    // A missing file is only touched when sound is on. With sound off, nothing plays and nothing
    // is logged.
    void soundOffOrMissing() {
        ReminderApp app;
        app.addContacts({person(u"Anne"_s, u"Lee"_s, u"06.15.1961"_s)});
        app.config.birthdaySoundFile = QDir(app.dataDir()).filePath(u"missing.wav"_s);
        app.config.playSoundOnBirthday = false;
        app.createReminder();
        QVERIFY(app.sounds.currentFile().isEmpty());
        QVERIFY(app.actions.logged.isEmpty());
        // Deleting the window nulls the QPointer, so the second createReminder builds a fresh
        // window.
        delete app.reminder;

        app.config.playSoundOnBirthday = true;
        app.createReminder();
        // Shown all the same; the sound's failure is in the error log.
        QVERIFY(app.reminder && app.reminder->isVisible());
        QCOMPARE(app.actions.logged.size(), 1);
        QVERIFY(app.actions.logged.first().contains(u"missing.wav"_s));
    }

    void topLevelInTheHost() {
        ReminderApp app;
        app.addContacts({person(u"Anne"_s, u"Lee"_s, u"06.15.1961"_s)});
        QMainWindow main;
        auto* area = new QMdiArea(&main);
        main.setCentralWidget(area);
        const ChildWindowRegistry registry(contactsWindows());
        ChildWindowHost host(*area, registry, app.context);

        // Opened by class name through the host, as the main window's trigger does.
        app.reminder = qobject_cast<TFrmBirthDayReminder*>(host.open(TFrmBirthDayReminder::className()));
        QVERIFY(app.reminder);
        // The reminder gets no MDI subwindow. It is a top-level window parented to the main
        // window, yet the host still lists it.
        QVERIFY(!app.reminder->subWindow());
        QVERIFY(area->subWindowList().isEmpty());
        QCOMPARE(app.reminder->parentWidget(), static_cast<QWidget*>(&main));
        QVERIFY(app.reminder->isWindow());
        QTRY_VERIFY(app.reminder->isVisible()); // it shows itself after its check
        QCOMPARE(host.find(TFrmBirthDayReminder::className()), static_cast<ChildWindow*>(app.reminder.data()));
        QVERIFY(host.windows().contains(app.reminder.data()));

        // Opened again (the trigger after midnight): the same window, no second check.
        app.clock.set(app.clock.now().addDays(1));
        // A day later the same window comes back, and the stored check day is still yesterday, so
        // no new check ran.
        QCOMPARE(host.open(TFrmBirthDayReminder::className()), static_cast<ChildWindow*>(app.reminder.data()));
        QCOMPARE(app.settings->read(Settings::LastBirthdayCheck), app.clock.today().addDays(-1));

        // Closing for exit also closes the top-level reminder and drops it from the host.
        host.closeAllForExit();
        QTRY_VERIFY(app.reminder.isNull());
        QVERIFY(!host.find(TFrmBirthDayReminder::className()));
    }
};

QTEST_MAIN(TestBirthdayReminder)
#include "tst_birthday_reminder.moc"
