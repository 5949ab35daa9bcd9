/*
 * Saves and restores a window's geometry, its state and chosen control values in a LayoutIni file
 * under one section. The object follows the window's frame, the QMdiSubWindow when there is one,
 * with an event filter that tracks the last normal geometry, so a minimized or maximized window
 * still saves the size it returns to. addControl() registers controls by object name, checking
 * them at once and throwing AppError when one is missing or unsupported. save() writes placement,
 * then controls, then the file; restore() applies controls, then placement. Values are text,
 * booleans "1" or "0", and multi-line texts get sections of their own.
 */
#include "placement_storage.h"

#include "core/app_error.h"
#include "core/layout_ini.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QVariant>
#include <algorithm>
#include <optional>

namespace {
const QString leftKey = QStringLiteral("Left");
const QString topKey = QStringLiteral("Top");
const QString widthKey = QStringLiteral("Width");
const QString heightKey = QStringLiteral("Height");
const QString stateKey = QStringLiteral("WindowState");
const QString countKey = QStringLiteral("Count");
// Filled with the line number: Item0, Item1 and so on.
const QString itemKey = QStringLiteral("Item%1");
// Numbers stored under WindowState; restorePlacement() treats any other number as normal.
enum StoredState { Normal = 0, Minimized = 1, Maximized = 2 };

using Property = PlacementStorage::Property;

// The key suffix per property: section "Main", control "NameEdit" and Text give the key
// "Main.NameEdit_Text".
QString suffixOf(Property property) {
    switch (property) {
    case Property::Text:
        return QStringLiteral("Text");
    case Property::Checked:
        return QStringLiteral("Checked");
    case Property::PageIndex:
        return QStringLiteral("PageIndex");
    case Property::Lines:
        return QStringLiteral("Lines");
    case Property::Visible:
        return QStringLiteral("Visible");
    case Property::Enabled:
        return QStringLiteral("Enabled");
    }
    return {};
}

QString boolText(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Only exactly "1" or "0" parse; anything else, such as "true", gives nullopt, and writeValue()
// then leaves the control unchanged.
std::optional<bool> parseBool(const QString& text) {
    if (text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// Controls with currentIndex and count properties; a combo box is included, so PageIndex on one
// keeps its item index.
QWidget* pagedWidget(QObject* o) {
    if (auto* tabs = qobject_cast<QTabWidget*>(o))
        return tabs;
    if (auto* stack = qobject_cast<QStackedWidget*>(o))
        return stack;
    if (auto* box = qobject_cast<QToolBox*>(o))
        return box;
    return qobject_cast<QComboBox*>(o);
}

// add() rejects any control this returns false for, so readValue() and writeValue() cast without
// null checks.
bool supports(QObject* o, Property property) {
    switch (property) {
    case Property::Text:
        return qobject_cast<QLineEdit*>(o) || qobject_cast<QComboBox*>(o);
    case Property::Checked:
        return qobject_cast<QAbstractButton*>(o) || qobject_cast<QGroupBox*>(o) || qobject_cast<QAction*>(o);
    case Property::PageIndex:
        return pagedWidget(o) != nullptr;
    case Property::Lines:
        return qobject_cast<QPlainTextEdit*>(o) || qobject_cast<QTextEdit*>(o);
    case Property::Visible:
    case Property::Enabled:
        return o->isWidgetType() || qobject_cast<QAction*>(o);
    }
    return false;
}

QString readValue(QObject* o, Property property) {
    auto* widget = qobject_cast<QWidget*>(o);
    auto* action = qobject_cast<QAction*>(o);
    switch (property) {
    case Property::Text:
        if (auto* combo = qobject_cast<QComboBox*>(o))
            return combo->currentText();
        return qobject_cast<QLineEdit*>(o)->text();
    case Property::Checked:
        // Read through the property so buttons, group boxes and actions share one path.
        return boolText(o->property("checked").toBool());
    case Property::PageIndex:
        return QString::number(o->property("currentIndex").toInt());
    case Property::Lines:
        if (auto* plain = qobject_cast<QPlainTextEdit*>(o))
            return plain->toPlainText();
        return qobject_cast<QTextEdit*>(o)->toPlainText();
    case Property::Visible:
        // isHidden() rather than isVisible(), so a control on a hidden page or in an unshown
        // window saves its own setting.
        return boolText(action ? action->isVisible() : !widget->isHidden());
    case Property::Enabled:
        // WA_ForceDisabled is set only when the widget itself was disabled, so a control off
        // merely because its parent is off saves as enabled.
        return boolText(action ? action->isEnabled() : !widget->testAttribute(Qt::WA_ForceDisabled));
    }
    return {};
}

void writeValue(QObject* o, Property property, const QString& text) {
    auto* widget = qobject_cast<QWidget*>(o);
    auto* action = qobject_cast<QAction*>(o);
    const std::optional<bool> flag = parseBool(text);
    switch (property) {
    case Property::Text:
        if (auto* combo = qobject_cast<QComboBox*>(o)) {
            // An editable combo takes any text; a fixed one selects only an existing item, and
            // unknown text leaves the current one.
            if (combo->isEditable())
                combo->setEditText(text);
            else if (const int index = combo->findText(text); index >= 0)
                combo->setCurrentIndex(index);
        } else {
            qobject_cast<QLineEdit*>(o)->setText(text);
        }
        break;
    case Property::Checked:
        if (flag)
            o->setProperty("checked", *flag);
        break;
    case Property::PageIndex: {
        bool ok = false;
        const int index = text.toInt(&ok);
        const int count = pagedWidget(o)->property("count").toInt();
        // A non-number or an index out of range is ignored: "5" on three tabs keeps the current
        // tab.
        if (ok && index >= 0 && index < count)
            o->setProperty("currentIndex", index);
        break;
    }
    case Property::Lines:
        if (auto* plain = qobject_cast<QPlainTextEdit*>(o))
            plain->setPlainText(text);
        else
            qobject_cast<QTextEdit*>(o)->setPlainText(text);
        break;
    case Property::Visible:
        if (flag)
            action ? action->setVisible(*flag) : widget->setVisible(*flag);
        break;
    case Property::Enabled:
        if (flag)
            action ? action->setEnabled(*flag) : widget->setEnabled(*flag);
        break;
    }
}

bool hasQtProperty(const QObject* o, const QByteArray& name) {
    // Either a declared property or a dynamic one set on the object.
    return o->metaObject()->indexOfProperty(name.constData()) >= 0 ||
           o->dynamicPropertyNames().contains(name);
}

// The stored text is turned back into the property's type; text that does not convert
// leaves the property as it is.
void writeQtProperty(QObject* o, const QByteArray& name, const QString& text) {
    const int index = o->metaObject()->indexOfProperty(name.constData());
    const QMetaType type =
        index >= 0 ? o->metaObject()->property(index).metaType() : o->property(name).metaType();
    QVariant value(text);
    if (value.convert(type))
        o->setProperty(name.constData(), value);
}

// A top-level window comes back whole on the screen that shows most of it (the primary
// screen when the one it was stored on is gone): after a change of scale or monitor it is
// made smaller and moved in where it would run off an edge.
QRect fittedOnScreen(const QRect& rect) {
    // Starts from the primary screen, so a rectangle overlapping no screen lands there.
    const QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(rect);
        // The area is multiplied in 64 bits so two large ints cannot overflow.
        const qint64 area = qint64(shared.width()) * shared.height();
        // Strictly greater, so on a tie the first screen listed keeps it.
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        return rect;
    const QRect available = best->availableGeometry();
    // A stored 2000 by 1200 rectangle at 0,0 on a free area 1920 by 1040 from 0,0 becomes 1920 by
    // 1040 at 0,0.
    const QSize size = rect.size().boundedTo(available.size());
    // The upper bound keeps the right edge inside: available.right() is the last pixel, hence the
    // + 1.
    const int left = std::clamp(rect.left(), available.left(), available.right() + 1 - size.width());
    const int top = std::clamp(rect.top(), available.top(), available.bottom() + 1 - size.height());
    return QRect(QPoint(left, top), size);
}
} // namespace

// Parented to the window, so it is destroyed with it.
PlacementStorage::PlacementStorage(LayoutIni& ini, QWidget* window, const QString& section,
                                   Placement placement)
    : QObject(window)
    , m_ini(ini)
    , m_window(window)
    , m_section(section)
    , m_placement(placement) {
    // Following starts at once, so moves before the first save are tracked.
    followFrame();
}

QWidget* PlacementStorage::frame() const {
    if (!m_window)
        return nullptr;
    // An MDI child's geometry and state belong to its QMdiSubWindow parent.
    if (auto* mdiFrame = qobject_cast<QMdiSubWindow*>(m_window->parentWidget()))
        return mdiFrame;
    return m_window;
}

// The window may be put into its MDI frame after this object was made, so the frame to
// follow is looked up again before each use.
void PlacementStorage::followFrame() {
    QWidget* current = frame();
    if (current == m_followed)
        return;
    // The filter moves from the old frame to the new one.
    if (m_followed)
        m_followed->removeEventFilter(this);
    m_followed = current;
    if (current) {
        current->installEventFilter(this);
        // The new frame's geometry starts as the normal geometry.
        m_normalGeometry = current->geometry();
    }
}

bool PlacementStorage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_followed && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        const Qt::WindowStates state = m_followed->windowState();
        // Only moves and resizes in the normal state are recorded, so maximizing does not
        // overwrite the size to come back to.
        if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
            m_normalGeometry = m_followed->geometry();
    }
    // The event is never consumed; the filter only watches.
    return QObject::eventFilter(watched, event);
}

QRect PlacementStorage::normalGeometry() const {
    return m_normalGeometry;
}

void PlacementStorage::add(const QString& objectName, Property property, const QByteArray& qtProperty,
                           const QString& suffix) {
    // findChild() searches all descendants and returns the first object with the name.
    QObject* control = m_window ? m_window->findChild<QObject*>(objectName) : nullptr;
    if (!control)
        throw AppError(QStringLiteral("%1 has no control named \"%2\" to keep in the layout file.")
                           .arg(m_section, objectName));
    // A Qt property name is checked on the object itself; otherwise the property kind must suit
    // the control.
    const bool ok = qtProperty.isEmpty() ? supports(control, property) : hasQtProperty(control, qtProperty);
    if (!ok)
        throw AppError(QStringLiteral("%1: the control \"%2\" has no property %3 to keep in the layout file.")
                           .arg(m_section, objectName, suffix));
    // The key joins section, object name and suffix, for example "Main.NameEdit_Text".
    m_controls.append(Control{control, m_section + QLatin1Char('.') + objectName + QLatin1Char('_') + suffix,
                              property, qtProperty});
}

void PlacementStorage::addControl(const QString& objectName, Property property) {
    add(objectName, property, {}, suffixOf(property));
}

void PlacementStorage::addControl(const QString& objectName, const char* qtProperty) {
    // Property::Text is only a placeholder; the non-empty Qt property name selects the generic
    // path everywhere, and its name is the suffix, as in "Main.Spin_value".
    add(objectName, Property::Text, QByteArray(qtProperty), QString::fromLatin1(qtProperty));
}

void PlacementStorage::save() {
    savePlacement();
    saveControls();
    // The file is written once, after both parts are in the store.
    m_ini.save();
}

void PlacementStorage::restore() {
    // Controls come first, so the stored geometry is set after any control values, visibility
    // among them, have been applied.
    restoreControls();
    restorePlacement();
}

void PlacementStorage::savePlacement() {
    // The window may have been put into an MDI frame since the last use.
    followFrame();
    QWidget* window = frame();
    if (!window || m_placement == Placement::None)
        return;
    const Qt::WindowStates state = window->windowState();
    // Only a window in the normal state gives its current geometry; otherwise the geometry tracked
    // by the filter is saved.
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        m_normalGeometry = window->geometry();
    m_ini.setIntValue(m_section, leftKey, m_normalGeometry.x());
    m_ini.setIntValue(m_section, topKey, m_normalGeometry.y());
    m_ini.setIntValue(m_section, widthKey, m_normalGeometry.width());
    m_ini.setIntValue(m_section, heightKey, m_normalGeometry.height());
    if (m_placement == Placement::PositionAndState) {
        // Minimized is tested first, so a minimized window that was maximized stores 1; full
        // screen alone stores 0.
        const int stored = (state & Qt::WindowMinimized)   ? Minimized
                           : (state & Qt::WindowMaximized) ? Maximized
                                                           : Normal;
        m_ini.setIntValue(m_section, stateKey, stored);
    }
}

void PlacementStorage::restorePlacement() {
    followFrame();
    QWidget* window = frame();
    if (!window || m_placement == Placement::None)
        return;
    const int width = m_ini.intValue(m_section, widthKey, 0);
    const int height = m_ini.intValue(m_section, heightKey, 0);
    // A missing or zero width or height keeps the current geometry; a missing left or top keeps
    // the current position.
    if (width > 0 && height > 0) {
        QRect stored(m_ini.intValue(m_section, leftKey, window->x()),
                     m_ini.intValue(m_section, topKey, window->y()), width, height);
        // Only a top-level window is fitted to a screen; an MDI frame keeps the stored rectangle
        // as it is.
        if (window->isWindow())
            stored = fittedOnScreen(stored);
        const Qt::WindowStates state = window->windowState();
        // The state is cleared so setGeometry() sets the normal geometry, then the previous state
        // is put back.
        window->setWindowState(Qt::WindowNoState);
        window->setGeometry(stored);
        // Recorded here too, so a save before any move still writes the restored size.
        m_normalGeometry = stored;
        window->setWindowState(state);
    }
    // The state is applied only in PositionAndState mode and only when one was stored.
    if (m_placement != Placement::PositionAndState || !m_ini.contains(m_section, stateKey))
        return;
    switch (m_ini.intValue(m_section, stateKey, Normal)) {
    case Minimized:
        window->setWindowState(Qt::WindowMinimized);
        break;
    case Maximized:
        window->setWindowState(Qt::WindowMaximized);
        break;
    default:
        window->setWindowState(Qt::WindowNoState);
        break;
    }
}

void PlacementStorage::saveControls() {
    for (const Control& control : std::as_const(m_controls)) {
        if (!control.object)
            continue;
        const QString value = control.qtProperty.isEmpty()
                                  ? readValue(control.object, control.property)
                                  : control.object->property(control.qtProperty).toString();
        // Multi-line text goes into a section of its own rather than a single key.
        if (control.qtProperty.isEmpty() && control.property == Property::Lines)
            saveLines(control.key, value);
        else
            m_ini.setValue(m_section, control.key, value);
    }
}

void PlacementStorage::restoreControls() {
    for (const Control& control : std::as_const(m_controls)) {
        if (!control.object)
            continue;
        if (control.qtProperty.isEmpty() && control.property == Property::Lines) {
            // Lines are restored only when their section exists.
            if (m_ini.hasSection(control.key))
                writeValue(control.object, control.property, restoreLines(control.key));
            continue;
        }
        // A control with no stored key keeps its current value.
        if (!m_ini.contains(m_section, control.key))
            continue;
        const QString value = m_ini.value(m_section, control.key);
        if (control.qtProperty.isEmpty())
            writeValue(control.object, control.property, value);
        else
            writeQtProperty(control.object, control.qtProperty, value);
    }
}

// A text's lines go into a section of their own, "Count" and one "Item<n>" per line from 0,
// each read back exactly as written; an empty text leaves the section empty.
void PlacementStorage::saveLines(const QString& section, const QString& text) {
    m_ini.eraseSection(section);
    if (text.isEmpty())
        return;
    // Split on line feeds: "a\nb" stores Count=2, Item0=a, Item1=b; a trailing line feed adds an
    // empty last item.
    const QStringList lines = text.split(QLatin1Char('\n'));
    m_ini.setIntValue(section, countKey, int(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        m_ini.setValue(section, itemKey.arg(i), lines.at(i));
}

QString PlacementStorage::restoreLines(const QString& section) const {
    // A missing Count reads as 0 and gives an empty text.
    const int count = m_ini.intValue(section, countKey, 0);
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(m_ini.value(section, itemKey.arg(i)));
    // Joined with line feeds, the separator saveLines() split on.
    return lines.join(QLatin1Char('\n'));
}

// Compiled here rather than in the library's shared moc file, so linking this class pulls
// in nothing else.
