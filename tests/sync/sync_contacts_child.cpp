// Runs one sync of an address book and says how far it got, line by line, so that a test
// can kill it at a known point: sync_contacts_child DATA_DIR ADDRESS_BOOK_URL USER, with
// the password in QUILLORY_SYNC_PASSWORD.
#include "sync/contacts_sync.h"

#include "core/app_error.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("usage: sync_contacts_child DATA_DIR ADDRESS_BOOK_URL USER\n", stderr);
        return 2;
    }
    const QUrl addressBook(args[2]);
    const DavAccount account{addressBook.adjusted(QUrl::RemovePath), args[3], qEnvironmentVariable("QUILLORY_SYNC_PASSWORD")};
    std::atomic_bool abort{false};
    try {
        DavSession session(account, abort);
        ContactsSync::run(session, addressBook, args[1], QDateTime::currentDateTime(), [](const QString& text) {
            std::printf("%s\n", qPrintable(text));
            std::fflush(stdout);
        });
    } catch (const AppError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
