/*
 * Reads and writes the value a Preferences control shows by trying each supported widget kind in
 * turn. Callers can then handle check boxes, spin boxes, combo boxes and file lookups through one
 * QVariant.
 */
#include "preference_control.h"

#include "file_lookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

QVariant PreferenceControl::value(const QWidget* control) {
    if (auto* box = qobject_cast<const QCheckBox*>(control))
        return box->isChecked();
    if (auto* spin = qobject_cast<const QSpinBox*>(control))
        return spin->value();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (auto* lookup = qobject_cast<const FileLookup*>(control))
        return lookup->text();
    // Any other widget, or a null one, stops the program. The object name in the message tells
    // which control it was.
    qFatal("not a preference control: %s", control ? qPrintable(control->objectName()) : "none");
}

// The variant is converted to the widget's own type. A non-editable combo box only moves to an
// item whose text matches and otherwise keeps its current item.
void PreferenceControl::setValue(QWidget* control, const QVariant& value) {
    if (auto* box = qobject_cast<QCheckBox*>(control))
        box->setChecked(value.toBool());
    else if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setValue(value.toInt());
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setCurrentText(value.toString());
    else if (auto* lookup = qobject_cast<FileLookup*>(control))
        lookup->setText(value.toString());
    else
        qFatal("not a preference control: %s", control ? qPrintable(control->objectName()) : "none");
}
