/*
 * Runs the diary window. Opening asks for the password when the setting requires one, unpacks the
 * working copy, opens the table and makes sure today has an entry. While the table is open, its
 * events keep the buttons, title and status line up to date. Closing posts pending edits, releases
 * the table and packs it on a DiaryPackingJob. An ordinary close is refused until packing has
 * ended; on program exit the window waits for the result instead. m_todayMark records whether
 * today's entry exists, so that a deleted one comes back at the next jump.
 */
#include "frm_diary.h"

#include "diary_packing_job.h"
#include "diary_table.h"
#include "frm_diary_password.h"

#include "core/app_context.h"
#include "core/app_error.h"
#include "core/clock.h"
#include "core/date_text.h"
#include "core/dialogs.h"
#include "core/guarded_slot.h"
#include "core/record_table.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "widgets/field_binding.h"
#include "widgets/record_table_model.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;

TFrmDiary::TFrmDiary(AppContext& context)
    : ChildWindow(context, className(), HelpTopic)
    , m_copy(DiaryWorkingCopy::forUser(context.folders)) {
    buildControls();
    createCommands();
    TerminationTimer.setObjectName(u"TerminationTimer"_s);
    TerminationTimer.setSingleShot(true);
    TerminationTimer.setInterval(TerminationCheckMs);
    // The single-shot timer is started only after the password prompt; its timeout checks the
    // DiaryTermination setting.
    guardedConnect(&TerminationTimer, &QTimer::timeout, this, &TFrmDiary::TerminationTimerTimer, context.actions);
    updateControls();
    enableDeactivationPoll(Settings::DiaryDeactivation);
    // Opening waits for the event loop, so the window exists and can be shown before the password
    // prompt appears over it. Its errors go through runGuarded.
    QTimer::singleShot(0, this, [this] { runGuarded(this->context().actions, [this] { openDiary(); }); });
}

TFrmDiary::~TFrmDiary() {
    // Destroyed without closing (the program taken down): the entries still go back.
    if (m_table) {
        // The table is released first, because pack needs it closed. Packing here runs on this
        // thread, and its failure is dropped because the working folder remains.
        releaseTable();
        try {
            m_copy.pack();
        } catch (const AppError&) {
            // The working folder stays and is used at the next opening.
        }
    }
}

void TFrmDiary::openDiary() {
    // m_loadStarted makes openDiary run at most once, however often it is called.
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    // When the FloatRight setting reads "1", the password is asked before anything is unpacked.
    if (context().store.read(Settings::FloatRight) == u"1"_s) {
        const bool accepted = askPassword();
        // The termination check starts whatever the answer was.
        TerminationTimer.start();
        // Without the password nothing is unpacked or shown; the window closes at once.
        if (!accepted || m_closing)
            return;
    }
    try {
        openTable();
    } catch (const AppError& error) {
        // The failure is reported and the window closes; unpack has already removed anything it
        // left.
        context().actions.reportError(error.message());
        closeWindow();
    }
}

bool TFrmDiary::askPassword() {
    bool accepted = false;
    // The prompt runs inside runModal, and its answer leaves the lambda through the captured flag.
    context().actions.runModal([&] {
        TFrmDiaryPassword prompt(context(), this);
        prompt.exec();
        accepted = prompt.isAccepted();
    });
    return accepted;
}

void TFrmDiary::openTable() {
    m_copy.unpack();
    m_table = DiaryTable::open(m_copy.workingFolder());
    connectTable();
    const QDateTime now = context().clock.now();
    // If today has no entry, one is inserted with the current date and time, so the diary opens on
    // today's entry either way.
    if (!DiaryTable::findLastOn(*m_table, now.date()))
        insertEntry(now.date(), now.time());
    // From here on, today's entry is known to exist.
    m_todayMark = TodayMark::Exists;
    m_picker->setDate(now.date());
    updateControls();
}

