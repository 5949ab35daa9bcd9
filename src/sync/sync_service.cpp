/*
 * Runs each sync in three steps across two threads. syncNow() starts a background job that syncs
 * the address book and fetches and parses the calendar's server changes. remoteStepDone() then
 * splits those changes into parts, and applyEventPart() applies them to the schedule store one
 * event-loop turn at a time before planning what to push. pushEvents() runs a second job that
 * sends that plan to the server. Run holds the state the steps share: the password once read, the
 * account being synced, the running counts, and the flag that keeps isRunning() true between jobs.
 * Every path finishes in end().
 */
#include "sync_service.h"

#include "contacts_sync.h"
#include "events_sync_local.h"
#include "sync_account.h"
#include "sync_password.h"

#include "core/app_folders.h"
#include "core/clock.h"
#include "core/connection_state.h"
#include "core/worker_outcome.h"
#include "mail/background_job.h"
#include "schedule/schedule_store.h"

#include <QTimeZone>

namespace {

// How many of the calendar's changes are applied in one turn of the event loop.
constexpr int eventsPerTurn = 50;

// Joins the nonzero counts in this fixed order. For example, received=3, sent=1 and all others 0
// give "3 received, 1 sent". With every count zero the text is "nothing changed". Any remarks
// follow after "; not read: ", joined by "; ".
QString countsText(const SyncEngine::Counts& counts) {
    QStringList parts;
    const auto add = [&parts](int n, const char* what) {
        if (n)
            parts << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(what));
    };
    add(counts.received, "received");
    add(counts.sent, "sent");
    add(counts.removedHere, "deleted here");
    add(counts.removedThere, "deleted on the server");
    add(counts.conflicts, "kept as conflict copies");
    add(counts.postponed, "left for the next sync");
    QString text = parts.isEmpty() ? QStringLiteral("nothing changed") : parts.join(QStringLiteral(", "));
    if (!counts.remarks.isEmpty())
        text += QStringLiteral("; not read: ") + counts.remarks.join(QStringLiteral("; "));
    return text;
}

} // namespace

// What the worker hands back: the contacts' counts and the calendar's fetched changes, already
// parsed so this thread only applies them. events stays empty when no calendar is chosen, and
// remoteStepDone takes that as nothing to apply.
struct SyncService::RemoteStep {
    SyncEngine::Counts contacts;
    std::optional<SyncEngine::RemoteChanges> events;
    EventsSyncLocal::Parsed parsedEvents;
};

// Outlives single syncs: the password and the account read by start() persist. The other members
// describe only the sync under way: its account snapshot, its counts, its event parts and its
// schedule store.
struct SyncService::Run {
    // One job carries both the remote step and the push; its isRunning() plus applying make up
    // SyncService::isRunning().
    BackgroundJob job;
    SyncPassword* password = nullptr;
    QString passwordText;
    bool passwordLoaded = false;
    bool wanted = false; // a sync was asked for before the password was read
    SyncAccount account;
    SyncAccount syncing; // the account of the sync under way, whatever the dialog changes meanwhile
    SyncEngine::Counts counts;
    std::unique_ptr<ScheduleStore> ownSchedule; // while the Schedule window is closed
    QList<SyncEngine::RemoteChanges> eventParts;
    EventsSyncLocal::Parsed parsedEvents;
    bool applying = false; // between parts: a sync is under way though no worker runs
};

SyncService::SyncService(AppContext& context, std::function<ScheduleStore*()> openSchedule, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_openSchedule(std::move(openSchedule))
    , m_status(QStringLiteral("Not synced yet."))
    , m_run(std::make_unique<Run>()) {
    // Timer syncs are skipped while off-line; syncNow itself also returns at once if a sync is
    // still running.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_context.connection.isConnected())
            syncNow();
    });
    // The isSet check keeps a reconnect without an account from replacing the status with "No sync
    // account is set up.".
    connect(&m_context.connection, &ConnectionState::connectedChanged, this, [this](bool connected) {
        if (connected && m_run->account.isSet())
            syncNow();
    });
}

SyncService::~SyncService() = default;

// True from the first job's start until end(), including the event-loop turns between the two jobs
// when no worker runs.
bool SyncService::isRunning() const {
    return m_run->job.isRunning() || m_run->applying;
}

