// The Contact Manager through its real window: record actions, captions, status texts,
// capitals and field sizes, hand-offs, polls and closing.
#include "app/child_window_classes.h"
#include "contacts_app.h"
#include "widgets/child_window_host.h"
#include "widgets/child_window_registry.h"
#include "contacts/contact_info_page.h"
#include "contacts/general_page.h"
#include "core/settings_names.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// Returns the text of the label named StatusPanel1, which these tests read as the record position
// ("Record 1 of 1" or "No Record "). The pointer from find is used without a null check, so a
// renamed label crashes the test instead of failing it.
QString recordPanel(ContactsApp& app) {
    return app.find<QLabel>(u"StatusPanel1"_s)->text();
}
} // namespace

// Each slot builds its own ContactsApp, so no window, table or dialog answer carries over from one
// test function to the next. Data-driven slots run once for each row of their _data companion.
class TestContactManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Takes one record through its whole life in a fixed order: empty table, insert with defaults,
    // typing, post, an edit started by typing, cancel, then two deletes. Each step depends on the
    // one before: cancel must bring back the surname that was posted, and the first delete is
    // refused so that the second one has something to remove.
    void insertEditPostCancelDelete() {
        ContactsApp app;
        TFrmContactManager& w = app.open();
        GeneralPage& page = *w.generalPage();
        // The trailing space in "No Record " is part of the expected text.
        QCOMPARE(recordPanel(app), u"No Record "_s);
        QVERIFY(!w.DeleteAction->isEnabled());

        w.InsertAction->trigger();
        QCOMPARE(w.statusText(), u"A new record has been created."_s);
        // Inserting fills default values for gender, category and the Stretch flag, and the gender
        // radio group must show the same value as the stored field.
        QCOMPARE(w.contacts().text(u"Gender"_s), u"Male"_s);
        QCOMPARE(w.contacts().text(u"Category"_s), u"Friends"_s);
        QVERIFY(w.contacts().boolean(u"Stretch"_s));
        QVERIFY(page.GenderGroup->checkedButton() && page.GenderGroup->checkedButton()->text() == u"Male"_s);
        typeText(page.FirstNameEdit, u"anne"_s);
        // typeText goes through the capitalising input, so "anne" shows as "Anne". With no surname
        // yet, the caption keeps the space after the first name.
        QCOMPARE(w.windowTitle(), u"Contact Manager - Anne "_s); // from the box, before posting
        typeText(page.SurNameEdit, u"lee"_s);
        // While a new record is being inserted, Post is offered and Edit is not.
        QVERIFY(w.PostAction->isEnabled() && !w.EditAction->isEnabled());
        w.PostAction->trigger();
        QCOMPARE(w.statusText(), u"Inputs have been posted."_s);
        QCOMPARE(recordPanel(app), u"Record 1 of 1"_s);
        QCOMPARE(page.RecordNoEdit->text(), u"1"_s);
        QCOMPARE(w.windowTitle(), u"Contact Manager - Anne Lee"_s);

        // Typing starts an edit; cancelling brings the stored name back.
        typeText(page.SurNameEdit, u"x"_s);
        // One typed character is enough to move the table from browsing into Edit state, which
        // gives Cancel something to undo.
        QCOMPARE(w.contacts().state(), RecordTable::State::Edit);
        QCOMPARE(w.statusText(), u"Active record is being edited..."_s);
        w.CancelAction->trigger();
        QCOMPARE(page.SurNameEdit->text(), u"Lee"_s);
        QCOMPARE(w.statusText(), u"Inputs have been cancelled."_s);

        // The answer is set before the trigger because the confirmation is answered at the moment
        // it is asked. A count still at 1 shows that No stops the delete.
        app.dialogs.answerNo();
        w.DeleteAction->trigger();
        QCOMPARE(w.contacts().recordCount(), 1);
        QCOMPARE(app.dialogs.lastText(), u"Are you sure want to delete current record?"_s);
        app.dialogs.answerYes();
        w.DeleteAction->trigger();
        QCOMPARE(w.contacts().recordCount(), 0);
        QCOMPARE(w.statusText(), u"The record has been deleted."_s);
        QCOMPARE(recordPanel(app), u"No Record "_s);
        // With no record left, the caption falls back to the no-name text.
        QCOMPARE(w.windowTitle(), u"Contact Manager - No name available"_s);
        QVERIFY(!w.DeleteAction->isEnabled());
    }

    // Messages of post, cancel and delete go back to "Ready." after 10 s; insert and edit stay.
    void statusReset_data() {
        // Each row names an action by its object name, the status text it should show, and whether
        // StatusTimer should then be running to put back "Ready.".
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("resets");
        QTest::newRow("insert") << "InsertAction" << "A new record has been created." << false;
        QTest::newRow("edit") << "EditAction" << "Active record is being edited..." << false;
        QTest::newRow("post") << "PostAction" << "Inputs have been posted." << true;
        QTest::newRow("cancel") << "CancelAction" << "Inputs have been cancelled." << true;
    }
    // The timer is found by object name and must have a 10000 ms interval in every row. Only
    // whether it is active changes from row to row.
    void statusReset() {
        QFETCH(QString, action);
        QFETCH(QString, text);
        QFETCH(bool, resets);
        ContactsApp app;
        app.addContacts({{{u"FirstName"_s, u"Ödön"_s}}});
        TFrmContactManager& w = app.open();
        // Post and cancel need a pending change, so for those rows the test first starts an edit
        // and changes a field.
        if (action == u"PostAction"_s || action == u"CancelAction"_s) {
            w.EditAction->trigger();
            w.contacts().setText(u"NickName"_s, u"Ö"_s);
        }
        app.find<QAction>(action)->trigger();
        QCOMPARE(w.statusText(), text);
        auto* timer = w.findChild<QTimer*>(u"StatusTimer"_s);
        QCOMPARE(timer->isActive(), resets);
        QCOMPARE(timer->interval(), 10000);
    }

    // Letters typed at the start of a word are capitalised both in the box and in the stored
    // field. Text added with insert() does not go through keystrokes and is left as it is. The
    // nick name box does no capitalising.
    void capitalsWhileTyping() {
        ContactsApp app;
        TFrmContactManager& w = app.open();
        QLineEdit* surname = w.generalPage()->SurNameEdit;
        typeText(surname, u"de la cruz"_s);
        QCOMPARE(surname->text(), u"De La Cruz"_s);
        QCOMPARE(w.contacts().text(u"SurName"_s), u"De La Cruz"_s);
        // Pasted text stays as it is.
        surname->clear();
        surname->insert(u"van der berg"_s);
        QCOMPARE(surname->text(), u"van der berg"_s);
        // Not in the nick name box.
        typeText(w.generalPage()->NickNameEdit, u"bob"_s);
        QCOMPARE(w.generalPage()->NickNameEdit->text(), u"bob"_s);
    }

    // A box takes no more than its field keeps, and never half a character.
    void fieldSizeLimitsTyping() {
        ContactsApp app;
        TFrmContactManager& w = app.open();
        // Typing 25 characters into a box limited to 20 keeps the first 20.
        QLineEdit* first = w.generalPage()->FirstNameEdit; // 20
        typeText(first, QString(25, u'A'));
        QCOMPARE(first->text(), QString(20, u'A'));
        // Selecting all and typing 19 characters replaces the text and leaves room for one more
        // UTF-16 unit. The pair needs two units, so it is refused as a whole and the 19 characters
        // stay.
        first->selectAll();
        typeText(first, QString(19, u'B'));
        typeText(first, QString::fromUtf8("\xF0\x9F\x91\x8D")); // a surrogate pair: does not fit
        QCOMPARE(first->text(), QString(19, u'B'));
        // Posting stores exactly what the box holds.
        w.PostAction->trigger();
        QCOMPARE(w.contacts().text(u"FirstName"_s), QString(19, u'B'));
    }

    void handOffs() {
        ContactsApp app;
        app.addContacts({{{u"MobilePhone"_s, u"+90 532 555 0101"_s},
                          {u"EmailAddress1"_s, u"odon@example.org"_s},
                          {u"HomePageURL"_s, u"www.example.org"_s}}});
        TFrmContactManager& w = app.open();
        auto* dial = app.find<QWidget>(u"MobilePhoneDialButton"_s);
        auto* homeDial = app.find<QWidget>(u"HomePhoneDialButton"_s);
        QVERIFY(dial->isEnabled());
        // A dial button is enabled only when its number field has a value. This contact has no
        // home phone.
        QVERIFY(!homeDial->isEnabled()); // no number

        QMetaObject::invokeMethod(dial, "click");
        QCOMPARE(w.statusText(), u"Dialing..."_s);
        QCOMPARE(app.settings->read(Settings::FromContactManager), u"+90 532 555 0101"_s);
        // actions.actions collects event names in order; after the first hand-off there is exactly
        // one.
        QCOMPARE(app.actions.actions, QStringList{u"QuickDialEvent"_s});

        QMetaObject::invokeMethod(app.find<QWidget>(u"Email1Button"_s), "click");
        QCOMPARE(w.statusText(), u"E-mail system is preparing..."_s);
        QCOMPARE(app.settings->read(Settings::EmailTask), u"odon@example.org"_s);
        QCOMPARE(app.actions.actions.last(), u"EmailClientEvent"_s);

        // From here on the e-mail address goes to the shell as a mailto URL rather than to the
        // e-mail event.
        app.config.useDefaultEmailProgram = true;
        QMetaObject::invokeMethod(app.find<QWidget>(u"Email1Button"_s), "click");
        QCOMPARE(app.shell.urls, QList<QUrl>{QUrl(u"mailto:odon@example.org"_s)});

        QMetaObject::invokeMethod(app.find<QWidget>(u"HomePageButton"_s), "click");
        QCOMPARE(w.statusText(), u"Executing default web browser..."_s);
        QCOMPARE(app.shell.urls.last(), QUrl(u"http://www.example.org"_s));
        // Nothing is logged as long as the shell manages to open every address.
        QVERIFY(app.actions.logged.isEmpty());

        // Nothing opens the address: the status bar and the error log say so.
        app.shell.urlsFail = true;
        const QStringList failures{u"Cannot write to odon@example.org: no mail program could be started."_s,
                                   u"Cannot open http://www.example.org: no web browser could be started."_s};
        QMetaObject::invokeMethod(app.find<QWidget>(u"Email1Button"_s), "click");
        QCOMPARE(w.statusText(), failures.first());
        QMetaObject::invokeMethod(app.find<QWidget>(u"HomePageButton"_s), "click");
        QCOMPARE(w.statusText(), failures.last());
        // The log holds both failure messages in click order, the same texts the status bar showed
        // each time.
        QCOMPARE(app.actions.logged, failures);
    }

    // The window polls shared settings. A non-zero DetailsTask moves to that record, returns to
    // the first page and resets the key to 0. A ContactManagerDeactivation value of 1 is answered
    // with 2, the window closes, and the current record number is stored.
    void detailsAndClosePolls() {
        ContactsApp app;
        app.addContacts(multilingualContacts());
        TFrmContactManager& w = app.open();
        // DetailsTimer should already be running at a 500 ms interval as soon as the window opens.
        QVERIFY(w.DetailsTimer.isActive());
        QCOMPARE(w.DetailsTimer.interval(), 500);
        // The window starts on page 1 so that the return to page 0 can be seen.
        w.pages()->setCurrentIndex(1);
        app.settings->write(Settings::DetailsTask, 3);
        // Calling the timer slot directly runs exactly one poll without waiting for the timer.
        w.DetailsTimerTimer();
        QCOMPARE(w.contacts().recordNumber(), 3);
        QCOMPARE(w.pages()->currentIndex(), 0);
        QCOMPARE(app.settings->read(Settings::DetailsTask), 0);

        QCOMPARE(app.settings->read(Settings::ContactManagerDeactivation), 0);
        app.settings->write(Settings::ContactManagerDeactivation, 1);
        w.pollDeactivation();
        QCOMPARE(app.settings->read(Settings::ContactManagerDeactivation), 2);
        // QTRY_VERIFY gives the event loop time to finish the close before the window pointer is
        // checked.
        QTRY_VERIFY(app.window.isNull());
        // Record 3, where the details poll left the window, is the number saved on closing.
        QCOMPARE(app.settings->read(Settings::ActiveContactManagerRecordNo), 3);
    }

    // Closing posts a pending edit and keeps the record number for the next opening.
    void closingPostsAndKeepsTheRecord() {
        // The record number in config decides which record the window opens on, here record 2.
        ContactsApp app;
        app.addContacts(multilingualContacts());
        app.config.activeContactManagerRecordNo = 2;
        TFrmContactManager& w = app.open();
        QCOMPARE(w.contacts().text(u"FirstName"_s), u"Ödön"_s);
        typeText(w.generalPage()->NickNameEdit, u"Ödi"_s);
        // Closing with an unposted nick name should post it and write record number 2 to both
        // settings and config.
        app.close();
        QCOMPARE(app.settings->read(Settings::ActiveContactManagerRecordNo), 2);
        QCOMPARE(app.config.activeContactManagerRecordNo, 2);
        // A separate table opened on the data folder shows that the edit reached the file, not
        // only the window's own table.
        auto contacts = ContactTables::openContacts(app.dataDir());
        contacts->setRecordNumber(2);
        QCOMPARE(contacts->text(u"NickName"_s), u"Ödi"_s);
    }

    // The program's registration opens this window for the class the command names.
    void registeredForTheMainWindowsCommand() {
        // registerChildWindows fills the registry by class name, and create builds the window from
        // the app's context.
        ContactsApp app;
        ChildWindowRegistry registry;
        registerChildWindows(registry);
        QVERIFY(registry.isAvailable(TFrmContactManager::className()));
        // The created window belongs to the caller here, so unique_ptr deletes it when the test
        // ends.
        std::unique_ptr<ChildWindow> window(registry.create(TFrmContactManager::className(), app.context));
        QVERIFY(qobject_cast<TFrmContactManager*>(window.get()));
        QCOMPARE(window->helpTopic(), 8);
    }

    // A table that cannot be opened is reported and no window opens.
    void unreadableTableIsReported() {
        // Removing Cities.dat makes a table fail to open. The host then returns nullptr, adds no
        // sub-window and reports exactly once, naming the file.
        ContactsApp app;
        QFile::remove(app.dataDir() + u"/Cities.dat"_s);
        ChildWindowRegistry registry;
        registerChildWindows(registry);
        ChildWindowHost host(app.area, registry, app.context);
        QCOMPARE(host.open(TFrmContactManager::className()), nullptr);
        QVERIFY(app.area.subWindowList().isEmpty());
        QCOMPARE(app.actions.reported.size(), 1);
        // QVERIFY2 prints the report text when the check fails.
        QVERIFY2(app.actions.reported.first().contains(u"Cities.dat"_s), qPrintable(app.actions.reported.first()));
    }
};

// QTEST_MAIN gives a full QApplication, which these widget tests need.
QTEST_MAIN(TestContactManager)
#include "tst_contact_manager.moc"
