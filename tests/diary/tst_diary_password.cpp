/*
 * Checks the diary's password prompt against a password stored through PasswordStore. Each data
 * row sets the stored password and the entries typed, and the test opens a diary whose modal
 * prompt is answered by a WhenModal driver. The outcome is read from three places: the queued
 * "Invalid Password!" warnings, the DiaryTermination setting with the window's state, and the
 * number of entries packed back into the archive.
 */
#include "core/password_store.h"
#include "diary/frm_diary_password.h"
#include "diary_app.h"
#include "modal_driver.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
// Types each entry into the prompt and presses OK (Cancel for an empty entry).
void answerPrompt(TFrmDiaryPassword* prompt, const QStringList& entries) {
    auto* edit = child<QLineEdit>(prompt, u"PasswordEdit"_s);
    QPushButton* ok = button(prompt, u"OKButton"_s);
    // Each try must start with an empty edit, so a wrong password is cleared after its warning,
    // and OK is enabled only once text is typed. An empty entry ends the answers with Cancel, and
    // any entries after it are never typed.
    for (const QString& entry : entries) {
        if (entry.isEmpty()) {
            QVERIFY(!ok->isEnabled());
            button(prompt, u"CancelButton"_s)->click();
            return;
        }
        QCOMPARE(edit->text(), QString());
        QTest::keyClicks(edit, entry);
        QVERIFY(ok->isEnabled());
        ok->click();
    }
}
} // namespace

// The diary's password prompt: three tries against the stored hash, and its verdict.
class TestDiaryPassword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void prompt_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right at once") << u"Secret"_s << QStringList{u"Secret"_s} << 0 << true;
        QTest::newRow("right at the third try")
            << u"Secret"_s << QStringList{u"secret"_s, u"Secret "_s, u"Secret"_s} << 2 << true;
        QTest::newRow("three wrong") << u"Secret"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << 3 << false;
        QTest::newRow("two characters") << u"ab"_s << QStringList{u"ab"_s} << 0 << true;
        // One wrong try followed by Cancel gives one warning, and cancelling counts as not
        // opening.
        QTest::newRow("cancelled") << u"Secret"_s << QStringList{u"x"_s, QString()} << 1 << false;
        // With no password stored, none of the three typed entries matches, so the diary does not
        // open.
        QTest::newRow("switch on, no password") << QString() << QStringList{u"x"_s, u"y"_s, u"z"_s} << 3 << false;
    }

    void prompt() {
        QFETCH(QString, password);
        QFETCH(QStringList, entries);
        QFETCH(int, warnings);
        QFETCH(bool, opens);
        DiaryApp app;
        app.writeArchive({{QDate(2026, 11, 30), u"private"_s}});
        PasswordStore(*app.settings, Settings::DiaryPassword).set(password);
        app.settings->write(Settings::FloatRight, u"1"_s);
        // Each wrong try raises one warning, so the row's count is queued before the prompt
        // appears.
        for (int i = 0; i < warnings; ++i)
            app.dialogs.expectWarn();

        bool checked = false;
        // The callback is handed the prompt while it is shown modally and checks it before
        // answering. The prompt must be hidden once the answers end; checked proves the callback
        // ran at all.
        WhenModal<TFrmDiaryPassword> driver([&](TFrmDiaryPassword* prompt) {
            QCOMPARE(prompt->windowTitle(), u"Diary - Enter Password"_s);
            QVERIFY(prompt->findChild<QLabel*>());
            QCOMPARE(child<QLineEdit>(prompt, u"PasswordEdit"_s)->echoMode(), QLineEdit::Password);
            answerPrompt(prompt, entries);
            QCOMPARE(prompt->isVisible(), false);
            checked = true;
        });
        TFrmDiary* diary = app.open();
        QPointer<TFrmDiary> watched(diary);
        QVERIFY(driver.done());
        QVERIFY(checked);
        QCOMPARE(app.actions.modalsRun, 1); // the tray icon is off while the prompt is open
        for (const ScriptedDialogs::Asked& asked : app.dialogs.asked())
            QCOMPARE(asked.text, u"Invalid Password!"_s);
        // DiaryTermination holds the verdict: false when the diary opens, true after three
        // failures or Cancel. The 50 ms TerminationTimer is started in both cases.
        QCOMPARE(app.settings->read(Settings::DiaryTermination), !opens);
        QVERIFY(diary->TerminationTimer.isActive());
        QCOMPARE(diary->TerminationTimer.interval(), 50);
        if (opens) {
            QVERIFY(diary->isLoaded());
            // The archived entry is dated 2026-11-30, not the clock's day, so opening adds today's
            // entry, which gives 2 records.
            QCOMPARE(diary->table()->recordCount(), 2);
            // Waiting past the timer's 50 ms shows that the running timer does not close a diary
            // that opened.
            QTest::qWait(100);
            QVERIFY(!watched.isNull());
            QVERIFY(DiaryApp::closeAndWait(diary));
        } else {
            // Nothing was unpacked or shown; the window closes itself and the verdict is reset.
            QVERIFY(!diary->isLoaded());
            QVERIFY(!app.copy().isUnpacked());
            QTRY_VERIFY(watched.isNull());
            QCOMPARE(app.settings->read(Settings::DiaryTermination), false);
        }
        // Only an opened diary packs its new entry for today: 2 entries are archived, against the
        // 1 written before.
        QCOMPARE(app.archivedEntries().size(), opens ? 2 : 1);
    }
};

QTEST_MAIN(TestDiaryPassword)
#include "tst_diary_password.moc"
