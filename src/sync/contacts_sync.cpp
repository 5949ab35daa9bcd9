/*
 * A contacts sync in a fixed order: point the stored state at the address book's URL, then fetch
 * the server's changes since the stored token and apply them locally. After that, plan and push
 * this computer's changes. The counts from both steps are summed.
 */
#include "contacts_sync.h"

#include "contacts_sync_local.h"

namespace ContactsSync {

SyncEngine::Counts run(DavSession& session, const QUrl& addressBook, const QString& dataDir, const QDateTime& now,
                       const SyncEngine::Progress& progress) {
    constexpr auto kind = SyncState::Collection::Contacts;
    SyncState state(dataDir);
    state.useUrl(kind, addressBook);
    DavCollection collection(session, addressBook, DavCollection::Kind::AddressBook);
    const SyncEngine::RemoteChanges remote =
        SyncEngine::fetchRemote(collection, state.items(kind), state.token(kind), progress);
    ContactsSyncLocal local(dataDir, now);
    SyncEngine::Counts counts = SyncEngine::applyRemote(remote, local, state, kind, now);
    counts += SyncEngine::executePush(SyncEngine::planPush(local, state, kind, now), collection, state, kind, progress);
    return counts;
}

} // namespace ContactsSync
