/*
 * Exercises the Quick Dial child window through QuickDialApp, which hosts it in the MDI area with
 * COM2 pointing at a ModemLine pseudo-terminal. Tests press its keypad, labels and search
 * controls, hand numbers over from the Contact Manager and from call reminders through the shared
 * settings store, and check the modem bytes, the questions asked, window titles and the values
 * that survive closing and reopening. The three people here have non-ASCII names and different
 * phone fields, so searches and the contact page show both numbers and "Not available".
 */
#include "quick_dial_app.h"

#include "app/child_window_classes.h"
#include "phone/phone_number.h"
#include "schedule/call_contact.h"
#include "widgets/child_window_registry.h"

#include <QMdiSubWindow>

using namespace Qt::StringLiterals;

// TCPort is a data column type in portFromTheSettings, so it must be a registered metatype.
Q_DECLARE_METATYPE(TTelefon::TCPort)

namespace {
// Kovács has all three numbers, Lee only a home number and Yılmaz only a work number.
QList<ContactFields> people() {
    return {
        {{u"FirstName"_s, u"Ödön"_s}, {u"SurName"_s, u"Kovács"_s}, {u"MobilePhone"_s, u"+36 30 555 0101"_s},
         {u"HomePhone"_s, u"1 555 0102"_s}, {u"WorkPhone"_s, u"1 555 0103"_s}},
        {{u"FirstName"_s, u"Anne"_s}, {u"SurName"_s, u"Lee"_s}, {u"HomePhone"_s, u"020 7946 0018"_s}},
        {{u"FirstName"_s, u"Çağrı"_s}, {u"SurName"_s, u"Yılmaz"_s}, {u"WorkPhone"_s, u"+90 312 555 0104"_s}},
    };
}

// With `twice` a single click comes first, then a double-click: the single click copies the
// number, the double-click also dials it.
void clickLabel(QLabel* label, bool twice = false) {
    QTest::mouseClick(label, Qt::LeftButton);
    if (twice)
        QTest::mouseDClick(label, Qt::LeftButton);
}
} // namespace

class TestQuickDial : public QObject {
    Q_OBJECT
private slots:
    // The registry built from the program's window list must know Quick Dial, map the
    // QuickDialEvent action to it and give it help topic 11.
    void registeredWithTheProgram() {
        ChildWindowRegistry registry(programWindows());
        QVERIFY(registry.isAvailable(TFrmQuickDial::className()));
        QCOMPARE(registry.classOfAction(u"QuickDialEvent"_s), TFrmQuickDial::className());
        QCOMPARE(registry.find(TFrmQuickDial::className())->helpTopic, 11);
    }

    // Keypad buttons append their character: 1, 5, * and # give "15*#", and the title becomes
    // "Quick Dial - " plus the number.
    void keypadAndCaption() {
        QuickDialApp app;
        TFrmQuickDial& w = app.openQuickDial();
        QCOMPARE(w.windowTitle(), u"Quick Dial"_s);
        for (const char* key : {"Key1", "Key5", "KeyStar", "KeyHash"})
            QTest::mouseClick(app.dialControl<QPushButton>(QLatin1String(key)), Qt::LeftButton);
        QCOMPARE(app.dialControl<QLineEdit>(u"NumberEdit"_s)->text(), u"15*#"_s);
        QCOMPARE(w.windowTitle(), u"Quick Dial - 15*#"_s);
        // Each page's caption follows its own field.
        auto* pages = app.dialControl<QTabWidget>(u"PageControl"_s);
        // The second page's field starts empty, so switching to it drops the number from the
        // title.
        pages->setCurrentIndex(1);
        QCOMPARE(w.windowTitle(), u"Quick Dial"_s);
        app.dialControl<QLineEdit>(u"NumberEdit2"_s)->setText(u"77"_s);
        QCOMPARE(w.windowTitle(), u"Quick Dial - 77"_s);
        pages->setCurrentIndex(0);
        app.dialControl<QLineEdit>(u"NumberEdit"_s)->clear();
        QCOMPARE(w.windowTitle(), u"Quick Dial"_s);
    }