void TFrmDiary::connectTable() {
    RecordTable* table = m_table.get();
    // The model shows only the date column; the entry text reaches the memo through the binding.
    m_model = new RecordTableModel(*table, {{DiaryTable::dateField, u"Date"_s}}, this);
    m_dates->setModel(m_model);
    m_model->attachView(m_dates);
    m_binding = new FieldBinding(*table, this);
    m_binding->bind(m_memo, DiaryTable::entryField);
    // The table's events drive the status line and the enabled state of the commands and buttons.
    connect(table, &RecordTable::beforePost, this, &TFrmDiary::tableBeforePost);
    connect(table, &RecordTable::afterCancel, this, &TFrmDiary::tableAfterCancel);
    connect(table, &RecordTable::afterEdit, this, &TFrmDiary::tableAfterEdit);
    connect(table, &RecordTable::afterScroll, this, &TFrmDiary::tableAfterScroll);
    connect(table, &RecordTable::dataChanged, this, &TFrmDiary::updateControls);
    connect(table, &RecordTable::stateChanged, this, &TFrmDiary::updateControls);
    connect(table, &RecordTable::recordsChanged, this, &TFrmDiary::updateControls);
}

void TFrmDiary::insertEntry(const QDate& date, const QTime& time) {
    m_table->insert();
    m_table->setDate(DiaryTable::dateField, date);
    m_table->setText(DiaryTable::entryField, DiaryTable::newEntryText(date, time));
    m_table->post();
}

QString TFrmDiary::currentDate() const {
    return DateText::date(m_table->date(DiaryTable::dateField));
}

void TFrmDiary::updateControls() {
    // m_table is null after releaseTable, so each flag checks it first.
    const bool open = m_table && m_table->isOpen();
    const bool editing = open && m_table->isEditing();
    const bool hasEntries = open && m_table->recordCount() > 0;
    m_save->setEnabled(editing);
    m_cancel->setEnabled(editing);
    m_deleteButton->setEnabled(hasEntries);
    // The title carries the current entry's date, or says there are no entries.
    setWindowTitle(hasEntries ? u"Diary (%1)"_s.arg(currentDate()) : u"Diary (No Entries)"_s);
}

void TFrmDiary::tableBeforePost() {
    // Typing into an empty diary starts an entry without a date: it is today's.
    if (m_table->isBlank(DiaryTable::dateField)) {
        m_table->setDate(DiaryTable::dateField, context().clock.today());
        m_todayMark = TodayMark::Exists;
    }
    showStatus(u"Changes saved."_s);
}

void TFrmDiary::tableAfterCancel() {
    showStatus(u"Changes cancelled."_s);
}

void TFrmDiary::tableAfterEdit() {
    showStatus(u"The entry of %1 is currently being edited..."_s.arg(currentDate()), StatusMode::Stay);
}

void TFrmDiary::tableAfterScroll() {
    const QDate today = context().clock.today();
    if (!m_table->isEmpty() && m_table->date(DiaryTable::dateField) == today)
        showStatus(u"Today: "_s + DateText::date(today));
}

void TFrmDiary::TodayExecute() {
    if (!m_table)
        return;
    // Any mark other than Exists becomes Deleted, so that Opening also turns into Deleted.
    // jumpToPickedDate then recreates today's entry without asking if it finds none.
    if (m_todayMark != TodayMark::Exists)
        m_todayMark = TodayMark::Deleted;
    m_picker->setDate(context().clock.today());
    jumpToPickedDate();
    m_dates->setFocus();
}

void TFrmDiary::jumpToPickedDate() {
    if (!m_table)
        return;
    const QDate picked = m_picker->date();
    // The shown record is remembered, so the view can return to it if the user declines a new
    // entry.
    const RecordTable::Bookmark shown = m_table->bookmark();
    bool found = false;
    {
        // The guard ends with this scope, before focus moves or an entry is inserted.
        const RecordTable::ControlsDisabled still(*m_table);
        found = DiaryTable::findLastOn(*m_table, picked);
    }
    if (found) {
        m_dates->setFocus();
        return;
    }
    const QDateTime now = context().clock.now();
    // Today's entry was deleted: whatever day was picked, today's comes back first.
    if (m_todayMark == TodayMark::Deleted) {
        insertEntry(now.date(), now.time());
        m_todayMark = TodayMark::Exists;
        return;
    }
    Dialogs& dialogs = context().dialogs;
    // A beep comes before the question when the picked day has no entry.
    dialogs.beep();
    bool write = false;
    context().actions.runModal([&] {
        write = dialogs.askYesNo(this, u"Diary"_s,
                                 u"No entries written on that date.\nDo you want to write an entry for '%1'?"_s.arg(
                                     DateText::date(picked)));
    });
    if (write) {
        insertEntry(picked, now.time());
        m_memo->setFocus();
    } else if (m_table->bookmarkValid(shown)) {
        m_table->gotoBookmark(shown);
    }
}

