#include "child_window_host.h"

#include "child_window.h"
#include "child_window_registry.h"
#include "placement_storage.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
// The hourglass for the time of one operation, also when it fails.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
} // namespace

ChildWindowHost::ChildWindowHost(QMdiArea& area, const ChildWindowRegistry& registry, AppContext& context)
    : m_area(area)
    , m_registry(registry)
    , m_context(context) {}

ChildWindow* ChildWindowHost::find(const QString& className) const {
    for (ChildWindow* window : windows()) {
        if (window->className() == className && !window->isClosingForExit())
            return window;
    }
    return nullptr;
}

ChildWindow* ChildWindowHost::create(const QString& className) {
    ChildWindow* window = m_registry.create(className, m_context);
    if (!window)
        return nullptr;
    if (window->windowType() != Qt::Widget) {
        // Its own window, kept with the main window's and above it.
        window->setParent(m_area.window(), window->windowFlags());
        m_topLevel.removeAll(nullptr);
        m_topLevel.append(window);
        window->placement().restore();
        return window;
    }
    QMdiSubWindow* frame = m_area.addSubWindow(window);
    frame->setObjectName(className + QStringLiteral("Frame"));
    window->placement().restore();
    frame->show();
    return window;
}

ChildWindow* ChildWindowHost::findOrCreate(const QString& className) {
    if (ChildWindow* existing = find(className))
        return existing;
    return create(className);
}

ChildWindow* ChildWindowHost::open(const QString& className) {
    WaitCursor hourglass;
    if (ChildWindow* existing = find(className)) {
        bringForward(existing);
        return existing;
    }
    ChildWindow* window = create(className);
    if (window && window->subWindow())
        bringForward(window);
    return window;
}

void ChildWindowHost::bringForward(ChildWindow* window) {
    QMdiSubWindow* frame = window->subWindow();
    if (!frame) {
        if (window->isMinimized())
            window->showNormal();
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    if (frame->isMinimized())
        frame->showNormal();
    frame->show();
    frame->raise();
    m_area.setActiveSubWindow(frame);
}

ChildWindow* ChildWindowHost::reopen(const QString& className) {
    if (!m_registry.isRegistered(className))
        return nullptr;
    return findOrCreate(className);
}

QList<ChildWindow*> ChildWindowHost::windows() const {
    // The top-level windows stand above the MDI area.
    QList<ChildWindow*> topmostFirst;
    for (const QPointer<ChildWindow>& window : m_topLevel) {
        if (window)
            topmostFirst.append(window);
    }
    const QList<QMdiSubWindow*> frames = m_area.subWindowList(QMdiArea::StackingOrder);
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        if (auto* window = qobject_cast<ChildWindow*>((*it)->widget()))
            topmostFirst.append(window);
    }
    return topmostFirst;
}

bool ChildWindowHost::queryClose() const {
    for (ChildWindow* window : windows()) {
        if (!window->canClose())
            return false;
    }
    return true;
}

void ChildWindowHost::prepareForExit() {
    for (ChildWindow* window : windows())
        window->prepareForExit();
}

void ChildWindowHost::closeAllForExit() {
    for (ChildWindow* window : windows())
        window->closeForExit();
}
