#pragma once

#include <QObject>

class QIcon;
class QMenu;
class QSystemTrayIcon;

// The program's icon in the notification area: its picture, hint and menu; a left click
// asks to show or hide the program. Some desktops have no notification area; there the icon
// never shows and hiding in it is not offered (canHideInTray()).
class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(const QIcon& icon, QMenu* menu, QObject* parent = nullptr);

    static bool canHideInTray();

    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setHint(const QString& hint);
    QString hint() const;
    QMenu* menu() const { return m_menu; }

signals:
    void clicked();

private:
    QSystemTrayIcon* m_icon;
    QMenu* m_menu;
    bool m_active = false;
};
