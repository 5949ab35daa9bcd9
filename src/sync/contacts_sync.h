#pragma once

#include "sync_engine.h"

#include <QDateTime>

// A whole sync of the address book with one address book on the server, on the calling
// (worker) thread: the server's changes into Contacts.dat in one transaction, then this
// computer's changes to the server.
namespace ContactsSync {

SyncEngine::Counts run(DavSession& session, const QUrl& addressBook, const QString& dataDir, const QDateTime& now,
                       const SyncEngine::Progress& progress);

} // namespace ContactsSync