// Rereads the account and restarts the timer, so a changed interval takes effect and 0 minutes
// leaves it stopped. The password object and its handler are made only on the first call.
// passwordLoaded is cleared before every load, so syncNow waits for the password just requested
// instead of using the old one.
void SyncService::start() {
    m_run->account = SyncAccount::read(m_context.store);
    m_timer.stop();
    if (m_run->account.minutes > 0) {
        m_timer.setInterval(std::chrono::minutes(m_run->account.minutes));
        m_timer.start();
    }
    if (!m_run->password) {
        m_run->password = new SyncPassword(m_context.store, this);
        connect(m_run->password, &KeyringPassword::loaded, this, [this](const QString& password) {
            m_run->passwordText = password;
            m_run->passwordLoaded = true;
            // exchange clears wanted, so one request made before the keyring answered leads to one
            // sync.
            if (std::exchange(m_run->wanted, false))
                syncNow();
        });
    }
    m_run->passwordLoaded = false;
    m_run->password->load();
}

void SyncService::setStatus(const QString& status) {
    m_status = status;
    Q_EMIT statusChanged(status);
}

// Releases the service's own schedule store, so the next sync loads it afresh. It then stamps the
// outcome with the clock's time.
void SyncService::end(const QString& outcome, bool ok) {
    m_run->ownSchedule.reset();
    setStatus(QStringLiteral("Last sync %1: %2")
                  .arg(m_context.clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm")), outcome));
    Q_EMIT finished(ok);
}

void SyncService::reportProgress(const QString& text) {
    // Called from the worker thread; the queued invoke runs setStatus on this object's thread,
    // where statusChanged's receivers live.
    QMetaObject::invokeMethod(this, [this, text] { setStatus(QStringLiteral("Syncing: ") + text); }, Qt::QueuedConnection);
}

// A running sync makes this a no-op. Without an account it only sets the status. Before the
// password is read it only notes the request, which start()'s loaded handler carries out.
void SyncService::syncNow() {
    if (isRunning())
        return;
    // A copy, stored again in syncing and captured by value by the worker, so later steps use this
    // account even if start() rereads it mid-sync.
    const SyncAccount account = m_run->account;
    if (!account.isSet()) {
        setStatus(QStringLiteral("No sync account is set up."));
        return;
    }
    if (!m_run->passwordLoaded) {
        m_run->wanted = true;
        return;
    }
    setStatus(QStringLiteral("Syncing..."));
    m_run->syncing = account;
    const DavAccount dav{account.server, account.user, m_run->passwordText};
    const QString dataDir = m_context.folders.dataDir();
    const QDateTime now = m_context.clock.now();
    // The worker gets only copies and the abort flag; the closure it returns delivers the outcome
    // to remoteStepDone.
    m_run->job.start(this, [this, dav, account, dataDir, now](const std::atomic_bool& abort) {
        // The outcome holds either the step or an error text, which remoteStepDone tells apart.
        auto outcome = attemptWork<RemoteStep>([&] {
            DavSession session(dav, abort);
            const auto progress = [this](const QString& text) { reportProgress(text); };
            RemoteStep step;
            // An empty URL is the "(do not sync)" choice, so that collection is skipped entirely.
            if (!account.addressBook.isEmpty())
                step.contacts = ContactsSync::run(session, account.addressBook, dataDir, now, progress);
            if (!account.calendar.isEmpty()) {
                constexpr auto kind = SyncState::Collection::Events;
                // The worker opens its own SyncState. useUrl runs first, so items and a token kept
                // for another calendar are discarded before being read.
                SyncState state(dataDir);
                state.useUrl(kind, account.calendar);
                DavCollection calendar(session, account.calendar, DavCollection::Kind::Calendar);
                step.events = SyncEngine::fetchRemote(calendar, state.items(kind), state.token(kind), progress);
                step.parsedEvents = EventsSyncLocal::parse(step.events->changed, QTimeZone::systemTimeZone());
            }
            return step;
        });
        return [this, outcome = std::move(outcome)] { remoteStepDone(outcome); };
    });
}

void SyncService::remoteStepDone(const WorkerOutcome<RemoteStep>& outcome) {
    // On failure the schedule is left untouched, and the error text becomes the status.
    if (const auto* error = std::get_if<QString>(&outcome)) {
        // The address book may have taken the server's changes before the failure.
        if (!m_run->syncing.addressBook.isEmpty())
            Q_EMIT contactsChanged();
        end(QStringLiteral("failed. ") + *error, false);
        return;
    }
    const RemoteStep& step = std::get<RemoteStep>(outcome);
    m_run->counts = step.contacts;
    const SyncEngine::Counts& c = step.contacts;
    // Only these counts trigger a refresh of contact views; sends and deletions on the server
    // alone do not.
    if (c.received || c.removedHere || c.conflicts)
        Q_EMIT contactsChanged();
    // No calendar is chosen: the sync ends here with the contacts' counts.
    if (!step.events) {
        end(QStringLiteral("done, ") + countsText(m_run->counts) + QLatin1Char('.'), true);
        return;
    }
    // The events change here, on the store the Schedule window shows, a part at a time so
    // that the window stays responsive.
    m_run->eventParts = SyncEngine::parts(*step.events, eventsPerTurn);
    m_run->parsedEvents = step.parsedEvents;
    // Set before the first part so isRunning() stays true across the turns when no job runs.
    m_run->applying = true;
    applyEventPart();
}

ScheduleStore& SyncService::scheduleStore() {
    // Asked again for every part, so the store follows the window. If the window opens mid-sync,
    // its store takes over and the own one is dropped. If it closes, a fresh own store is loaded.
    if (ScheduleStore* open = m_openSchedule ? m_openSchedule() : nullptr) {
        m_run->ownSchedule.reset(); // the window opened meanwhile: its store is the one to change
        return *open;
    }
    if (!m_run->ownSchedule) {
        // Created and loaded on first need, then kept until the push starts or end() runs.
        m_run->ownSchedule = std::make_unique<ScheduleStore>(m_context.store);
        m_run->ownSchedule->load();
    }
    return *m_run->ownSchedule;
}

// Each call applies one part and schedules itself with a zero timer, letting the event loop run
// between parts. The call that finds no parts left builds the push plan. Any AppError, from the
// whole-load check or the engine, clears applying and ends the sync as failed.
void SyncService::applyEventPart() {
    SyncEngine::PushPlan plan;
    try {
        ScheduleStore& store = scheduleStore();
        // Events missing from the list would look deleted here, and be deleted on the server.
        if (!store.loadedWhole())
            throw AppError(QStringLiteral("The schedule could not be read whole; its events are not synced until "
                                          "it is repaired."));
        constexpr auto kind = SyncState::Collection::Events;
        // Opened afresh in every turn; the earlier parts' writes are already in the file.
        SyncState state(m_context.folders.dataDir());
        EventsSyncLocal local(store, QTimeZone::systemTimeZone(), m_run->parsedEvents);
        const QDateTime now = m_context.clock.now();
        if (!m_run->eventParts.isEmpty()) {
            // Event counts add onto the contacts' counts copied in remoteStepDone.
            m_run->counts += SyncEngine::applyRemote(m_run->eventParts.takeFirst(), local, state, kind, now);
            QTimer::singleShot(0, this, &SyncService::applyEventPart); // the next part, or the plan
            return;
        }
        plan = SyncEngine::planPush(local, state, kind, now);
    } catch (const AppError& error) {
        m_run->applying = false;
        end(QStringLiteral("failed. ") + error.message(), false);
        return;
    }
    // The push uses only the plan, the calendar URL and the state file, so the schedule store is
    // released before it starts.
    m_run->applying = false;
    m_run->ownSchedule.reset();
    pushEvents(std::move(plan));
}

// The second worker job, aimed at the calendar of m_run->syncing. The pushed counts are added to
// the totals before the final status.
void SyncService::pushEvents(SyncEngine::PushPlan plan) {
    const DavAccount dav{m_run->syncing.server, m_run->syncing.user, m_run->passwordText};
    const QUrl calendarUrl = m_run->syncing.calendar;
    const QString dataDir = m_context.folders.dataDir();
    m_run->job.start(this, [this, dav, calendarUrl, dataDir, plan = std::move(plan)](const std::atomic_bool& abort) {
        auto pushed = attemptWork<SyncEngine::Counts>([&] {
            DavSession session(dav, abort);
            DavCollection calendar(session, calendarUrl, DavCollection::Kind::Calendar);
            SyncState state(dataDir);
            return SyncEngine::executePush(plan, calendar, state, SyncState::Collection::Events,
                                           [this](const QString& text) { reportProgress(text); });
        });
        // Either ending goes through end(), which also emits finished and resets the status line.
        return [this, pushed = std::move(pushed)] {
            if (const auto* error = std::get_if<QString>(&pushed)) {
                end(QStringLiteral("failed. ") + *error, false);
                return;
            }
            m_run->counts += std::get<SyncEngine::Counts>(pushed);
            end(QStringLiteral("done, ") + countsText(m_run->counts) + QLatin1Char('.'), true);
        };
    });
}
