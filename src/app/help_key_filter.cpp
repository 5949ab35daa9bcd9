/*
 * Event filter that turns a plain F1, pressed in a widget whose help owner is not the main window,
 * into that owner's help topic. It accepts the ShortcutOverride so the main window's F1 shortcut
 * does not fire, then handles the key press that follows by calling the topic callback.
 */
#include "help_key_filter.h"

#include "widgets/help_viewer.h"

#include <QKeyEvent>
#include <QWidget>

HelpKeyFilter::HelpKeyFilter(QWidget* mainWindow, std::function<void(int)> showTopic, QObject* parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
    , m_showTopic(std::move(showTopic)) {}

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // F1 with a modifier, such as Shift+F1, passes through.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !watched->isWidgetType())
        return false;
    const QWidget* owner = HelpViewer::helpTopicOwner(static_cast<QWidget*>(watched));
    if (!owner || owner == m_mainWindow)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Keeps the main window's F1 shortcut from taking the key; the key press follows.
        event->accept();
        return true;
    }
    m_showTopic(HelpViewer::helpTopic(owner));
    return true;
}
