#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class ChildWindow;
class ChildWindowRegistry;
class QMdiArea;
struct AppContext;

// The child windows of the main window, at most one window per class. They live in its MDI
// area, except a window that made itself a dialog (a pop-up such as the birthday notice that
// stays on top). Such a window is owned by the main window, and a new one shows itself when it
// has something to show.
class ChildWindowHost {
public:
    ChildWindowHost(QMdiArea& area, const ChildWindowRegistry& registry, AppContext& context);

    ChildWindow* find(const QString& className) const;

    // Opens the window of the class: the existing one or a new one, set to normal when it is
    // minimized, shown and brought forward (a new top-level one shows itself). Shows the
    // hourglass meanwhile. nullptr when the class cannot be opened in this build or the
    // window cannot be loaded (reported).
    ChildWindow* open(const QString& className);

    // Re-creates a window recorded at the last exit, shown in its stored state (a window
    // saved minimized comes back minimized). Unregistered names are skipped (nullptr).
    ChildWindow* reopen(const QString& className);

    // Open child windows, the topmost first.
    QList<ChildWindow*> windows() const;

    // The close query of every open child; false as soon as one refuses.
    bool queryClose() const;
    // Tells every child that the program is ending, ahead of closeAllForExit().
    void prepareForExit();
    // Closes every child for the end of the program (each saves its state).
    void closeAllForExit();

private:
    // The window of the class, built and loaded when it is new. A window that cannot be built
    // or loaded is reported and nullptr returned; `notice` receives what a window that loaded
    // only part of its data says about the rest.
    ChildWindow* findOrCreate(const QString& className, QString& notice);
    void tellUser(ChildWindow* window, const QString& notice);
    void bringForward(ChildWindow* window);

    QMdiArea& m_area;
    const ChildWindowRegistry& m_registry;
    AppContext& m_context;
    QList<QPointer<ChildWindow>> m_topLevel;
};
