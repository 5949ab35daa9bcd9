/*
 * Drives TFrmDiary through the DiaryApp fixture as a user would, with the clock at 2026-12-02
 * 14:07:45. Commands are QActions found by name and triggered, and typing goes into the EntryMemo
 * box. Each scripted answer is queued before the command that asks the question. Most tests end
 * with closeAndWait, which packs the entries, so the archive can then be read back to see what the
 * window kept.
 */
#include "core/date_text.h"
#include "core/record_table.h"
#include "diary/diary_windows.h"
#include "diary_app.h"
#include "widgets/child_window_registry.h"
#include "widgets/font_scale.h"

#include <QAction>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
const QDate today(2026, 12, 2); // the clock's day; it reads 14:07:45
// A new entry's text is its date as month.day.year, the clock's time to the minute and two
// carriage returns; 14:07:45 becomes "14:07".
const QString todaysNewText = u"12.02.2026 14:07\r\r"_s;

// Both readers take the table's current record, which is the entry the window is showing.
QString entryText(const TFrmDiary* diary) {
    return diary->table()->text(DiaryTable::entryField);
}

QDate entryDate(const TFrmDiary* diary) {
    return diary->table()->date(DiaryTable::dateField);
}

// A missing action stops the whole run with a message instead of a null pointer in the test.
QAction* command(TFrmDiary* diary, const QString& name) {
    auto* action = diary->findChild<QAction*>(name);
    if (!action)
        qFatal("no action %s", qPrintable(name));
    return action;
}

QTimer* statusTimer(TFrmDiary* diary) {
    return diary->findChild<QTimer*>(u"StatusTimer"_s);
}
} // namespace