void TFrmDiary::DeleteExecute() {
    if (!m_table)
        return;
    if (m_table->recordCount() == 0) {
        showStatus(u"No record available to delete."_s, StatusMode::Stay);
        return;
    }
    const QDate date = m_table->date(DiaryTable::dateField);
    const QString dateText = DateText::date(date);
    bool yes = false;
    context().actions.runModal([&] {
        yes = context().dialogs.askYesNo(this, u"Diary"_s,
                                         u"Are you sure want to delete the entry of '%1'?"_s.arg(dateText));
    });
    if (!yes)
        return;
    // Deleting today's entry marks it, so the next Today or jump recreates it.
    if (date == context().clock.today())
        m_todayMark = TodayMark::Deleted;
    // Posting first ends any edit before the record is deleted.
    m_table->post();
    m_table->deleteRecord();
    showStatus(u"The entry of %1 has been deleted."_s.arg(dateText));
}

void TFrmDiary::SaveExecute() {
    if (m_table)
        m_table->post();
}

void TFrmDiary::CancelExecute() {
    if (m_table)
        m_table->cancel();
}

void TFrmDiary::TerminationTimerTimer() {
    TerminationTimer.stop();
    if (!context().store.read(Settings::DiaryTermination))
        return;
    // The flag is cleared before closing, so one request closes the window once.
    context().store.write(Settings::DiaryTermination, false);
    closeWindow();
}

bool TFrmDiary::canClose() {
    // With no table, or no edit under way, there is nothing to save.
    if (!m_table || !m_table->isEditing())
        return true;
    try {
        m_table->post();
        return true;
    } catch (const AppError& error) {
        context().actions.reportError(error.message());
        return false;
    }
}

void TFrmDiary::deactivate() {
    m_deactivating = true;
    // With no table and no packing, the base deactivation runs at once. Otherwise the window
    // closes first, and packingEnded answers the deactivation after packing.
    if (!m_table && !m_packing) {
        ChildWindow::deactivate();
        return;
    }
    closeWindow();
}

void TFrmDiary::closeEvent(QCloseEvent* event) {
    if (m_table) {
        // On program exit canClose is not asked, so a failed post cannot stop the exit.
        if (!isClosingForExit() && !canClose()) {
            event->ignore();
            return;
        }
        releaseTable();
        startPacking();
    }
    if (m_packing && !m_packed) {
        // The program is ending: it waits for the entries to be packed.
        if (!isClosingForExit()) {
            event->ignore();
            return;
        }
        // On exit the window blocks here. waitForResult stops finished from being sent, so
        // packingEnded runs only once.
        packingEnded(m_packing->waitForResult());
    }
    ChildWindow::closeEvent(event);
    // m_closing lets openDiary stop after the password prompt if the window was closed during it.
    m_closing = event->isAccepted();
}

void TFrmDiary::releaseTable() {
    try {
        // An error from checkBrowseMode is reported, and the release goes on.
        m_table->checkBrowseMode();
    } catch (const AppError& error) {
        context().actions.reportError(error.message());
    }
    // The binding and the model refer to the table, so they go before the table is reset.
    delete m_binding;
    m_binding = nullptr;
    m_dates->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    m_table.reset();
    updateControls();
}

bool TFrmDiary::isPacking() const {
    return m_packing && !m_packed;
}

void TFrmDiary::startPacking() {
    // The controls stay disabled until the packing has ended.
    centralWidget()->setEnabled(false);
    // The job gets its own copy of the working copy, which it passes on to its thread.
    m_packing = new DiaryPackingJob(m_copy, this);
    connect(m_packing, &DiaryPackingJob::finished, this, [this](const QString& error) {
        packingEnded(error);
        closeWindow();
    });
    m_packing->start();
}

void TFrmDiary::packingEnded(const QString& error) {
    m_packed = true;
    // An empty message means the packing succeeded.
    if (!error.isEmpty())
        context().actions.reportError(error);
    // The backup that asked waits for this answer, and finds the entries in the archive.
    if (m_deactivating)
        answerDeactivation();
    // packed is sent in both cases; after a failure the working folder stays for the next opening.
    Q_EMIT packed();
}
