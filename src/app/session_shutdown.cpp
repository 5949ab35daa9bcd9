/*
 * Asks the desktop's session manager over the session D-Bus to show its shut-down dialog, trying
 * GNOME, then KDE, then Xfce. tryFrom skips each entry whose service is not registered, or skips
 * all of them when the bus is not connected. It sends an asynchronous call to the first registered
 * service, and an error reply moves on to the next entry from the reply callback. A successful
 * reply ends the chain. When the list runs out, noneOffered runs, but only while the context
 * object still exists.
 */
#include "session_shutdown.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QList>
#include <QPointer>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {
struct SessionManager {
    QString service;
    QString path;
    QString interface;
    QString method;
    QVariantList arguments;
};

const QList<SessionManager>& sessionManagers() {
    static const QList<SessionManager> managers{
        {u"org.gnome.SessionManager"_s,
         u"/org/gnome/SessionManager"_s,
         u"org.gnome.SessionManager"_s,
         u"Shutdown"_s,
         {}},
        {u"org.kde.LogoutPrompt"_s, u"/LogoutPrompt"_s, u"org.kde.LogoutPrompt"_s, u"promptShutDown"_s, {}},
        // Logout(show_dialog, allow_save): the dialog offers shutting down too.
        {u"org.xfce.SessionManager"_s,
         u"/org/xfce/SessionManager"_s,
         u"org.xfce.Session.Manager"_s,
         u"Logout"_s,
         {true, true}},
    };
    return managers;
}

void tryFrom(int index, QPointer<QObject> context, std::function<void()> noneOffered) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QList<SessionManager>& managers = sessionManagers();
    // index is the first entry to try; for example, with only Xfce registered, entries 0 and 1 are
    // skipped and index stops at 2.
    while (index < managers.size() &&
           !(bus.isConnected() && bus.interface()->isServiceRegistered(managers[index].service)))
        ++index;
    if (index >= managers.size()) {
        if (context)
            noneOffered();
        return;
    }
    const SessionManager& manager = managers[index];
    QDBusMessage call =
        QDBusMessage::createMethodCall(manager.service, manager.path, manager.interface, manager.method);
    call.setArguments(manager.arguments);
    // The watcher is a child of the context, so destroying the context deletes it and its callback
    // never runs.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context.data());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [index, context, noneOffered](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         if (finished->isError())
                             tryFrom(index + 1, context, noneOffered);
                     });
}
} // namespace

namespace SessionShutdown {
void request(QObject* context, std::function<void()> noneOffered) {
    tryFrom(0, context, std::move(noneOffered));
}
} // namespace SessionShutdown
