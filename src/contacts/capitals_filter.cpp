/*
 * Turns a typed lower-case letter into a capital by swallowing the key press and sending the edit
 * a replacement. Only single-character key presses on line edits are changed.
 */
#include "capitals_filter.h"

#include "contact_rules.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

CapitalsFilter::CapitalsFilter(QObject* parent)
    : QObject(parent) {}

void CapitalsFilter::watch(QLineEdit* edit) {
    edit->installEventFilter(this);
}

bool CapitalsFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->text().size() != 1)
        return false;
    // With a selection, the typed character replaces it, so the text before the selection's start
    // is what precedes the new character.
    const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const QChar typed = key->text().front();
    const QChar capital = ContactRules::capitalTyped(typed, edit->text().left(caret));
    if (capital == typed)
        return false;
    QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers() | Qt::ShiftModifier, QString(capital),
                       key->isAutoRepeat(), ushort(key->count()));
    QCoreApplication::sendEvent(edit, &replaced);
    return true;
}
