#include "app/app_services.h"
#include "app/child_window_classes.h"
#include "app/frm_mdi_main.h"
#include "core/shell.h"
#include "diary/frm_diary.h"
#include "diary_entries.h"
#include "manual_clock.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "widgets/child_window_host.h"
#include "widgets/child_window_registry.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;

// The diary in the whole program: the main window's command opens it, and the program's exit
// waits for its entries to be packed.
class TestDiaryInProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandOpensItAndExitPacksIt() {
        TempHome home;
        ManualClock clock;
        ScriptedDialogs dialogs;
        DesktopShell shell;
        AppServices services(home.folders(), dialogs, shell, clock, [] {});
        ChildWindowRegistry registry;
        registerChildWindows(registry);
        TFrmMDIMain window(services, registry, nullptr);
        window.start();

        QAction* command = window.action(u"DiaryEvent"_s);
        QVERIFY(command->isEnabled());
        command->trigger();
        auto* diary = qobject_cast<TFrmDiary*>(window.children().find(u"TFrmDiary"_s));
        QVERIFY(diary);
        QTRY_VERIFY(diary->isLoaded());
        QCOMPARE(diary->windowTitle(), u"Diary (12.02.2026)"_s);
        QTest::keyClicks(diary->findChild<QPlainTextEdit*>(u"EntryMemo"_s), u"Last words. "_s);

        const DiaryWorkingCopy copy = diary->workingCopy();
        window.terminate(); // the exit without its question
        // Nothing is left to pack once the exit has run.
        QVERIFY(!copy.isUnpacked());
        DiaryWorkingCopy reopened = copy;
        reopened.unpack();
        const QList<DiaryEntry> entries = readEntries(reopened.workingFolder());
        QCOMPARE(entries.size(), 1);
        QVERIFY2(entries.first().text.startsWith(u"Last words. 12.02.2026 14:07"_s), qPrintable(entries.first().text));
        QVERIFY(dialogs.asked().isEmpty());
    }
};

QTEST_MAIN(TestDiaryInProgram)
#include "tst_diary_in_program.moc"
