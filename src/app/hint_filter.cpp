#include "hint_filter.h"

#include <QEvent>
#include <QWidget>

bool HintFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return false;
    if (!m_shown)
        return true;
    // The widget shows its own tip; it only needs to know for how long.
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->toolTipDuration() < 0)
        widget->setToolTipDuration(DurationMs);
    return false;
}
