/*
 * Builds the program icon from bundled PNGs at seven sizes from 16 to 128 pixels; the tray reuses
 * the same icon.
 */
#include "program_icon.h"

namespace ProgramIcon {

QIcon icon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/quillory-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon trayIcon() {
    return icon();
}

} // namespace ProgramIcon
