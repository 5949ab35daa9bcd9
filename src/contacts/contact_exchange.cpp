/*
 * Runs vCard import and export on worker threads and reports back through QFutureWatcher signals.
 * Each command checks m_busy, asks for a file, and calls start to disable both actions and show
 * the bar. It then hands the work to QtConcurrent. The watcher's finished handler runs on the
 * user-interface thread and ends with end, which enables the actions again and emits finished.
 * Import takes two worker passes with the duplicate questions between them, so m_busy stays set
 * throughout. Workers report progress in permille through setProgress, and m_folder keeps the last
 * folder used for the next dialog.
 */
#include "contact_exchange.h"

#include "frm_contact_manager.h"

#include "core/app_context.h"
#include "core/app_folders.h"
#include "core/date_text.h"
#include "core/dialogs.h"
#include "core/worker_outcome.h"
#include "exchange/contact_export.h"
#include "exchange/contact_import.h"
#include "widgets/font_scale.h"

#include <QAction>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace {

const QString filter = QStringLiteral("vCard files (*.vcf *.vcard);;All files (*)");
const QString importTitle = QStringLiteral("Import vCard");
const QString exportTitle = QStringLiteral("Export vCard");

template <typename T>
using Outcome = WorkerOutcome<T>;

} // namespace

ContactExchange::ContactExchange(TFrmContactManager& window)
    : QObject(&window)
    , m_window(window) {
    ImportVCardAction = new QAction(QStringLiteral("&Import vCard..."), &window);
    ImportVCardAction->setObjectName(QStringLiteral("ImportVCardAction"));
    ImportVCardAction->setToolTip(QStringLiteral("Add the contacts of a vCard file"));
    ExportVCardAction = new QAction(QStringLiteral("&Export vCard..."), &window);
    ExportVCardAction->setObjectName(QStringLiteral("ExportVCardAction"));
    ExportVCardAction->setToolTip(QStringLiteral("Write every contact to a vCard file"));
    window.connectGuarded(ImportVCardAction, &QAction::triggered, [this] { importClick(); });
    window.connectGuarded(ExportVCardAction, &QAction::triggered, [this] { exportClick(); });
    m_progress = new QProgressBar(&window);
    m_progress->setObjectName(QStringLiteral("ExchangeProgress"));
    // The bar counts in thousandths. Import splits it into two halves, and export uses all of it.
    m_progress->setRange(0, 1000);
    m_progress->setMaximumWidth(FontScale::scaled(160, m_progress));
    m_progress->hide();
    window.statusBar()->addPermanentWidget(m_progress);
}

// A worker still running writes to files the window does not hold; the window waits for it
// so that nothing is cut off half-way.
ContactExchange::~ContactExchange() {
    // The watchers are children of this object, so this finds every watcher not yet deleted, and
    // each is waited on before the object goes.
    const auto watchers = findChildren<QFutureWatcherBase*>();
    for (QFutureWatcherBase* watcher : watchers)
        watcher->waitForFinished();
}

QToolButton* ContactExchange::button(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("VCardButton"));
    button->setText(QStringLiteral("v&Card"));
    button->setToolTip(QStringLiteral("Exchange contacts with other programs"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->addAction(ImportVCardAction);
    menu->addAction(ExportVCardAction);
    button->setMenu(menu);
    return button;
}

void ContactExchange::start() {
    m_busy = true;
    ImportVCardAction->setEnabled(false);
    ExportVCardAction->setEnabled(false);
    m_progress->setValue(0);
    m_progress->show();
}

void ContactExchange::end(const QString& status) {
    m_busy = false;
    ImportVCardAction->setEnabled(true);
    ExportVCardAction->setEnabled(true);
    m_progress->hide();
    m_window.showStatus(status);
    Q_EMIT finished();
}

// Progress reaches the bar through the event loop, from whichever thread reports it.
void ContactExchange::setProgress(int permille) {
    // A QPointer guards the bar, so a value queued after the bar is gone is dropped.
    QMetaObject::invokeMethod(m_progress, [bar = QPointer<QProgressBar>(m_progress), permille] {
        if (bar)
            bar->setValue(permille);
    }, Qt::QueuedConnection);
}

void ContactExchange::importClick() {
    if (m_busy)
        return;
    m_window.contacts().checkBrowseMode();
    const QString path = m_window.appContext().dialogs.openFileName(&m_window, QStringLiteral("Import vCard..."),
                                                                    m_folder, filter);
    // An empty path ends the command before start, so m_busy is never set and no end call follows.
    if (path.isEmpty())
        return;
    m_folder = QFileInfo(path).absolutePath();
    start();
    // The data folder is read here on the user-interface thread and copied into the worker's
    // lambda.
    const QString dataDir = m_window.appContext().folders.dataDir();
    auto* watcher = new QFutureWatcher<Outcome<ContactImportPlan>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // deleteLater is used because the watcher is still emitting this signal.
        watcher->deleteLater();
        Outcome<ContactImportPlan> outcome = watcher->result();
        if (auto* error = std::get_if<QString>(&outcome)) {
            end(QStringLiteral("Nothing imported."));
            m_window.appContext().dialogs.warn(&m_window, importTitle, *error);
            return;
        }
        auto& plan = std::get<ContactImportPlan>(outcome);
        // The questions run here on the user-interface thread, between the two worker passes. The
        // plan then goes on to be written.
        decideDuplicates(plan);
        writePlan(plan);
    });
    watcher->setFuture(QtConcurrent::run([this, path, dataDir] {
        return attemptWork<ContactImportPlan>([&] {
            // Reading fills the first half of the bar, e.g. prepare's 600 permille shows as 300.
            return ContactImport::prepare(path, dataDir, [this](int permille) { setProgress(permille / 2); });
        });
    }));
}

