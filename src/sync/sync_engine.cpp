#include "sync_engine.h"

#include "core/app_error.h"

#include <QHash>
#include <QSet>
#include <QUuid>
#include <optional>

namespace SyncEngine {
namespace {

// How often the state is committed and progress told while many items go to the server.
constexpr int batchSize = 200;

// Which local item each item of the state is now: the one with the same anchor and hash
// (unchanged), else one with the same anchor (changed here), else none (deleted here).
// Local items left over are new here.
struct Pairing {
    QHash<QString, int> localOf; // href -> index into the local items
    QSet<QString> changed;       // hrefs whose local item changed
    QList<int> unpaired;

    // Items kept on the server only have no local item to pair.
    Pairing(const QList<SyncItem>& state, const QList<LocalItem>& local) {
        QMultiHash<QByteArray, int> byHash;
        QMultiHash<QString, int> byAnchor;
        for (int i = local.size() - 1; i >= 0; --i) { // a multi-hash hands values back last in, first out
            byHash.insert(local[i].hash + '\x1f' + local[i].anchor.toUtf8(), i);
            byAnchor.insert(local[i].anchor, i);
        }
        QList<bool> taken(local.size(), false);
        const auto take = [&taken](const QList<int>& candidates) {
            for (int i : candidates) {
                if (!taken[i]) {
                    taken[i] = true;
                    return i;
                }
            }
            return -1;
        };
        QList<const SyncItem*> left;
        for (const SyncItem& item : state) {
            if (item.isServerOnly())
                continue;
            const int i = take(byHash.values(item.hash + '\x1f' + item.anchor.toUtf8()));
            if (i >= 0)
                localOf.insert(item.href, i);
            else
                left << &item;
        }
        for (const SyncItem* item : left) {
            const int i = take(byAnchor.values(item->anchor));
            if (i >= 0) {
                localOf.insert(item->href, i);
                changed.insert(item->href);
            }
        }
        for (int i = 0; i < local.size(); ++i) {
            if (!taken[i])
                unpaired << i;
        }
    }
};

} // namespace

Counts& Counts::operator+=(const Counts& other) {
    received += other.received;
    removedHere += other.removedHere;
    sent += other.sent;
    removedThere += other.removedThere;
    conflicts += other.conflicts;
    postponed += other.postponed;
    remarks += other.remarks;
    return *this;
}

RemoteChanges fetchRemote(DavCollection& collection, const QList<SyncItem>& state, const QByteArray& token,
                          const Progress& progress) {
    const DavChanges changes = collection.changesSince(token);
    QHash<QString, QByteArray> known;
    for (const SyncItem& item : state)
        known.insert(item.href, item.etag);
    RemoteChanges result;
    result.token = changes.token;
    QStringList wanted;
    QSet<QString> listed;
    for (const DavEntry& entry : changes.present) {
        listed.insert(entry.href);
        const auto found = known.constFind(entry.href);
        if (found == known.constEnd() || *found != entry.etag || entry.etag.isEmpty())
            wanted << entry.href;
    }
    if (changes.complete) {
        for (const SyncItem& item : state) {
            if (!listed.contains(item.href))
                result.removed << item.href;
        }
    } else {
        for (const QString& href : changes.removed) {
            if (known.contains(href))
                result.removed << href;
        }
    }
    result.changed = collection.fetch(wanted, [&](int fetched) {
        if (progress)
            progress(QStringLiteral("Receiving: %1 of %2").arg(fetched).arg(wanted.size()));
    });
    if (result.changed.size() < wanted.size())
        result.token = token; // not every change arrived: the next sync asks again
    return result;
}

QList<RemoteChanges> parts(const RemoteChanges& remote, int size) {
    QList<RemoteChanges> result;
    for (qsizetype from = 0; from < remote.changed.size(); from += size) {
        RemoteChanges part;
        part.changed = remote.changed.mid(from, size);
        part.last = false;
        result << part;
    }
    if (result.isEmpty())
        result << RemoteChanges{};
    result.last().removed = remote.removed;
    result.last().token = remote.token;
    result.last().last = true;
    return result;
}

Counts applyRemote(const RemoteChanges& remote, SyncLocal& local, SyncState& state, SyncState::Collection kind,
                   const QDateTime& now) {
    if (remote.changed.isEmpty() && remote.removed.isEmpty()) {
        // Nothing came: the local store need not even be read.
        if (remote.last) {
            state.begin();
            state.setToken(kind, remote.token);
            state.commit();
        }
        return {};
    }
    const QList<SyncItem> items = state.items(kind);
    QHash<QString, const SyncItem*> byHref;
    for (const SyncItem& item : items)
        byHref.insert(item.href, &item);
    const QList<LocalItem> locals = local.items();
    Pairing pairing(items, locals);
    // What the local item would be after a trip to the server and back.
    const auto contentOf = [&local](const QString& key) { return local.read(local.text(key, {})).contentKey; };
    // Made when the first new item arrives: a first sync into an empty store never needs it.
    std::optional<QMultiHash<QByteArray, int>> unpairedByContent;

    Counts counts;
    QList<SyncItem> noted;
    local.begin();
    int written = 0;
    for (const DavResource& resource : remote.changed) {
        // The local store is committed in batches, so a user's save waits for one batch at
        // most; a sync that stops between them is put right by content next time.
        if (++written % batchSize == 0) {
            local.commit();
            local.begin();
        }
        const auto keepOnServer = [&](const QString& uid, qint64 start) {
            noted << SyncItem{resource.href, uid, resource.etag, {}, {}, start};
        };
        RemoteForm form;
        try {
            form = local.read(resource.data);
        } catch (const AppError& error) {
            counts.remarks << QStringLiteral("%1: %2").arg(resource.href, error.message());
            keepOnServer({}, 0);
            continue;
        }
        const auto noteAs = [&](const LocalItem& item, const QString& uid) {
            noted << SyncItem{resource.href, uid, resource.etag, item.hash, item.anchor, item.start};
        };
        const SyncItem* known = byHref.value(resource.href);
        if (!known || known->isServerOnly()) {
            if (form.start != 0 && form.start < now.toMSecsSinceEpoch()) {
                keepOnServer(form.uid, form.start);
                continue;
            }
            // New on the server, unless a local item nobody paired already holds it.
            if (!unpairedByContent) {
                unpairedByContent.emplace();
                for (int i : pairing.unpaired)
                    unpairedByContent->insert(contentOf(locals[i].key), i);
            }
            const int twin = unpairedByContent->value(form.contentKey, -1);
            if (twin >= 0) {
                unpairedByContent->remove(form.contentKey, twin);
                noteAs(locals[twin], form.uid);
            } else {
                noteAs(local.store({}, resource.data), form.uid);
                ++counts.received;
            }
            continue;
        }
        const int i = pairing.localOf.value(resource.href, -1);
        if (i < 0) {
            // Deleted here but changed there: the server's version comes back.
            noteAs(local.store({}, resource.data), known->uid);
            ++counts.received;
        } else if (!pairing.changed.contains(resource.href)) {
            noteAs(local.store(locals[i].key, resource.data), known->uid);
            ++counts.received;
        } else if (contentOf(locals[i].key) == form.contentKey) {
            noteAs(locals[i], known->uid);
        } else {
            local.copyAsConflict(locals[i].key);
            noteAs(local.store(locals[i].key, resource.data), known->uid);
            ++counts.conflicts;
        }
    }
    for (const QString& href : remote.removed) {
        const int i = pairing.localOf.value(href, -1);
        // An item changed here stays, and goes to the server again as a new one.
        if (i >= 0 && !pairing.changed.contains(href)) {
            local.remove(locals[i].key);
            ++counts.removedHere;
        }
    }
    local.commit();

    state.begin();
    for (const SyncItem& item : noted)
        state.put(kind, item);
    for (const QString& href : remote.removed)
        state.remove(kind, href);
    if (remote.last)
        state.setToken(kind, remote.token);
    state.commit();
    return counts;
}

PushPlan planPush(SyncLocal& local, const SyncState& state, SyncState::Collection kind, const QDateTime& now) {
    PushPlan plan;
    // Read before the items: a change made while they are looked at shows next time.
    plan.localVersion = local.version();
    if (!plan.localVersion.isEmpty() && plan.localVersion == state.localVersion(kind))
        return plan;
    const QList<SyncItem> items = state.items(kind);
    const QList<LocalItem> locals = local.items();
    Pairing pairing(items, locals);
    for (const SyncItem& item : items) {
        if (item.isServerOnly())
            continue;
        const int i = pairing.localOf.value(item.href, -1);
        if (i < 0 && item.start != 0 && item.start < now.toMSecsSinceEpoch())
            plan.serverOnly << item;
        else if (i < 0)
            plan.deletes << item;
        else if (pairing.changed.contains(item.href))
            plan.puts << PushPlan::Put{item.href, item.uid, item.etag, local.text(locals[i].key, item.uid),
                                       locals[i].hash, locals[i].anchor, locals[i].start};
    }
    for (int i : pairing.unpaired) {
        const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        plan.puts << PushPlan::Put{{}, uid, {}, local.text(locals[i].key, uid), locals[i].hash, locals[i].anchor,
                                   locals[i].start};
    }
    return plan;
}

Counts executePush(const PushPlan& plan, DavCollection& collection, SyncState& state, SyncState::Collection kind,
                   const Progress& progress) {
    Counts counts;
    const qsizetype total = plan.puts.size() + plan.deletes.size();
    qsizetype done = 0;
    // The state is noted in batches: an item sent but not noted when the sync stops is
    // recognised by its content next time.
    const auto step = [&] {
        if (++done % batchSize != 0)
            return;
        state.commit();
        state.begin();
        if (progress)
            progress(QStringLiteral("Sending: %1 of %2").arg(done).arg(total));
    };
    state.begin();
    for (SyncItem item : plan.serverOnly) {
        item.hash.clear();
        item.anchor.clear();
        state.put(kind, item);
    }
    try {
        for (const PushPlan::Put& put : plan.puts) {
            const QString href = put.href.isEmpty() ? collection.hrefFor(put.uid) : put.href;
            const DavCollection::PutResult result = collection.put(href, put.text, put.ifMatch);
            if (result.conflict) {
                ++counts.postponed;
            } else {
                state.put(kind, {href, put.uid, result.etag, put.hash, put.anchor, put.start});
                ++counts.sent;
            }
            step();
        }
        for (const SyncItem& item : plan.deletes) {
            if (collection.remove(item.href, item.etag)) {
                state.remove(kind, item.href);
                ++counts.removedThere;
            } else {
                ++counts.postponed;
            }
            step();
        }
    } catch (const AppError&) {
        state.commit(); // what reached the server before the failure stays noted
        throw;
    }
    // An item left for later keeps the store marked as changed.
    if (counts.postponed == 0)
        state.setLocalVersion(kind, plan.localVersion);
    state.commit();
    return counts;
}

} // namespace SyncEngine
