#include "theme_icon.h"

#include <QApplication>
#include <QStandardPaths>

namespace {
// The desktop's theme and folders where there are any; else the fallback theme, looked for in
// the XDG data folders (a platform without a desktop theme, such as offscreen, names none).
void prepareThemes() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList dataIcons = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    for (const QString& dir : dataIcons) {
        if (!paths.contains(dir))
            paths.append(dir);
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QLatin1String(ThemeIcon::fallbackTheme));
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QLatin1String(ThemeIcon::fallbackTheme));
}
} // namespace

QIcon ThemeIcon::get(const QString& name, QStyle::StandardPixmap stylePicture) {
    prepareThemes();
    const QIcon themed = QIcon::fromTheme(name);
    return themed.isNull() ? QApplication::style()->standardIcon(stylePicture) : themed;
}