    // An empty number is only reported: the status stays "Ready." and nothing reaches the modem.
    void emptyNumberIsNotDialled() {
        QuickDialApp app;
        TFrmQuickDial& w = app.openQuickDial();
        app.dialogs.expectInform();
        QTest::mouseClick(app.dialControl<QPushButton>(u"DialButton"_s), Qt::LeftButton);
        QCOMPARE(app.dialogs.lastText(), u"No phone number specified"_s);
        QCOMPARE(w.statusText(), u"Ready."_s);
        QCOMPARE(app.line.receivedWhenQuiet(), QByteArray());
    }

    // The Contact Manager's dial button leaves the number in the settings and raises
    // QuickDialEvent; Quick Dial takes it when it becomes active.
    void numberFromTheContactManagerIsDialledOnActivation() {
        QuickDialApp app;
        app.addContacts(people());
        TFrmContactManager& manager = app.open();
        app.host(&manager);
        // Invoked by name because the button is only known as a QWidget.
        QMetaObject::invokeMethod(app.find<QWidget>(u"MobilePhoneDialButton"_s), "click");
        QCOMPARE(app.actions.actions, QStringList{u"QuickDialEvent"_s});

        app.dialogs.answerYes();
        app.dialogs.expectInform();
        TFrmQuickDial& w = app.openQuickDial();
        // Polls while events run, since the dial is triggered by activation after openQuickDial
        // returns.
        QTRY_VERIFY(app.dialogs.allAnswered());
        QCOMPARE(app.dialogs.asked().first().text, u"About to dial: +36 30 555 0101. Are you sure?"_s);
        QCOMPARE(app.line.receivedWhenQuiet(), QByteArray("ATDT+36 30 555 0101\r\nATH\r\n"));
        QCOMPARE(app.dialControl<QLineEdit>(u"NumberEdit"_s)->text(), u"+36 30 555 0101"_s);
        QCOMPARE(w.windowTitle(), u"Quick Dial - +36 30 555 0101"_s);
        QCOMPARE(w.statusText(), u"Dialing..."_s);
        // The hand-over value is emptied once taken.
        QCOMPARE(app.settings->read(Settings::FromContactManager), QString());

        // Taken once: activating the window again dials nothing.
        app.area.setActiveSubWindow(manager.subWindow());
        app.area.setActiveSubWindow(w.subWindow());
        QTest::qWait(50);
        // Still the yes/no question and the notice from the one dial.
        QCOMPARE(app.dialogs.asked().size(), 2);
    }

    // A call reminder hands its text over through the settings; Quick Dial dials it as a number
    // unless it names a contact.
    void callReminderHandsOverItsText() {
        QuickDialApp app;
        app.addContacts(people());
        TFrmQuickDial& w = app.openQuickDial();
        // A call whose text names no contact: the text is the number.
        CallContact::handToQuickDial(app.context, u"555 0199"_s);
        app.dialogs.answerYes();
        app.dialogs.expectInform();
        // Activation is what takes the handed-over text, so it is called directly here.
        w.FormActivate();
        QCOMPARE(app.line.receivedWhenQuiet(), QByteArray("ATDT555 0199\r\nATH\r\n"));

        // A call naming a contact shows the contact and dials nothing.
        CallContact::handToQuickDial(app.context, u"Anne Lee"_s);
        // 2 is read before events run; once Quick Dial has shown the contact the value is 0.
        QCOMPARE(app.settings->read(Settings::CallTask), 2);
        QTRY_COMPARE(app.labelText("Label2"), u"Anne Lee"_s);
        QCOMPARE(app.settings->read(Settings::CallTask), 0);
        QCOMPARE(app.dialControl<QTabWidget>(u"PageControl"_s)->currentIndex(), 1);
        QCOMPARE(app.labelText("MobileLabel"), u"Not available"_s);
        QCOMPARE(app.labelText("HomeLabel"), u"020 7946 0018"_s);
        QCOMPARE(app.labelText("WorkLabel"), u"Not available"_s);
        // The modem bytes are those of the first call only: naming a contact dials nothing.
        QCOMPARE(app.line.receivedWhenQuiet(), QByteArray("ATDT555 0199\r\nATH\r\n"));

        // A double-click on a number copies it and dials it.
        app.dialogs.answerYes();
        app.dialogs.expectInform();
        // ModemLine keeps everything received since it started, so the second dial is appended to
        // the first.
        clickLabel(app.dialControl<QLabel>(u"HomeLabel"_s), true);
        QCOMPARE(app.dialControl<QLineEdit>(u"NumberEdit2"_s)->text(), u"020 7946 0018"_s);
        QCOMPARE(app.line.receivedWhenQuiet(), QByteArray("ATDT555 0199\r\nATH\r\nATDT020 7946 0018\r\nATH\r\n"));
    }

