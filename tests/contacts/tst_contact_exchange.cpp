// The Contact Manager's vCard commands through the real window: an import with its summary
// and the duplicate questions, an export, and a broken file that changes nothing.
#include "contacts_app.h"
#include "contacts/contact_exchange.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// QUILLORY_TEST_DATA_DIR is a string literal fixed at build time, with the vCard samples under
// "/vcard/".
QString sample(const QString& name) {
    return QStringLiteral(QUILLORY_TEST_DATA_DIR "/vcard/") + name;
}

// Runs a command and waits until its worker has finished and the window has taken the result.
void runCommand(TFrmContactManager& window, QAction* action) {
    // The spy is made before the trigger so that a quick finish is not missed.
    QSignalSpy finished(window.exchange(), &ContactExchange::finished);
    action->trigger();
    // Still busy just after the trigger, with the progress bar shown, so the work runs
    // asynchronously. The wait allows up to 30 seconds.
    QVERIFY(window.exchange()->isBusy());
    QVERIFY(window.findChild<QProgressBar*>(u"ExchangeProgress"_s)->isVisible());
    QVERIFY(finished.wait(30000));
    QVERIFY(!window.exchange()->isBusy());
}

} // namespace

class TestContactExchange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importShowsTheContactsAndTheSummary() {
        ContactsApp app;
        TFrmContactManager& w = app.open();
        // Dialog answers are queued before the command runs and are used up in order.
        app.dialogs.answerOpenFile(sample(u"web-4.0.vcf"_s));
        app.dialogs.expectInform();
        runCommand(w, w.exchange()->ImportVCardAction);
        QVERIFY(app.dialogs.lastText().startsWith(u"3 contact(s) added, 0 replaced, 0 skipped."_s));
        // Details the summary lists per card, such as an extra e-mail address left out, follow the
        // counts.
        QVERIFY(app.dialogs.lastText().contains(u"Card 2, María García: EMAIL third@example.org not imported"_s));
        QCOMPARE(w.contacts().recordCount(), 3);
        QCOMPARE(app.find<QLabel>(u"StatusPanel0"_s)->text(), u"3 contact(s) imported."_s);
        // Every queued answer and expected message was used.
        QVERIFY(app.dialogs.allAnswered());
    }

    // Per duplicate: replace? keep both? and, with more to come, the same for the rest?
    void duplicatesAreAsked_data() {
        // Replace yes, then same-for-rest yes: both duplicates are replaced, 2 contacts. No, keep
        // both, same for rest: 4. No, no (skip), no for the rest, then no and keep both for the
        // second: 2 + 1 = 3. The last duplicate gets no same-for-rest question.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("contacts");
        QTest::newRow("replace, then the same for the other") << QList<bool>{true, true} << 2;
        QTest::newRow("keep both, then the same for the other") << QList<bool>{false, true, true} << 4;
        QTest::newRow("skip one, then keep the other") << QList<bool>{false, false, false, false, true} << 3;
    }
    void duplicatesAreAsked() {
        QFETCH(QList<bool>, answers);
        QFETCH(int, contacts);
        ContactsApp app;
        app.addContacts({{{u"SurName"_s, u"Müller"_s}, {u"FirstName"_s, u"Jürgen"_s}, {u"BirthDate"_s, u"08.23.1975"_s}},
                         {{u"SurName"_s, u"Ng"_s}, {u"FirstName"_s, u"Anh"_s}}});
        TFrmContactManager& w = app.open();
        app.dialogs.answerOpenFile(sample(u"android-2.1.vcf"_s));
        for (bool yes : answers)
            yes ? app.dialogs.answerYes() : app.dialogs.answerNo();
        app.dialogs.expectInform();
        runCommand(w, w.exchange()->ImportVCardAction);
        QVERIFY(app.dialogs.allAnswered());
        // The question names the contact by first name and surname and shows the stored birth
        // date.
        QCOMPARE(app.dialogs.asked().at(1).text,
                 u"Card 1: \"Jürgen Müller\", born 08.23.1975, is already in the address book.\n\n"
                 "Replace it with the card?"_s);
        QCOMPARE(w.contacts().recordCount(), contacts);
    }

    void brokenFileIsReportedAndChangesNothing() {
        ContactsApp app;
        TFrmContactManager& w = app.open();
        app.dialogs.answerOpenFile(sample(u"broken-halfway.vcf"_s));
        app.dialogs.expectWarn();
        runCommand(w, w.exchange()->ImportVCardAction);
        // The warning gives the line the reader stopped at.
        QVERIFY(app.dialogs.lastText().endsWith(u"line 14: this line is not a vCard property."_s));
        // Nothing is added, not even the cards before the broken line.
        QCOMPARE(w.contacts().recordCount(), 0);
    }

    void exportWritesEveryContact() {
        ContactsApp app;
        app.addContacts(multilingualContacts());
        TFrmContactManager& w = app.open();
        const QString path = app.home.root() + u"/book.vcf"_s;
        app.dialogs.answerSaveFile(path);
        runCommand(w, w.exchange()->ExportVCardAction);
        QCOMPARE(app.find<QLabel>(u"StatusPanel0"_s)->text(), u"4 contact(s) exported."_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Every contact gets its own vCard 4.0 with CRLF line ends.
        QCOMPARE(text.count("BEGIN:VCARD\r\nVERSION:4.0\r\n"), 4);
        // N holds surname, then first name, then three empty parts, written as UTF-8.
        QVERIFY(text.contains(u"N:Παππᾶ;Ἀθηνᾶ;;;"_s.toUtf8()));
    }
};

QTEST_MAIN(TestContactExchange)
#include "tst_contact_exchange.moc"
