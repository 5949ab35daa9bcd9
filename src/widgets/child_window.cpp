/*
 * Implements the shared behaviour of the MDI child windows. The constructor names the window,
 * records its help topic, creates its placement storage and a status bar whose label goes back to
 * the ready text on a single-shot timer. Closing goes through closeWindow, which closes the MDI
 * frame when there is one. closeEvent asks canClose unless closeForExit has set m_closingForExit,
 * and saves the placement only on an accepted close. Once enabled, the deactivation poll reads a
 * settings value every DeactivationPollMs; on DeactivationRequested it stops, closes for exit and
 * writes DeactivationDone.
 */
#include "child_window.h"

#include "core/app_context.h"
#include "core/guarded_slot.h"
#include "help_viewer.h"
#include "placement_storage.h"
#include "core/settings_names.h"
#include "core/settings_store.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace {
const QString readyText = QStringLiteral("Ready.");
} // namespace

ChildWindow::ChildWindow(AppContext& context, const QString& className, int helpTopic, QWidget* parent)
    : QMainWindow(parent, Qt::Widget)
    , m_context(context)
    , m_statusTimer(this) { // a child, so tests find it by name
    setObjectName(className);
    // An accepted close deletes the window, so closeEvent is where its placement must be saved.
    setAttribute(Qt::WA_DeleteOnClose);
    HelpViewer::setHelpTopic(this, helpTopic);
    m_placement =
        new PlacementStorage(context.layout, this, className, PlacementStorage::Placement::PositionAndState);

    m_statusLabel = new QLabel(readyText, this);
    m_statusLabel->setObjectName(QStringLiteral("StatusPanel0"));
    statusBar()->addWidget(m_statusLabel, 1);
    statusBar()->setSizeGripEnabled(false);

    m_statusTimer.setObjectName(QStringLiteral("StatusTimer"));
    m_statusTimer.setParent(this); // found by name; as a member it is gone before the window
    m_statusTimer.setSingleShot(true);
    m_statusTimer.setInterval(StatusResetMs);
    // start() restarts a running timer, so the ready text returns StatusResetMs after the latest
    // reset-mode message, not after the first one.
    connect(&m_statusTimer, &QTimer::timeout, this, [this] { m_statusLabel->setText(readyText); });

    m_deactivationTimer.setInterval(DeactivationPollMs);
    guardedConnect(&m_deactivationTimer, &QTimer::timeout, this, &ChildWindow::pollDeactivation,
                   context.actions);
}

int ChildWindow::helpTopic() const {
    return HelpViewer::helpTopic(this);
}

QMdiSubWindow* ChildWindow::subWindow() const {
    // nullptr while the window's parent is not a QMdiSubWindow, as for a window kept as a
    // top-level dialog.
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void ChildWindow::closeForExit() {
    // Set before the close so closeEvent skips the close query and subclasses see
    // isClosingForExit() while they close.
    m_closingForExit = true;
    closeWindow();
}

void ChildWindow::closeWindow() {
    // Closing the frame takes the MDI frame down with the window; a window without a frame closes
    // itself.
    if (QMdiSubWindow* frame = subWindow())
        frame->close();
    else
        close();
}

void ChildWindow::showStatus(const QString& text, StatusMode mode) {
    m_statusLabel->setText(text);
    // Stay stops a pending reset, so an earlier message's timer cannot replace this text with the
    // ready text.
    if (mode == StatusMode::ResetAfterDelay)
        m_statusTimer.start();
    else
        m_statusTimer.stop();
}

QString ChildWindow::statusText() const {
    return m_statusLabel->text();
}

void ChildWindow::enableDeactivationPoll(const IntValue& value) {
    m_deactivationValue = value;
    // Writing DeactivationIdle first means a request left in the value from before does not close
    // the window on the first poll.
    m_context.store.write(value, Settings::DeactivationIdle);
    m_deactivationTimer.start();
}

void ChildWindow::pollDeactivation() {
    // A value with no name means nothing to watch; any value other than DeactivationRequested
    // leaves the window open.
    if (m_deactivationValue.name.isEmpty() ||
        m_context.store.read(m_deactivationValue) != Settings::DeactivationRequested)
        return;
    // Stopped before deactivate(), so a subclass that answers later is not asked again on the next
    // tick.
    m_deactivationTimer.stop();
    deactivate();
}

// The window is closed (and its state saved) before the answer, so a backup that sees 2
// finds everything the window kept already written.
void ChildWindow::deactivate() {
    closeForExit();
    answerDeactivation();
}

void ChildWindow::answerDeactivation() {
    m_context.store.write(m_deactivationValue, Settings::DeactivationDone);
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    // A close for exit skips the query; the program's close sequence has already asked every child
    // through the host.
    if (!m_closingForExit && !canClose()) {
        event->ignore();
        return;
    }
    m_placement->save();
    event->accept();
}