    // Searching shows the matching person in Label2 and their mobile number, or "Not available"
    // when the field is empty.
    void search_data() {
        QTest::addColumn<bool>("bySurname");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("mobile");
        QTest::newRow("by name") << false << u"an"_s << u"Anne Lee"_s << u"Not available"_s;
        // No first name starts with "B", so the person after it in the list is shown.
        QTest::newRow("by name, no exact match: the next") << false << u"B"_s << u"Çağrı Yılmaz"_s
                                                           << u"Not available"_s;
        // By surname the person is shown surname first.
        QTest::newRow("by surname") << true << u"kov"_s << u"Kovács Ödön"_s << u"+36 30 555 0101"_s;
        // Empty text shows the "Person to Call" caption.
        QTest::newRow("empty text") << true << QString() << u"Person to Call"_s << u"Not available"_s;
    }
    void search() {
        QFETCH(bool, bySurname);
        QFETCH(QString, text);
        QFETCH(QString, person);
        QFETCH(QString, mobile);
        QuickDialApp app;
        app.addContacts(people());
        app.openQuickDial();
        app.dialControl<QRadioButton>(bySurname ? u"BySurNameRB"_s : u"ByNameRB"_s)->setChecked(true);
        auto* search = app.dialControl<QLineEdit>(u"SearchEdit"_s);
        // Setting "x" first makes the last change real even for the empty row, whose edit would
        // otherwise already hold the text.
        search->setText(u"x"_s);
        search->setText(text);
        QCOMPARE(app.labelText("Label2"), person);
        QCOMPARE(app.labelText("MobileLabel"), mobile);
        auto* label = app.dialControl<QLabel>(u"MobileLabel"_s);
        // Only a label that holds a number gets a pointing-hand cursor.
        QCOMPARE(label->cursor().shape(), mobile == u"Not available"_s ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // A click on "Not available" copies nothing.
        app.dialControl<QLineEdit>(u"NumberEdit2"_s)->setText(u"9"_s);
        clickLabel(label);
        QCOMPARE(app.dialControl<QLineEdit>(u"NumberEdit2"_s)->text(), mobile == u"Not available"_s ? u"9"_s : mobile);
    }

    // With no contacts the search finds nobody: Label2 is empty rather than the "Person to Call"
    // caption.
    void emptyTableShowsNobody() {
        QuickDialApp app;
        app.openQuickDial();
        app.dialControl<QLineEdit>(u"SearchEdit"_s)->setText(u"a"_s);
        QCOMPARE(app.labelText("Label2"), QString());
        for (const char* name : {"MobileLabel", "HomeLabel", "WorkLabel"})
            QCOMPARE(app.labelText(name), u"Not available"_s);
    }

    // A name indexOf does not know, such as COM9 or the tel-link choice, leaves the dialer on
    // COM2.
    void portFromTheSettings_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<TTelefon::TCPort>("port");
        QTest::newRow("COM3") << u"COM3"_s << TTelefon::TCPort::COM3;
        QTest::newRow("COM1") << u"COM1"_s << TTelefon::TCPort::COM1;
        QTest::newRow("COM9 keeps COM2") << u"COM9"_s << TTelefon::TCPort::COM2;
        QTest::newRow("tel: link keeps COM2") << ModemPorts::telLinkChoice << TTelefon::TCPort::COM2;
    }
    void portFromTheSettings() {
        QFETCH(QString, setting);
        QFETCH(TTelefon::TCPort, port);
        QuickDialApp app;
        app.config.modemComPort = setting;
        // Compared as int, since the enum has no printable form for QCOMPARE.
        QCOMPARE(int(app.openQuickDial().dialTool().cPort()), int(port));
    }

