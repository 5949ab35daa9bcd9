/*
 * Each test drives the reminder pop-up through a ScheduleApp that has fake sounds, dialogs,
 * settings and actions. The event's kind picks the page shown in the Notebook stacked widget,
 * along with the window caption, the text and the wave file played. The page stays on top, and
 * only the Call kind shows a Call button. Each answer leaves snoozeMinutes set, and it is non-zero
 * only for Remind Again. Call looks up the event's name among the contacts and writes CallTask and
 * FromContactManager before firing QuickDialEvent.
 */
#include "core/settings_names.h"
#include "schedule/frm_schedule_popup.h"
#include "schedule_app.h"
#include "widgets/font_scale.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The sound defaults to "Yes", so most tests expect the kind's wave file to play.
ScheduleEvent eventOf(const QString& kind, const QString& name, const QString& sound = u"Yes"_s) {
    return {name, kind, QDate(2026, 12, 2), u"14:07"_s, sound};
}
} // namespace

// The reminder pop-up: its page per kind, its sound, and its three answers.
class TestSchedulePopup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // For a Reminder, the event name is the note itself, line breaks included. The other kinds
    // build a bold sentence around the name "Ann Lee".
    void showsThePageOfTheKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sound");
        QTest::newRow("reminder") << u"Reminder"_s << u"Reminder"_s << u"Reminder Note"_s
                                  << u"Take the\nmedicine"_s << u"Reminder.wav"_s;
        QTest::newRow("appointment") << u"Appointment"_s << u"Meet"_s << u"Appointment Note"_s
                                     << u"You have an appointment with Ann Lee"_s << u"Appointment.wav"_s;
        QTest::newRow("call") << u"Call"_s << u"Call"_s << u"Call Note"_s << u"You should now call Ann Lee"_s
                              << u"Call.wav"_s;
        QTest::newRow("business") << u"Business"_s << u"Business"_s << u"Business Note"_s
                                  << u"You have a business meeting with Ann Lee"_s << u"Business.wav"_s;
    }
    void showsThePageOfTheKind() {
        QFETCH(QString, kind);
        QFETCH(QString, page);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, sound);
        ScheduleApp app;
        const QString name = kind == u"Reminder"_s ? text : u"Ann Lee"_s;
        TFrmSchedulePopup popup(app.context, eventOf(kind, name), nullptr);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QVERIFY(popup.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(popup.windowTitle(), caption);
        QWidget* current = popup.findChild<QStackedWidget*>(u"Notebook"_s)->currentWidget();
        QCOMPARE(current->objectName(), page);
        // Only the Reminder page has a memo. It shows the full text read-only, and the pop-up
        // keeps its scaled 440x249 size. The pages without a memo show a label and make the pop-up
        // shorter than that height.
        if (auto* memo = current->findChild<QPlainTextEdit*>(u"ReminderMemo"_s)) {
            QCOMPARE(memo->toPlainText(), text);
            QVERIFY(memo->isReadOnly());
            QCOMPARE(popup.size(), FontScale::scaled(QSize(440, 249), &popup));
        } else {
            QCOMPARE(current->findChild<QLabel*>()->text(), text);
            QVERIFY(current->findChild<QLabel*>()->font().bold());
            QVERIFY(popup.height() < FontScale::scaled(249, &popup));
        }
        QCOMPARE(popup.findChild<QPushButton*>(u"CallButton"_s)->isVisible(), kind == u"Call"_s);
        // The expected sound path comes from the kind's file name resolved through soundPath.
        QCOMPARE(app.sounds.currentFile(), app.home.folders().soundPath(sound));
    }

    // With the event's sound set to "No", nothing is played and the current file stays empty.
    void silentWhenTheEventSaysNo() {
        ScheduleApp app;
        TFrmSchedulePopup popup(app.context, eventOf(u"Reminder"_s, u"quiet"_s, u"No"_s), nullptr);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QCOMPARE(app.sounds.currentFile(), QString());
    }

    // Garbage written over the configured reminder sound must raise soundFailed exactly once, with
    // a message that names the file. The pop-up is still shown.
    void aBrokenSoundIsReportedAndTheReminderStillShows() {
        ScheduleApp app;
        QFile broken(app.config.reminderSound);
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a wave file");
        broken.close();
        TFrmSchedulePopup popup(app.context, eventOf(u"Reminder"_s, u"still here"_s), nullptr);
        QSignalSpy failed(&popup, &TFrmSchedulePopup::soundFailed);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QCOMPARE(failed.size(), 1);
        QVERIFY(failed.first().first().toString().contains(u"Reminder.wav"_s));
        QVERIFY(popup.isVisible());
    }

    // A minutes value of 0 leaves the spin box at its default of 5. The value 99 is clamped to the
    // spin box maximum of 60. Dismiss, Esc in the memo and the close box all give a snooze of 0,
    // whatever the spin box holds.
    void answers_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("snooze");
        QTest::newRow("remind again, spin left at 5") << u"remind"_s << 0 << 5;
        QTest::newRow("remind again in 60") << u"remind"_s << 60 << 60;
        QTest::newRow("spin stops at 60") << u"remind"_s << 99 << 60;
        QTest::newRow("dismiss") << u"dismiss"_s << 0 << 0;
        QTest::newRow("Esc in the note") << u"escape"_s << 30 << 0;
        QTest::newRow("close box") << u"close"_s << 30 << 0;
    }
    void answers() {
        QFETCH(QString, how);
        QFETCH(int, minutes);
        QFETCH(int, snooze);
        ScheduleApp app;
        TFrmSchedulePopup popup(app.context, eventOf(u"Reminder"_s, u"note"_s), nullptr);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        auto* spin = popup.findChild<QSpinBox*>(u"MinutesSpinEdit"_s);
        // The spin box starts at 5 and cannot go below 1.
        QCOMPARE(spin->value(), 5);
        QCOMPARE(spin->minimum(), 1);
        if (minutes)
            spin->setValue(minutes);
        if (how == u"remind"_s) {
            popup.findChild<QPushButton*>(u"RemindAgainButton"_s)->click();
        } else if (how == u"dismiss"_s) {
            popup.findChild<QPushButton*>(u"DismissButton"_s)->click();
        } else if (how == u"escape"_s) {
            auto* memo = popup.findChild<QPlainTextEdit*>(u"ReminderMemo"_s);
            memo->setFocus();
            QTest::keyClick(memo, Qt::Key_Escape);
        } else {
            popup.close();
        }
        // QTRY_VERIFY waits because the pop-up may hide after the click rather than during it.
        QTRY_VERIFY(!popup.isVisible());
        QCOMPARE(popup.snoozeMinutes(), snooze);
    }

    // callTask follows the order in which the contacts are added below. "John Smith" gives 3
    // because the second John Smith is added third. " Berg" gives 4 because an empty first name
    // joined by a blank matches the surname-only contact. When no contact matches, callTask is 0
    // and the typed name is handed over as text. The match is case-sensitive.
    void callHandsTheLastMatchingContactToQuickDial_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("callTask");
        QTest::addColumn<QString>("handedText");
        QTest::newRow("two John Smiths: the last wins") << u"John Smith"_s << 3 << QString();
        QTest::newRow("only by surname after one blank") << u" Berg"_s << 4 << QString();
        QTest::newRow("surname alone does not match") << u"Berg"_s << 0 << u"Berg"_s;
        QTest::newRow("a number typed by hand") << u"555-0134"_s << 0 << u"555-0134"_s;
        QTest::newRow("case counts") << u"john smith"_s << 0 << u"john smith"_s;
    }
    void callHandsTheLastMatchingContactToQuickDial() {
        QFETCH(QString, name);
        QFETCH(int, callTask);
        QFETCH(QString, handedText);
        ScheduleApp app;
        app.addContact(u"John"_s, u"Smith"_s);
        app.addContact(u"Jane"_s, u"Doe"_s);
        app.addContact(u"John"_s, u"Smith"_s);
        app.addContact(QString(), u"Berg"_s);
        // Both settings are cleared first, so the values read back come only from this call.
        app.settings->write(Settings::CallTask, 0);
        app.settings->write(Settings::FromContactManager, QString());
        TFrmSchedulePopup popup(app.context, eventOf(u"Call"_s, name, u"No"_s), nullptr);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        auto* callButton = popup.findChild<QPushButton*>(u"CallButton"_s);
        // Call is the default button, so Enter places the call. Afterwards the pop-up closes with
        // a snooze of 0, and exactly one QuickDialEvent is fired.
        QVERIFY(callButton->isDefault());
        callButton->click();
        QTRY_VERIFY(!popup.isVisible());
        QCOMPARE(app.settings->read(Settings::CallTask), callTask);
        QCOMPARE(app.settings->read(Settings::FromContactManager), handedText);
        QCOMPARE(app.actions.actions, QStringList{u"QuickDialEvent"_s});
        QCOMPARE(popup.snoozeMinutes(), 0);
    }

    // With the contact table file deleted, call() still hands over the name as text and fires
    // QuickDialEvent. It reports exactly one problem through the app's actions.
    void callWithoutAContactTableStillReachesQuickDial() {
        ScheduleApp app;
        QFile::remove(app.home.folders().dataDir() + u"/Contacts.dat"_s);
        TFrmSchedulePopup popup(app.context, eventOf(u"Call"_s, u"John Smith"_s, u"No"_s), nullptr);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        popup.call();
        QCOMPARE(app.settings->read(Settings::FromContactManager), u"John Smith"_s);
        QCOMPARE(app.actions.actions, QStringList{u"QuickDialEvent"_s});
        QCOMPARE(app.actions.reported.size(), 1);
    }
};

QTEST_MAIN(TestSchedulePopup)
#include "tst_schedule_popup.moc"
