#pragma once

#include <QVariant>

class QWidget;

// The value a Preferences control shows, whatever its kind: a check box's bool, the minutes
// field's int, the port's text, a file lookup's file name.
namespace PreferenceControl {
QVariant value(const QWidget* control);
void setValue(QWidget* control, const QVariant& value);
} // namespace PreferenceControl