    // With the tel-link choice the Dial button opens a tel: URL through the shell instead of using
    // the modem.
    void telLinkGoesToTheDesktop() {
        QuickDialApp app;
        app.config.modemComPort = ModemPorts::telLinkChoice;
        TFrmQuickDial& w = app.openQuickDial();
        app.dialControl<QLineEdit>(u"NumberEdit"_s)->setText(u"+49 170 555#1"_s);
        w.DialButtonClick();
        QCOMPARE(app.shell.urls.size(), 1);
        QCOMPARE(app.shell.urls.first().scheme(), u"tel"_s);
        // Spaces are dropped from the number: "+49 170 555#1" becomes "+49170555#1", and encoded
        // the # becomes %23, giving "tel:+49170555%231".
        QCOMPARE(app.shell.urls.first().path(QUrl::FullyDecoded), u"+49170555#1"_s);
        QCOMPARE(app.shell.urls.first().toString(QUrl::FullyEncoded), u"tel:+49170555%231"_s);
        QVERIFY(app.dialogs.asked().isEmpty()); // no modem questions
        QCOMPARE(app.line.receivedWhenQuiet(), QByteArray());

        // Control characters are refused on this path as well, with the same message as for the
        // modem, and no second URL is opened.
        app.dialControl<QLineEdit>(u"NumberEdit"_s)->setText(u"123\n456"_s);
        app.dialogs.expectWarn();
        w.DialButtonClick();
        QCOMPARE(app.dialogs.lastText(), PhoneNumber::controlCharacterMessage());
        QCOMPARE(app.shell.urls.size(), 1);
    }

    // QuickDialDeactivation works as a request through the settings: 0 when idle, 1 written to ask
    // the window to close, 2 left behind once it has closed.
    void deactivationClosesTheWindow() {
        QuickDialApp app;
        app.openQuickDial();
        QCOMPARE(app.settings->read(Settings::QuickDialDeactivation), 0);
        app.settings->write(Settings::QuickDialDeactivation, 1);
        QTRY_VERIFY_WITH_TIMEOUT(app.quickDial.isNull(), 1500);
        QCOMPARE(app.settings->read(Settings::QuickDialDeactivation), 2);
    }

    // Both numbers, the search order and text and the page are stored when the window closes and
    // are back when it reopens.
    void valuesKeptInTheLayoutFile() {
        QuickDialApp app;
        app.addContacts(people());
        app.openQuickDial();
        app.dialControl<QLineEdit>(u"NumberEdit"_s)->setText(u"112"_s);
        app.dialControl<QLineEdit>(u"NumberEdit2"_s)->setText(u"113"_s);
        app.dialControl<QRadioButton>(u"BySurNameRB"_s)->setChecked(true);
        app.dialControl<QLineEdit>(u"SearchEdit"_s)->setText(u"Le"_s);
        app.dialControl<QTabWidget>(u"PageControl"_s)->setCurrentIndex(1);
        app.closeQuickDial();

        TFrmQuickDial& w = app.openQuickDial();
        QCOMPARE(app.dialControl<QLineEdit>(u"NumberEdit"_s)->text(), u"112"_s);
        QCOMPARE(app.dialControl<QLineEdit>(u"NumberEdit2"_s)->text(), u"113"_s);
        QVERIFY(app.dialControl<QRadioButton>(u"BySurNameRB"_s)->isChecked());
        QCOMPARE(app.dialControl<QTabWidget>(u"PageControl"_s)->currentIndex(), 1);
        // Shown with the stored search done in the stored order, and the page's caption.
        QCOMPARE(app.labelText("Label2"), u"Lee Anne"_s);
        QCOMPARE(w.windowTitle(), u"Quick Dial - 113"_s);
    }
};

// The widgets need a full QApplication.
QTEST_MAIN(TestQuickDial)
#include "tst_quick_dial.moc"
