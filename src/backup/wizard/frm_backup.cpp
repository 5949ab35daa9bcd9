/*
 * Runs the Backup & Restore wizard's pages and hands its archive work to a worker thread. next()
 * and back() move through the pages, and the Backup2 and Restore1 steps first write a request into
 * the four deactivation settings. A 500 ms timer then waits until every window has answered, or
 * until its second tick. startWork runs the work through QtConcurrent, and m_watcher's finished
 * signal passes the Outcome to the continuation kept in m_then, back on this thread. A restore
 * checks its archive in a first run of work and only then starts its timer, while a backup starts
 * its timer at once.
 */
#include "frm_backup.h"

#include "backup_sets.h"
#include "core/app_context.h"
#include "core/app_error.h"
#include "core/app_folders.h"
#include "core/dialogs.h"
#include "core/layout_ini.h"
#include "core/settings_names.h"
#include "core/settings_store.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// The four settings written together by writeDeactivation and read together by allWindowsClosed; a
// data window counts as answered only when its value reads Settings::DeactivationDone.
const IntValue deactivationValues[] = {Settings::QuickDialDeactivation, Settings::ContactManagerDeactivation,
                                       Settings::QuickNoteDeactivation, Settings::DiaryDeactivation};

// Shown on both the Restore1 and the Backup2 pages, the two steps after which the deactivation
// request is written.
const QString closingText = u"Now it is required to close Contact Manager, Diary, Quick\n"
                            u"Dial and Quick Note. They will be closed automatically if\n"
                            u"any of them is remaining."_s;
const QString backupFilter = u"Quillory Backup File (*.qlb);;All Files (*)"_s;
const QString restoreFilter = u"Quillory Backup Files (*.qlb);;All Files (*)"_s;

// Creates the page's one vertical layout with a word-wrapped label per text; callers add their
// widgets below, and showProgress later appends the progress widget to this same layout through
// page()->layout().
QVBoxLayout* pageLayout(QWidget* page, const QStringList& texts) {
    auto* layout = new QVBoxLayout(page);
    for (const QString& text : texts) {
        auto* label = new QLabel(text, page);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    return layout;
}

QWidget* namedPage(const QString& name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    return page;
}

// A name typed without an extension gets ".qlb".
QString withDefaultExtension(const QString& fileName) {
    // Only a name with no suffix at all changes: "notes" becomes "notes.qlb", while "notes.zip" or
    // "my.backup" stay as typed, because QFileInfo sees "zip" and "backup" as suffixes.
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + u".qlb"_s : fileName;
}
} // namespace

// The pages are added in the order of the Page enum (Welcome 0, Restore1 1, Backup1 2, Backup2 3,
// Finish 4), so setPage and currentPage can use the enum values as page indexes; reordering these
// calls breaks navigation.
TFrmBackup::TFrmBackup(AppContext& context, QWidget* parent)
    : WizardFrame(context, className(), HelpTopic, parent)
    , m_backupTimer(this)
    , m_restoreTimer(this) {
    setWindowTitle(u"Backup & Restore Wizard"_s);
    addPage(buildWelcomePage());
    addPage(buildRestore1Page());
    addPage(buildBackup1Page());
    addPage(buildBackup2Page());
    addPage(buildFinishPage());

    // One progress widget serves both operations: it starts hidden under the wizard itself, and
    // showProgress moves it into whichever page is current when the first report arrives.
    auto* progress = new QWidget(this);
    progress->setObjectName(u"WorkProgress"_s);
    auto* progressLayout = new QVBoxLayout(progress);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_progressText = new QLabel(progress);
    m_progressText->setObjectName(u"ProgressText"_s);
    m_progressBar = new QProgressBar(progress);
    m_progressBar->setObjectName(u"ProgressBar"_s);
    // 0 to 100, the percentage of the whole operation that the progress callback reports.
    m_progressBar->setRange(0, 100);
    progressLayout->addWidget(m_progressText);
    progressLayout->addWidget(m_progressBar);
    progress->hide();

    // Both timers tick every WorkTimerMs (500 ms), so the wait for the data windows lasts at most
    // two ticks.
    for (auto [timer, name] :
         {std::pair{&m_backupTimer, u"BackupTimer"_s}, {&m_restoreTimer, u"RestoreTimer"_s}}) {
        timer->setObjectName(name);
        timer->setInterval(WorkTimerMs);
    }
    connect(&m_backupTimer, &QTimer::timeout, this, &TFrmBackup::BackupTimerTimer);
    connect(&m_restoreTimer, &QTimer::timeout, this, &TFrmBackup::RestoreTimerTimer);
    // The continuation is moved out of m_then before it runs. It can therefore call startWork,
    // which stores a new one, without the running function being overwritten while it executes.
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, [this] {
        const Outcome outcome = m_watcher.result();
        const auto then = std::exchange(m_then, {});
        then(outcome);
    });

    keepInLayout(m_backupRadio);
    keepInLayout(m_restoreRadio);
    for (QCheckBox* box : std::as_const(m_setBoxes))
        keepInLayout(box);
}

