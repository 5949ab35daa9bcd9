/*
 * Wraps a QSystemTrayIcon, created as a child of this object, with the given menu as its context
 * menu. Only a Trigger activation is passed on as clicked(); other activation reasons are dropped.
 */
#include "tray_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(const QIcon& icon, QMenu* menu, QObject* parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(icon, this))
    , m_menu(menu) {
    m_icon->setContextMenu(menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit clicked();
    });
}

bool TrayIcon::canHideInTray() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setActive(bool active) {
    // The flag records the request even where there is no notification area to show the icon in.
    m_active = active;
    m_icon->setVisible(active);
}

void TrayIcon::setHint(const QString& hint) {
    m_icon->setToolTip(hint);
}

QString TrayIcon::hint() const {
    return m_icon->toolTip();
}