// Each duplicate in turn: replace it, or keep both, or skip the card; then, with more to
// come, whether the others go the same way.
void ContactExchange::decideDuplicates(ContactImportPlan& plan) {
    Dialogs& dialogs = m_window.appContext().dialogs;
    // left starts at the number of duplicates and counts down with each question. With three
    // duplicates, the first one asks about the 2 others.
    int left = plan.duplicateCount();
    ContactImport::decideDuplicates(plan, [&](const ImportCandidate& candidate) {
        const QDate born = candidate.contact.fields.value(QStringLiteral("BirthDate")).toDate();
        const QString who = QStringLiteral("Card %1: \"%2\"%3 is already in the address book.")
                                .arg(candidate.cardNumber)
                                .arg(candidate.contact.displayName(),
                                     born.isValid() ? QStringLiteral(", born ") + DateText::date(born) + u',' : QString());
        // A No to both questions leaves the answer's default choice.
        DuplicateAnswer answer;
        if (dialogs.askYesNo(&m_window, importTitle, who + QStringLiteral("\n\nReplace it with the card?")))
            answer.choice = DuplicateChoice::Replace;
        else if (dialogs.askYesNo(&m_window, importTitle, who + QStringLiteral("\n\nKeep both, adding the card as another contact?")))
            answer.choice = DuplicateChoice::KeepBoth;
        --left;
        // The last duplicate, with left at 0, gets no question about the others.
        if (left > 0)
            answer.forAll = dialogs.askYesNo(&m_window, importTitle,
                                             QStringLiteral("Do the same with the %1 other duplicate(s)?").arg(left));
        return answer;
    });
}

void ContactExchange::writePlan(const ContactImportPlan& plan) {
    const QString dataDir = m_window.appContext().folders.dataDir();
    auto* watcher = new QFutureWatcher<Outcome<ContactImportSummary>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        const Outcome<ContactImportSummary> outcome = watcher->result();
        // The contact view is refreshed before the outcome is looked at, so this happens whether
        // the write succeeded or not.
        m_window.contacts().refresh();
        if (const auto* error = std::get_if<QString>(&outcome)) {
            // end comes before each dialog, so the bar is hidden and the actions are enabled again
            // while the dialog is open.
            end(QStringLiteral("Nothing imported."));
            m_window.appContext().dialogs.warn(&m_window, importTitle, *error);
            return;
        }
        const auto& summary = std::get<ContactImportSummary>(outcome);
        // The status counts added and replaced contacts together, e.g. 4 added and 2 replaced
        // shows 6.
        end(QStringLiteral("%1 contact(s) imported.").arg(summary.added + summary.replaced));
        m_window.appContext().dialogs.inform(&m_window, importTitle, summary.text());
    });
    // plan is captured by value, so the worker keeps its own copy however long it runs.
    watcher->setFuture(QtConcurrent::run([this, plan, dataDir] {
        return attemptWork<ContactImportSummary>([&] {
            // Writing fills the second half of the bar, e.g. apply's 600 permille shows as 800.
            return ContactImport::apply(plan, dataDir, [this](int permille) { setProgress(500 + permille / 2); });
        });
    }));
}

void ContactExchange::exportClick() {
    if (m_busy)
        return;
    m_window.contacts().checkBrowseMode();
    // The suggested name is contacts.vcf in the last folder used, or contacts.vcf alone when no
    // folder is known yet.
    const QString start = m_folder.isEmpty() ? QStringLiteral("contacts.vcf") : m_folder + QStringLiteral("/contacts.vcf");
    const QString path =
        m_window.appContext().dialogs.saveFileName(&m_window, QStringLiteral("Export vCard..."), start, filter);
    if (path.isEmpty())
        return;
    m_folder = QFileInfo(path).absolutePath();
    // this-> is needed because the local QString start hides the member function.
    this->start();
    const QString dataDir = m_window.appContext().folders.dataDir();
    auto* watcher = new QFutureWatcher<Outcome<ContactExport::Result>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        const Outcome<ContactExport::Result> outcome = watcher->result();
        if (const auto* error = std::get_if<QString>(&outcome)) {
            end(QStringLiteral("Nothing exported."));
            m_window.appContext().dialogs.warn(&m_window, exportTitle, *error);
            return;
        }
        const auto& result = std::get<ContactExport::Result>(outcome);
        end(QStringLiteral("%1 contact(s) exported.").arg(result.written));
        // Remarks list what the file was written without. The export still counts as done.
        if (!result.remarks.isEmpty())
            m_window.appContext().dialogs.warn(&m_window, exportTitle,
                                               QStringLiteral("Written to \"%1\" without:\n").arg(path) +
                                                   result.remarks.join(QLatin1Char('\n')));
    });
    watcher->setFuture(QtConcurrent::run([this, path, dataDir] {
        return attemptWork<ContactExport::Result>([&] {
            // Export reports straight to the whole bar, as it has a single pass.
            return ContactExport::write(dataDir, path, ContactCardMap::Version::V40,
                                        [this](int permille) { setProgress(permille); });
        });
    }));
}