// The progress callback given to the worker holds this window as its receiver and as captured
// state, so the window waits for any running work before it is destroyed.
TFrmBackup::~TFrmBackup() {
    m_watcher.waitForFinished();
}

// The backup choice starts checked, so Next on this page leads to Backup1 unless the user picks
// restore.
QWidget* TFrmBackup::buildWelcomePage() {
    QWidget* page = namedPage(u"Welcome"_s);
    QVBoxLayout* layout = pageLayout(
        page, {u"This wizard helps you backup or restore the important data of Quillory: your contacts "
               u"with their pictures, your diary entries, the parameter lists and the configuration file "
               u"with your Quick Note. Now choose what you need to do from the following."_s});
    auto* group = new QGroupBox(page);
    group->setObjectName(u"WelcomeRG"_s);
    auto* groupLayout = new QVBoxLayout(group);
    m_backupRadio = new QRadioButton(u"I want to backup my current datas."_s, group);
    m_backupRadio->setObjectName(u"WelcomeRG_Backup"_s);
    m_restoreRadio = new QRadioButton(u"I want to restore a backup file I previously made."_s, group);
    m_restoreRadio->setObjectName(u"WelcomeRG_Restore"_s);
    // Exactly one of the two radios is always checked, which lets next() test only m_backupRadio.
    m_backupRadio->setChecked(true);
    groupLayout->addWidget(m_backupRadio);
    groupLayout->addWidget(m_restoreRadio);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* TFrmBackup::buildRestore1Page() {
    QWidget* page = namedPage(u"Restore1"_s);
    QVBoxLayout* layout = pageLayout(
        page,
        {closingText,
         u"A file named Datas.bak will be created in case of any data corruption of the current files."_s,
         u"Now choose a backup file you previously made."_s});
    // Next on this page stays disabled until RestoreFileButtonClick has stored a file.
    m_restoreFileButton = new QPushButton(u"&Restore a File"_s, page);
    m_restoreFileButton->setObjectName(u"RestoreFileButton"_s);
    connect(m_restoreFileButton, &QPushButton::clicked, this, &TFrmBackup::RestoreFileButtonClick);
    layout->addWidget(m_restoreFileButton, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

// Each box starts checked and is appended to m_setBoxes in call order. startBackup maps box i to
// BackupSets::allSets().at(i), so the calls must keep that order.
QCheckBox* TFrmBackup::setCheckBox(const QString& name, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(true);
    m_setBoxes.append(box);
    return box;
}

QWidget* TFrmBackup::buildBackup1Page() {
    QWidget* page = namedPage(u"Backup1"_s);
    QVBoxLayout* layout = pageLayout(page, {u"Now check what you need to backup from the following:"_s});
    // In the order of BackupSets::Set.
    layout->addWidget(setCheckBox(u"ContactsCB"_s, u"Contact Manager Datas"_s, page));
    layout->addWidget(setCheckBox(u"DiaryCB"_s, u"Diary Entries"_s, page));
    layout->addWidget(setCheckBox(u"ParametersCB"_s, u"Parameters"_s, page));
    layout->addWidget(setCheckBox(u"ConfFileCB"_s, u"Configuration File (Includes Quick Note data)"_s, page));
    layout->addStretch();
    return page;
}

QWidget* TFrmBackup::buildBackup2Page() {
    QWidget* page = namedPage(u"Backup2"_s);
    QVBoxLayout* layout =
        pageLayout(page, {closingText, u"Now specify the name of the file to backup your datas into."_s});
    // Next on this page stays disabled until BackupFileButtonClick has stored a file name.
    m_backupFileButton = new QPushButton(u"&Specify File Name"_s, page);
    m_backupFileButton->setObjectName(u"BackupFileButton"_s);
    connect(m_backupFileButton, &QPushButton::clicked, this, &TFrmBackup::BackupFileButtonClick);
    layout->addWidget(m_backupFileButton, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

// The report label is selectable so that the lists of files left out can be copied.
QWidget* TFrmBackup::buildFinishPage() {
    QWidget* page = namedPage(u"Finish"_s);
    QVBoxLayout* layout = pageLayout(page, {u"The wizard has done the process successfuly."_s});
    m_finishReport = new QLabel(page);
    m_finishReport->setObjectName(u"FinishReport"_s);
    m_finishReport->setWordWrap(true);
    m_finishReport->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_finishReport);
    auto* click = new QLabel(u"Click Finish to close the wizard."_s, page);
    layout->addWidget(click);
    layout->addStretch();
    return page;
}

// Only the Finish page changes the buttons here: Back, Next and Cancel are switched off, so once
// the work has succeeded the wizard can only be finished.
void TFrmBackup::applyPageRules(int index) {
    if (index != FinishPage)
        return;
    backButton()->setEnabled(false);
    nextButton()->setEnabled(false);
    cancelButton()->setEnabled(false);
    finishButton()->setEnabled(true);
    finishButton()->setFocus();
}

// Back is re-enabled on every forward step because every page after Welcome can return.
void TFrmBackup::next() {
    backButton()->setEnabled(true);
    switch (currentPage()) {
    case WelcomePage:
        if (m_backupRadio->isChecked()) {
            setPage(Backup1Page);
        } else {
            setPage(Restore1Page);
            // Going back to Welcome keeps the chosen file, so Next is already on when the user
            // comes here again.
            nextButton()->setEnabled(!m_restoreFile.isEmpty());
        }
        break;
    case Backup1Page:
        // With no set checked the wizard stays on Backup1 and only informs the user.
        if (std::none_of(m_setBoxes.cbegin(), m_setBoxes.cend(),
                         [](QCheckBox* box) { return box->isChecked(); })) {
            context().dialogs.inform(this, windowTitle(), u"Please check at least one"_s);
            return;
        }
        setPage(Backup2Page);
        nextButton()->setEnabled(!m_backupFile.isEmpty());
        break;
    case Restore1Page:
        // The request is written before the archive is read. If the check fails, the buttons come
        // back on so another file can be chosen.
        writeDeactivation(Settings::DeactivationRequested);
        setWorkingButtons(true, m_restoreFileButton);
        // The file is checked (its CRC-32 read through) off this thread; a bad one leaves the
        // page as it was so another can be chosen.
        startWork(
            [file = m_restoreFile] {
                BackupWork::checkArchive(file);
                return QStringList();
            },
            [this](const Outcome& outcome) {
                if (!outcome.error.isEmpty()) {
                    setWorkingButtons(false, m_restoreFileButton);
                    context().actions.reportError(outcome.error);
                    return;
                }
                // The tick count restarts here so that workTick's second-tick rule counts from
                // this start.
                m_restoreTicks = 0;
                m_restoreTimer.start();
            });
        break;
    case Backup2Page:
        writeDeactivation(Settings::DeactivationRequested);
        setWorkingButtons(true, m_backupFileButton);
        // As in the restore path, the count restarts before the timer runs; no archive check comes
        // first for a backup.
        m_backupTicks = 0;
        m_backupTimer.start();
        break;
    default:
        break;
    }
}

// Back from Backup2 leads to Backup1, and from any other page to Welcome. Next is turned on
// because neither of those pages needs a file first.
void TFrmBackup::back() {
    nextButton()->setEnabled(true);
    if (currentPage() == Backup2Page)
        setPage(Backup1Page);
    else
        setPage(WelcomePage);
}

void TFrmBackup::finish() {
    accept();
}

// A running check, backup or restore makes close, Cancel and Finish do nothing. Otherwise any
// timer still waiting is stopped, and the data windows are told idle so they are no longer asked
// to close.
void TFrmBackup::done(int result) {
    // The work must end first: it writes the files the user asked for.
    if (isWorking())
        return;
    m_backupTimer.stop();
    m_restoreTimer.stop();
    writeDeactivation(Settings::DeactivationIdle);
    WizardFrame::done(result);
}

// Cancelling the dialog returns an empty name and leaves any earlier choice and the Next button as
// they were.
void TFrmBackup::RestoreFileButtonClick() {
    const QString file = context().dialogs.openFileName(this, u"Restore a File"_s, QString(), restoreFilter);
    if (file.isEmpty())
        return;
    m_restoreFile = file;
    nextButton()->setEnabled(true);
}

// An existing file chosen here is replaced only when the new backup is complete.
void TFrmBackup::BackupFileButtonClick() {
    const QString chosen =
        context().dialogs.saveFileName(this, u"Specify File Name"_s, QString(), backupFilter);
    if (chosen.isEmpty())
        return;
    const QString file = withDefaultExtension(chosen);
    // Only when ".qlb" was added is the file at stake different from the one picked in the dialog,
    // so only then is the user asked. For example, "notes" while "notes.qlb" exists asks, and
    // answering no keeps the earlier choice.
    if (file != chosen && QFileInfo::exists(file) &&
        !context().dialogs.askYesNo(this, windowTitle(),
                                    u"%1 already exists.\nDo you want to replace it?"_s.arg(file)))
        return;
    m_backupFile = file;
    nextButton()->setEnabled(true);
}

void TFrmBackup::writeDeactivation(int value) {
    for (const IntValue& name : deactivationValues)
        context().store.write(name, value);
}

// True only if all four settings read DeactivationDone; a single window that has not answered
// makes the timer wait.
bool TFrmBackup::allWindowsClosed() const {
    return std::all_of(
        std::begin(deactivationValues), std::end(deactivationValues),
        [this](const IntValue& name) { return context().store.read(name) == Settings::DeactivationDone; });
}

// The work starts on the second tick, or on the first when every data window has answered;
// it starts once.
bool TFrmBackup::workTick(QTimer& timer, int& counter) {
    // Worked case: on tick 1 the counter is 1 and, with a window still open, nothing happens. On
    // tick 2 the counter is 2 and the work starts whatever the windows say. m_workStarted is never
    // cleared, so a wizard runs its backup or restore once.
    ++counter;
    if (m_workStarted || (counter != 2 && !allWindowsClosed()))
        return false;
    timer.stop();
    m_workStarted = true;
    return true;
}

void TFrmBackup::BackupTimerTimer() {
    if (workTick(m_backupTimer, m_backupTicks))
        startBackup();
}

void TFrmBackup::RestoreTimerTimer() {
    if (workTick(m_restoreTimer, m_restoreTicks))
        startRestore();
}

// The page's own file button is switched along with Back, Next and Cancel. Finish stays off in
// both states, because only applyPageRules on the Finish page turns it on.
void TFrmBackup::setWorkingButtons(bool working, QPushButton* fileButton) {
    for (QPushButton* button : {backButton(), nextButton(), cancelButton(), fileButton})
        button->setEnabled(!working);
    finishButton()->setEnabled(false);
}

void TFrmBackup::startWork(const Work& work, const std::function<void(const Outcome&)>& then) {
    // m_then is stored before the future is set, so the finished handler always finds the
    // continuation for this run.
    m_then = then;
    // The work runs on the global thread pool. AppError and std::bad_alloc become the outcome's
    // error text, and a successful run leaves error empty, which is what the continuations test.
    m_watcher.setFuture(QtConcurrent::run([work] {
        Outcome outcome;
        try {
            outcome.report = work();
        } catch (const AppError& error) {
            outcome.error = error.message();
        } catch (const std::bad_alloc&) {
            outcome.error = u"Out of memory"_s;
        }
        return outcome;
    }));
}

// Called on the worker thread: only changes of the percentage travel to the window.
ProgressCallback TFrmBackup::progressToWindow() {
    return BackupWork::progressOnThreadOf(
        this, [this](const QString& text, int percentage) { showProgress(text, percentage); });
}

// findChild finds the one progress widget wherever it currently sits. It is moved and shown only
// when it is not yet on the current page, so later reports just update its text and bar.
void TFrmBackup::showProgress(const QString& text, int percentage) {
    auto* progress = findChild<QWidget*>(u"WorkProgress"_s);
    if (progress->parentWidget() != page(currentPage())) {
        page(currentPage())->layout()->addWidget(progress);
        progress->show();
    }
    m_progressText->setText(text);
    m_progressBar->setValue(percentage);
}

// The deactivation settings go back to idle as the backup starts; the restore path instead leaves
// them for done().
void TFrmBackup::startBackup() {
    writeDeactivation(Settings::DeactivationIdle);
    QList<BackupSets::Set> sets;
    // Box i stands for BackupSets::allSets().at(i), the order kept by setCheckBox.
    for (qsizetype i = 0; i < m_setBoxes.size(); ++i) {
        if (m_setBoxes.at(i)->isChecked())
            sets.append(BackupSets::allSets().at(i));
    }
    startWork(
        [folders = context().folders, sets, target = m_backupFile, progress = progressToWindow()] {
            const auto result = BackupWork::backup(BackupSets::files(folders, sets), target, progress);
            // For example, 12 members checked and two unreadable files give "The backup was
            // verified: 12 files.", the heading line, and then the two entries from leftOut.
            QStringList report{u"The backup was verified: %1 files."_s.arg(result.verified)};
            if (!result.leftOut.isEmpty())
                report << u"These files could not be read and are not in the backup:"_s << result.leftOut;
            return report;
        },
        [this](const Outcome& outcome) { workEnded(outcome); });
}

void TFrmBackup::startRestore() {
    startWork(
        [folders = context().folders, archive = m_restoreFile, progress = progressToWindow()] {
            const auto result = BackupWork::restore(archive, folders, progress);
            QStringList report;
            // The safety-copy lines appear only when restore wrote one; a chosen file whose name
            // ends in ".bak" gets none.
            if (result.safetyCopyWritten) {
                report << u"Your data before the restore is kept in %1 (verified: %2 files)."_s
                              .arg(BackupSets::safetyCopyPath(folders))
                              .arg(result.safetyCopy.verified);
                if (!result.safetyCopy.leftOut.isEmpty())
                    report << u"These files could not be read and are not in the safety copy:"_s
                           << result.safetyCopy.leftOut;
            }
            if (result.layoutRestored)
                report << u"The configuration file was put back."_s;
            return report;
        },
        [this](const Outcome& outcome) {
            // The layout file on disk is now the restored one; the program's copy follows it.
            try {
                // The reload runs on this thread whether the restore succeeded or not. Its own
                // error is reported on its own, before the work's outcome is handled.
                context().layout.reload();
            } catch (const AppError& error) {
                context().actions.reportError(error.message());
            }
            workEnded(outcome);
        });
}

// A failure goes to the error handler and leaves the wizard on its page with its buttons off:
// only the close box ends it.
void TFrmBackup::workEnded(const Outcome& outcome) {
    if (!outcome.error.isEmpty()) {
        context().actions.reportError(outcome.error);
        return;
    }
    // Each report entry becomes one line of the Finish page's label.
    m_finishReport->setText(outcome.report.join(u'\n'));
    setPage(FinishPage);
}
