#pragma once

#include "child_window_fixture.h"
#include "core/settings_names.h"
#include "diary/diary_working_copy.h"
#include "diary/frm_diary.h"
#include "diary_entries.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

// Everything a diary needs: the child-window fixture with the diary's start values, its MDI
// area shown and active (the commands' keys reach the diary only while its window is active).
struct DiaryApp : ChildWindowFixture {
    DiaryApp() {
        settings->write(Settings::FloatRight, QStringLiteral("0"));
        settings->write(Settings::DiaryTermination, false);
        area.resize(900, 700);
        area.show();
        area.activateWindow();
        if (!QTest::qWaitForWindowActive(&area))
            qWarning("the MDI area did not become active");
    }

    DiaryWorkingCopy copy() const { return DiaryWorkingCopy::forUser(home.folders()); }

    // An archive holding these entries, as an earlier closing of the diary left it.
    void writeArchive(const QList<DiaryEntry>& entries) {
        DiaryWorkingCopy working = copy();
        working.unpack();
        appendEntries(working.workingFolder(), entries);
        working.pack();
    }

    QList<DiaryEntry> archivedEntries() {
        DiaryWorkingCopy working = copy();
        working.unpack();
        QList<DiaryEntry> entries = readEntries(working.workingFolder());
        working.pack();
        return entries;
    }

    // A diary window in the MDI area, opened as the main window's command opens it.
    TFrmDiary* open() {
        auto* diary = new TFrmDiary(context);
        QMdiSubWindow* frame = area.addSubWindow(diary);
        frame->resize(600, 500);
        frame->show();
        diary->openDiary();
        return diary;
    }

    // Closes the window and waits until its entries are packed and it is gone.
    static bool closeAndWait(TFrmDiary* diary) {
        QPointer<TFrmDiary> watched(diary);
        diary->subWindow()->close();
        return QTest::qWaitFor([&] { return watched.isNull(); }, 10000);
    }
};
