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
    for (QMdiSubWindow* frame : m_area.subWindowList()) {
        auto* window = qobject_cast<ChildWindow*>(frame->widget());
        if (window && window->className() == className && !window->isClosingForExit())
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
        window = findOrCreate(className, notice);
        if (!window)
            return nullptr;
        QMdiSubWindow* frame = window->subWindow();
        if (frame->isMinimized())
            frame->showNormal();
        frame->show();
        frame->raise();
        m_area.setActiveSubWindow(frame);
    }
    tellUser(window, notice);
    return window;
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
    QList<ChildWindow*> topmostFirst;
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
