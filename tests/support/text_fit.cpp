/*
 * LargerFont swaps in Fusion and a scaled application font for its lifetime. textFit() and
 * unnamedControls() each walk every child widget of a window and report what they find as text.
 * textFit() compares each visible, non-empty label or button with the room its text asks for.
 * unnamedControls() asks the accessibility layer for the name of each focusable control.
 */
#include "text_fit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>

LargerFont::LargerFont(double scale)
    : m_styleBefore(QApplication::style()->name())
    , m_fontBefore(QApplication::font()) {
    QApplication::setStyle(QStringLiteral("Fusion"));
    QFont font = m_fontBefore;
    // For example, a 9 pt font at scale 2 becomes 18 pt.
    font.setPointSizeF(m_fontBefore.pointSizeF() * scale);
    QApplication::setFont(font);
}

LargerFont::~LargerFont() {
    QApplication::setFont(m_fontBefore);
    QApplication::setStyle(m_styleBefore);
}

namespace {

// The room a text widget asks for: a wrapped label its height at the width it has, the others
// their size hint.
QSize roomAskedFor(const QWidget* widget) {
    // A wrapped label asks for width 0, so only its height at its present width can come up short.
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->wordWrap())
        return QSize(0, label->heightForWidth(label->width()));
    return widget->sizeHint();
}

QString textOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    return static_cast<const QAbstractButton*>(widget)->text();
}

} // namespace

TextFit textFit(const QWidget* window) {
    TextFit fit;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        const bool isText =
            qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget);
        // textOf() treats every non-label as a button, so the isText test must come first;
        // isVisibleTo() lets a window that is not yet shown be checked.
        if (!isText || !widget->isVisibleTo(window) || textOf(widget).isEmpty())
            continue;
        ++fit.checked;
        const QSize asked = roomAskedFor(widget);
        // Either side being too small counts. For example, a 60x20 button named ok with text OK
        // and a 75x23 hint gives "ok 'OK' 60x20 < 75x23".
        if (widget->width() < asked.width() || widget->height() < asked.height())
            fit.cut.append(QStringLiteral("%1 '%2' %3x%4 < %5x%6")
                               .arg(widget->objectName(), textOf(widget))
                               .arg(widget->width())
                               .arg(widget->height())
                               .arg(asked.width())
                               .arg(asked.height()));
    }
    return fit;
}

QStringList unnamedControls(const QWidget* window) {
    QStringList unnamed;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const QWidget* parent = widget->parentWidget();
        const bool part =
            qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent);
        if (!widget->isVisibleTo(window) || widget->focusPolicy() == Qt::NoFocus || part ||
            qobject_cast<QLabel*>(widget) || qobject_cast<QTabWidget*>(widget))
            continue;
        const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        // A widget with no accessible interface is left out.
        if (accessible && accessible->text(QAccessible::Name).isEmpty())
            unnamed.append(QLatin1String(widget->metaObject()->className()) + u' ' + widget->objectName());
    }
    return unnamed;
}
