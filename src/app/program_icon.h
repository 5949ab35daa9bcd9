#pragma once

#include <QIcon>

// The program's own icon, drawn for Quillory (resources/icons), at the sizes desktops ask for.
namespace ProgramIcon {
QIcon icon();
// The notification-area picture: the same drawing, which stays legible at 16 to 24 pixels.
QIcon trayIcon();
} // namespace ProgramIcon
