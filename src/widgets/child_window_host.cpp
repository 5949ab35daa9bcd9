#include "child_window_host.h"

#include "child_window.h"
#include "child_window_registry.h"
#include "placement_storage.h"
#include "core/app_context.h"
#include "core/dialogs.h"
#include "core/guarded_slot.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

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

ChildWindow* ChildWindowHost::findOrCreate(const QString& className, QString& notice) {
    if (ChildWindow* existing = find(className))
        return existing;
    // One window's data that cannot be opened costs that window, not the program.
    std::unique_ptr<ChildWindow> built;
    bool loaded = false;
    runGuarded(m_context.actions, [&] {
        built.reset(m_registry.create(className, m_context));
        if (built)
            notice = built->load();
        loaded = true;
    });
    if (!built || !loaded)
        return nullptr;
    ChildWindow* window = built.release();
    // Every window without a parent is a Qt::Window until it is placed in the area; one that
    // made itself a dialog (a notice that stays on top) keeps a window of its own, owned by the
    // main window and above it.
    if (window->windowType() == Qt::Dialog) {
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

ChildWindow* ChildWindowHost::open(const QString& className) {
    QString notice;
    ChildWindow* window = nullptr;
    {
        WaitCursor hourglass;
        const bool isNew = !find(className);
        window = findOrCreate(className, notice);
        if (!window)
            return nullptr;
        // A new top-level window shows itself when it has something to show.
        if (!isNew || window->subWindow())
            bringForward(window);
    }
    tellUser(window, notice);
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
    QString notice;
    ChildWindow* window = findOrCreate(className, notice);
    tellUser(window, notice);
    return window;
}

void ChildWindowHost::tellUser(ChildWindow* window, const QString& notice) {
    if (!window || notice.isEmpty())
        return;
    m_context.actions.logError(notice);
    m_context.actions.runModal([&] { m_context.dialogs.warn(window, window->windowTitle(), notice); });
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
