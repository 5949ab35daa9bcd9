#pragma once

#include <QIcon>
#include <QString>
#include <QStyle>

// Pictures from the desktop's icon theme by their freedesktop names. A desktop without a
// theme (a plain window manager, the tests) falls back on Adwaita, which the program depends
// on; a name no theme has gives the style's picture.
namespace ThemeIcon {

inline constexpr const char* fallbackTheme = "Adwaita";

QIcon get(const QString& name, QStyle::StandardPixmap stylePicture);

} // namespace ThemeIcon
