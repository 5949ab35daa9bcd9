#pragma once

#include <QObject>
#include <functional>

// The desktop's own shut-down dialog, asked of its session manager over D-Bus (GNOME, KDE
// Plasma, Xfce), one after the other until one accepts. The calls do not wait: noneOffered
// runs later, on the user-interface thread, when no session manager took the request.
namespace SessionShutdown {
void request(QObject* context, std::function<void()> noneOffered);
}
