#pragma once

#include "core/settings_value.h"

#include <QMainWindow>
#include <QTimer>

class PlacementStorage;
class QLabel;
class QMdiSubWindow;
struct AppContext;

// The base of every child window of the main window's MDI area. It gives each window the
// shared pieces: its class name as objectName (the name "MDI Children" records), its help
// topic (F1), its placement kept in LayoutIni under its class name, a status bar whose
// first panel goes back to "Ready." 10 seconds after a message, the close query asked by
// the program's close sequence, and the optional 500 ms close poll of a deactivation value.
//
// A subclass builds its controls into its central widget, lists the control values it keeps
// with placement().addControl(), and may add status panels with statusBar()->addPermanentWidget().
class ChildWindow : public QMainWindow {
    Q_OBJECT
public:
    enum class StatusMode { Stay, ResetAfterDelay };
    static constexpr int StatusResetMs = 10000;
    static constexpr int DeactivationPollMs = 500;

    ChildWindow(AppContext& context, const QString& className, int helpTopic, QWidget* parent = nullptr);

    QString className() const { return objectName(); }
    int helpTopic() const;

    // The MDI frame the window sits in, once the host has placed it.
    QMdiSubWindow* subWindow() const;

    // The window's fallible loading, which the host runs once the window is built and before
    // it shows it. A failure raised here (or by the constructor) means the window cannot work
    // at all: the host reports it and the window does not open. A window that could load only
    // part of its data returns what went wrong; it opens with the rest and the host tells the
    // user once.
    virtual QString load() { return {}; }

    // Close query: may the window close now? Windows save their own state here. The close
    // sequence of the program asks every child first and closes none if one says no.
    virtual bool canClose() { return true; }

    // Closes the window for the end of the program: its state is saved, and a window that
    // would only minimize on a user's close really closes.
    void closeForExit();
    // Closes the window as the user's close box does (the MDI frame with it).
    void closeWindow();
    bool isClosingForExit() const { return m_closingForExit; }
    // The program is ending and closeForExit() follows: an answer a dialog of the window
    // gives from now on was not the user's, and no timer of the window starts new work.
    void prepareForExit() { m_closingForExit = true; }

    void showStatus(const QString& text, StatusMode mode = StatusMode::ResetAfterDelay);
    QString statusText() const;

    // Placement and listed control values in LayoutIni under the class name: the normal
    // position and the state (normal, minimized, maximized) of the MDI frame. The host
    // restores it before it first shows the window; closing saves it.
    PlacementStorage& placement() const { return *m_placement; }

    // Reads the deactivation value once: 1 means "close and let go of your tables"; the
    // window answers 2 and closes. Runs every 500 ms once enabled.
    void pollDeactivation();

protected:
    AppContext& context() const { return m_context; }

    // Writes 0 to the value and starts the close poll.
    void enableDeactivationPoll(const IntValue& value);
    // The answer to a close request: 2 is written and the window closes. A window that has
    // work to finish first (the diary packs its entries) answers once it is done.
    virtual void deactivate();
    void answerDeactivation();

    void closeEvent(QCloseEvent* event) override;

private:
    AppContext& m_context;
    PlacementStorage* m_placement = nullptr;
    QLabel* m_statusLabel = nullptr;
    QTimer m_statusTimer;
    QTimer m_deactivationTimer;
    IntValue m_deactivationValue;
    bool m_closingForExit = false;
};