// The diary window driven as the user does, with the clock set and the questions scripted.
class TestDiaryWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opening_data() {
        QTest::addColumn<QList<DiaryEntry>>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("status");
        const QList<DiaryEntry> past{{today.addDays(-3), u"three days ago"_s}, {today.addDays(-1), u"yesterday"_s}};
        // With no archive, the only record is today's new entry. It is saved as it is made, so the
        // status reads "Changes saved."
        QTest::newRow("first opening ever") << QList<DiaryEntry>() << 1 << todaysNewText << u"Changes saved."_s;
        // The two past entries plus today's new one give 3 records.
        QTest::newRow("no entry today") << past << 3 << todaysNewText << u"Changes saved."_s;
        // Today already has entries, so none is added: 4 records, the later "evening" is shown,
        // and the status names the day instead of a save.
        QTest::newRow("two entries today, the last is shown")
            << (past + QList<DiaryEntry>{{today, u"morning"_s}, {today, u"evening"_s}}) << 4 << u"evening"_s
            << u"Today: 12.02.2026"_s;
    }

    void opening() {
        QFETCH(QList<DiaryEntry>, stored);
        QFETCH(int, count);
        QFETCH(QString, shown);
        QFETCH(QString, status);
        DiaryApp app;
        // The first row writes no archive at all, so the opening finds none.
        if (!stored.isEmpty())
            app.writeArchive(stored);
        TFrmDiary* diary = app.open();
        QVERIFY(diary->isLoaded());
        QCOMPARE(diary->table()->recordCount(), count);
        QCOMPARE(entryDate(diary), today);
        QCOMPARE(entryText(diary), shown);
        // In every row the window marks that an entry for today exists, whether it was found or
        // made.
        QCOMPARE(diary->todayMark(), TFrmDiary::TodayMark::Exists);
        QCOMPARE(diary->windowTitle(), u"Diary (12.02.2026)"_s);
        QCOMPARE(diary->statusText(), status);
        QVERIFY(statusTimer(diary)->isActive());
        QCOMPARE(diary->findChild<QDateEdit*>(u"JumpPicker"_s)->date(), today);
        // Carriage returns alone break lines in the entry box too.
        const QString plain = diary->findChild<QPlainTextEdit*>(u"EntryMemo"_s)->toPlainText();
        // The table keeps lone carriage returns, while the entry box shows each one as a line
        // break.
        QCOMPARE(plain, QString(shown).replace(u'\r', u'\n'));
        // Opening leaves DiaryDeactivation at 0, so no close request is pending.
        QCOMPARE(app.settings->read(Settings::DiaryDeactivation), 0);
        // The working copy stays unpacked while the window is open and is packed again once it
        // closes.
        QVERIFY(app.copy().isUnpacked());

        QVERIFY(DiaryApp::closeAndWait(diary));
        QVERIFY(!app.copy().isUnpacked());
        // The archive ends up with the same count the window showed, and nothing was reported or
        // logged on the way.
        QCOMPARE(app.archivedEntries().size(), count);
        QCOMPARE(app.actions.reported, QStringList());
        QCOMPARE(app.actions.logged, QStringList());
    }

    void deletingTodaysEntry_data() {
        QTest::addColumn<bool>("pickOtherDay");
        QTest::newRow("then Today") << false;
        QTest::newRow("then a day without entry") << true;
    }

    // Once today's entry is deleted, the next jump brings a new one for today without asking.
    void deletingTodaysEntry() {
        QFETCH(bool, pickOtherDay);
        DiaryApp app;
        app.writeArchive({{today.addDays(-1), u"yesterday"_s}});
        TFrmDiary* diary = app.open();
        // The Yes answer is queued before Delete, which asks for confirmation.
        app.dialogs.answerYes();
        command(diary, u"Delete"_s)->trigger();
        QCOMPARE(app.dialogs.lastText(), u"Are you sure want to delete the entry of '12.02.2026'?"_s);
        QCOMPARE(diary->statusText(), u"The entry of 12.02.2026 has been deleted."_s);
        QVERIFY(statusTimer(diary)->isActive());
        QCOMPARE(diary->todayMark(), TFrmDiary::TodayMark::Deleted);
        QCOMPARE(diary->table()->recordCount(), 1);
        // With today's entry gone, the current record moves to the only one left, yesterday's, and
        // the title follows it.
        QCOMPARE(diary->windowTitle(), u"Diary (12.01.2026)"_s);

        // 120 seconds on, the clock reads 14:09:45, so the new entry's text is stamped 14:09.
        app.clock.advanceSeconds(120);
        if (pickOtherDay) {
            // Day -10, 2026-11-22, has no entry, yet the jump still brings the new entry for today
            // instead of a question about that day.
            diary->findChild<QDateEdit*>(u"JumpPicker"_s)->setDate(today.addDays(-10));
            diary->jumpToPickedDate();
        } else {
            command(diary, u"Today"_s)->trigger();
        }
        // The only question asked was the delete confirmation.
        QCOMPARE(app.dialogs.asked().size(), 1); // no question this time
        QCOMPARE(diary->table()->recordCount(), 2);
        QCOMPARE(entryDate(diary), today);
        QCOMPARE(entryText(diary), u"12.02.2026 14:09\r\r"_s);
        QCOMPARE(diary->todayMark(), TFrmDiary::TodayMark::Exists);
        QVERIFY(DiaryApp::closeAndWait(diary));
    }

    void jumpingToADayWithoutEntry_data() {
        QTest::addColumn<bool>("write");
        QTest::newRow("answered No") << false;
        QTest::newRow("answered Yes") << true;
    }

    void jumpingToADayWithoutEntry() {
        QFETCH(bool, write);
        DiaryApp app;
        app.writeArchive({{today.addDays(-5), u"five days ago"_s}, {today.addDays(-1), u"yesterday"_s}});
        TFrmDiary* diary = app.open();
        auto* dates = diary->findChild<QTableView*>(u"DatesGrid"_s);
        // The dates grid lists entries in date order, so row 0 is the entry five days back.
        dates->setCurrentIndex(dates->model()->index(0, 0));
        QCOMPARE(entryText(diary), u"five days ago"_s);

        // Today minus three days is 2026-11-29, which has no entry and is shown as '11.29.2026' in
        // the question.
        const QDate picked = today.addDays(-3);
        diary->findChild<QDateEdit*>(u"JumpPicker"_s)->setDate(picked);
        write ? app.dialogs.answerYes() : app.dialogs.answerNo();
        diary->jumpToPickedDate();
        QCOMPARE(app.dialogs.lastText(),
                 u"No entries written on that date.\nDo you want to write an entry for '11.29.2026'?"_s);
        // The question comes with one beep.
        QCOMPARE(app.dialogs.beeps(), 1);
        if (write) {
            // Yes adds an entry dated the picked day: the two stored entries, today's new one and
            // this one make 4. Its text still carries the current time.
            QCOMPARE(diary->table()->recordCount(), 4);
            QCOMPARE(entryDate(diary), picked);
            QCOMPARE(entryText(diary), u"11.29.2026 14:07\r\r"_s);
        } else {
            // No adds nothing and keeps the record and the grid row that were current before the
            // jump.
            QCOMPARE(diary->table()->recordCount(), 3);
            QCOMPARE(entryText(diary), u"five days ago"_s);
            QCOMPARE(dates->currentIndex().row(), 0);
        }
        QVERIFY(DiaryApp::closeAndWait(diary));
    }

    // All entries deleted, the user types: the entry gets today's date when it is saved.
    void typingIntoAnEmptyDiary() {
        DiaryApp app;
        TFrmDiary* diary = app.open();
        app.dialogs.answerYes();
        // A fresh diary holds only today's new entry, so deleting it empties the table and
        // disables the Delete button.
        command(diary, u"Delete"_s)->trigger();
        QCOMPARE(diary->windowTitle(), u"Diary (No Entries)"_s);
        QVERIFY(!diary->findChild<QPushButton*>(u"DeleteButton"_s)->isEnabled());
        // The command can still be triggered, but with no record it asks nothing and reports
        // instead. That status does not start the status timer.
        command(diary, u"Delete"_s)->trigger();
        QCOMPARE(diary->statusText(), u"No record available to delete."_s);
        QVERIFY(!statusTimer(diary)->isActive());

        auto* memo = diary->findChild<QPlainTextEdit*>(u"EntryMemo"_s);
        // Typing into an empty table starts an edit, which enables Save and Cancel.
        QTest::keyClicks(memo, u"Dear diary"_s);
        QVERIFY(diary->table()->isEditing());
        QVERIFY(diary->findChild<QPushButton*>(u"SaveButton"_s)->isEnabled());
        QVERIFY(diary->findChild<QPushButton*>(u"CancelButton"_s)->isEnabled());
        command(diary, u"Save"_s)->trigger();
        QCOMPARE(diary->statusText(), u"Changes saved."_s);
        QCOMPARE(diary->table()->recordCount(), 1);
        // The typed entry receives today's date only when it is saved.
        QCOMPARE(entryDate(diary), today);
        QCOMPARE(entryText(diary), u"Dear diary"_s);
        QCOMPARE(diary->windowTitle(), u"Diary (12.02.2026)"_s);
        QVERIFY(!diary->findChild<QPushButton*>(u"SaveButton"_s)->isEnabled());
        QVERIFY(DiaryApp::closeAndWait(diary));
        QCOMPARE(app.archivedEntries(), (QList<DiaryEntry>{{today, u"Dear diary"_s}}));
    }

    // Left open across midnight, Today asks about the new day.
    void acrossMidnight() {
        DiaryApp app;
        // At 23:58:30 the new entry is stamped 23:58. The clock then moves to 00:01:10 the next
        // day while the window stays open.
        app.clock.set(QDateTime(today, QTime(23, 58, 30)));
        TFrmDiary* diary = app.open();
        QCOMPARE(entryText(diary), u"12.02.2026 23:58\r\r"_s);
        app.clock.set(QDateTime(today.addDays(1), QTime(0, 1, 10)));
        app.dialogs.answerYes();
        // The new day has no entry, so Today asks first here, unlike after today's entry was
        // deleted.
        command(diary, u"Today"_s)->trigger();
        QCOMPARE(app.dialogs.lastText(),
                 u"No entries written on that date.\nDo you want to write an entry for '12.03.2026'?"_s);
        QCOMPARE(diary->table()->recordCount(), 2);
        QCOMPARE(entryDate(diary), today.addDays(1));
        QCOMPARE(entryText(diary), u"12.03.2026 00:01\r\r"_s);
        QCOMPARE(diary->windowTitle(), u"Diary (12.03.2026)"_s);
        QVERIFY(DiaryApp::closeAndWait(diary));
    }

    void editingSavingAndCancelling() {
        DiaryApp app;
        app.writeArchive({{today, u"kept"_s}});
        TFrmDiary* diary = app.open();
        // An entry for today already exists, so the status names the day.
        QCOMPARE(diary->statusText(), u"Today: 12.02.2026"_s);
        auto* memo = diary->findChild<QPlainTextEdit*>(u"EntryMemo"_s);
        memo->moveCursor(QTextCursor::End);
        // While the entry is edited, the status shows the editing message and the status timer is
        // stopped so that message stays.
        QTest::keyClicks(memo, u" and changed"_s);
        QCOMPARE(diary->statusText(), u"The entry of 12.02.2026 is currently being edited..."_s);
        QVERIFY(!statusTimer(diary)->isActive());
        // Cancel restores the stored text and restarts the status timer.
        command(diary, u"Cancel"_s)->trigger();
        QCOMPARE(diary->statusText(), u"Changes cancelled."_s);
        QVERIFY(statusTimer(diary)->isActive());
        QCOMPARE(memo->toPlainText(), u"kept"_s);

        // Shift+Enter saves from inside the entry box; closing saves what is still typed.
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, u"!"_s);
        // Shift+Return saves instead of inserting a line break, so the saved text is "kept!" with
        // nothing after it.
        QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(diary->statusText(), u"Changes saved."_s);
        QCOMPARE(entryText(diary), u"kept!"_s);
        // The "?" stays unsaved until the window closes, and the close saves it: "kept!?".
        QTest::keyClicks(memo, u"?"_s);
        QVERIFY(DiaryApp::closeAndWait(diary));
        QCOMPARE(app.archivedEntries(), (QList<DiaryEntry>{{today, u"kept!?"_s}}));
    }

    // The backup asks the diary to close: the entries are in the archive before it answers.
    void closeRequestOfTheBackup() {
        DiaryApp app;
        app.writeArchive({{today.addDays(-1), u"yesterday"_s}});
        TFrmDiary* diary = app.open();
        QPointer<TFrmDiary> watched(diary);
        // The box's cursor starts at the beginning of today's new entry, so the typed words come
        // before its stamp.
        QTest::keyClicks(diary->findChild<QPlainTextEdit*>(u"EntryMemo"_s), u"unsaved "_s);

        app.settings->write(Settings::DiaryDeactivation, Settings::DeactivationRequested);
        // The poll is run by hand here. Right after it returns, the setting still reads Requested,
        // because Done is written only after the entries are packed.
        diary->pollDeactivation();
        QCOMPARE(app.settings->read(Settings::DiaryDeactivation), int(Settings::DeactivationRequested));
        QTRY_COMPARE_WITH_TIMEOUT(app.settings->read(Settings::DiaryDeactivation), int(Settings::DeactivationDone),
                                  10000);
        // Answered only now: the archive holds the entry typed a moment ago.
        QVERIFY(!app.copy().isUnpacked());
        const QList<DiaryEntry> archived = app.archivedEntries();
        QCOMPARE(archived.size(), 2);
        // The entry box writes its lines back with carriage return and line feed.
        QCOMPARE(archived.last().text, u"unsaved 12.02.2026 14:07\r\n\r\n"_s);
        QTRY_VERIFY(watched.isNull());
    }

    // Nothing polls by hand here, so the window's own polling must notice the request and answer
    // Done within five seconds.
    void closeRequestPollRunsEveryHalfSecond() {
        DiaryApp app;
        TFrmDiary* diary = app.open();
        QPointer<TFrmDiary> watched(diary);
        app.settings->write(Settings::DiaryDeactivation, Settings::DeactivationRequested);
        QTRY_COMPARE_WITH_TIMEOUT(app.settings->read(Settings::DiaryDeactivation), int(Settings::DeactivationDone),
                                  5000);
        QTRY_VERIFY(watched.isNull());
        // The archive holds the one new entry for today, saved before the window closed.
        QCOMPARE(app.archivedEntries().size(), 1);
    }

    void resizing() {
        DiaryApp app;
        TFrmDiary* diary = app.open();
        // The minimum size is 390 by 350, scaled by FontScale for the window's font.
        QCOMPARE(diary->minimumSize(), FontScale::scaled(QSize(390, 350), diary));
        auto* memo = diary->findChild<QPlainTextEdit*>(u"EntryMemo"_s);
        auto* buttons = diary->findChild<QWidget*>(u"ButtonsPanel"_s);
        auto* days = diary->findChild<QWidget*>(u"DaysGroup"_s);
        auto* dates = diary->findChild<QTableView*>(u"DatesGrid"_s);
        auto* picker = diary->findChild<QDateEdit*>(u"JumpPicker"_s);
        diary->subWindow()->resize(500, 420);
        // Waiting zero milliseconds lets the pending layout run before the sizes are read.
        QTest::qWait(0);
        const QList<QSize> before{memo->size(), buttons->size(), days->size(), dates->size(), picker->size()};
        const int bottomTop = days->y();
        // Growing from 500x420 to 640x520 adds 140 in width and 100 in height.
        diary->subWindow()->resize(640, 520);
        QTest::qWait(0);
        // The entry takes all of the change; below it only the widths of the right side change.
        QCOMPARE(memo->size(), before[0] + QSize(140, 100));
        QCOMPARE(buttons->width(), before[1].width());
        QCOMPARE(days->size(), before[2] + QSize(140, 0));
        QCOMPARE(dates->width(), before[3].width() + 140);
        QCOMPARE(picker->width(), before[4].width() + 140);
        QCOMPARE(days->y(), bottomTop + 100);
        QVERIFY(DiaryApp::closeAndWait(diary));
    }

    void helpAndRegistration() {
        DiaryApp app;
        TFrmDiary* diary = app.open();
        QCOMPARE(diary->helpTopic(), 9);
        diary->findChild<QPushButton*>(u"HelpButton"_s)->click();
        // Pressing Help hands topic 9 to the fixture's actions.
        QCOMPARE(app.actions.helpTopics, QList<int>{9});
        QCOMPARE(command(diary, u"Today"_s)->shortcut(), QKeySequence(u"Ctrl+T"_s));
        QCOMPARE(command(diary, u"Delete"_s)->shortcut(), QKeySequence(u"Shift+Del"_s));
        QCOMPARE(command(diary, u"Cancel"_s)->shortcut(), QKeySequence(u"Shift+Esc"_s));
        QCOMPARE(command(diary, u"Close"_s)->shortcut(), QKeySequence(u"Ctrl+F4"_s));
        QVERIFY(DiaryApp::closeAndWait(diary));

        // The registry built from diaryWindows maps the main window's DiaryEvent command to the
        // TFrmDiary class.
        ChildWindowRegistry registry(diaryWindows());
        QCOMPARE(registry.classOfAction(u"DiaryEvent"_s), u"TFrmDiary"_s);
        QVERIFY(registry.isAvailable(u"TFrmDiary"_s));
        // The caller owns the created window, so it is deleted here.
        ChildWindow* made = registry.create(u"TFrmDiary"_s, app.context);
        QCOMPARE(made->className(), u"TFrmDiary"_s);
        QVERIFY(qobject_cast<TFrmDiary*>(made));
        delete made;
    }

    // Opening does its fallible part after construction: a damaged archive is reported and
    // the window closes, leaving the archive as it was.
    void aDamagedArchiveIsReported() {
        DiaryApp app;
        // The archive lives in the data folder, which no opening has created yet.
        QDir().mkpath(app.home.folders().dataDir());
        QFile archive(app.copy().archivePath());
        QVERIFY(archive.open(QIODevice::WriteOnly));
        // 100 bytes that are not an archive.
        archive.write(QByteArray(100, 'x'));
        archive.close();
        TFrmDiary* diary = app.open();
        QPointer<TFrmDiary> watched(diary);
        QCOMPARE(app.actions.reported, QStringList{u"The archive file appears to be corrupted"_s});
        QTRY_VERIFY(watched.isNull());
        // The damaged file keeps its 100 bytes, and no working folder is left behind.
        QCOMPARE(QFileInfo(archive.fileName()).size(), 100);
        QVERIFY(!app.copy().isUnpacked());
    }
};

QTEST_MAIN(TestDiaryWindow)
#include "tst_diary_window.moc"
