/*
 * Base for MDI child windows: a QMainWindow used as a plain widget inside a QMdiSubWindow frame,
 * with a status line, a deactivation value polled in the settings store, and a placement saved to
 * the layout file under the window's object name. restorePlacement() installs an event filter on
 * the frame so moves and resizes keep m_normalGeometry current, and closeEvent() saves it with the
 * window state. closeForExit() closes without asking canClose().
 */
#include "child_window.h"

#include "app_context.h"
#include "help_viewer.h"
#include "layout_ini.h"
#include "settings_store.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace {
const QString readyText = QStringLiteral("Ready.");
const QString leftKey = QStringLiteral("Left");
const QString topKey = QStringLiteral("Top");
const QString widthKey = QStringLiteral("Width");
const QString heightKey = QStringLiteral("Height");
const QString stateKey = QStringLiteral("WindowState");
enum StoredState { Normal = 0, Minimized = 1, Maximized = 2 };
} // namespace

ChildWindow::ChildWindow(AppContext& context, const QString& className, int helpTopic, QWidget* parent)
    : QMainWindow(parent, Qt::Widget)
    , m_context(context) {
    setObjectName(className);
    setAttribute(Qt::WA_DeleteOnClose);
    HelpViewer::setHelpTopic(this, helpTopic);

    m_statusLabel = new QLabel(readyText, this);
    m_statusLabel->setObjectName(QStringLiteral("StatusPanel0"));
    statusBar()->addWidget(m_statusLabel, 1);
    statusBar()->setSizeGripEnabled(false);

    m_statusTimer.setObjectName(QStringLiteral("StatusTimer"));
    m_statusTimer.setSingleShot(true);
    m_statusTimer.setInterval(StatusResetMs);
    // A single-shot timer puts "Ready." back StatusResetMs after a message shown with
    // ResetAfterDelay.
    connect(&m_statusTimer, &QTimer::timeout, this, [this] { m_statusLabel->setText(readyText); });

    m_deactivationTimer.setInterval(DeactivationPollMs);
    connect(&m_deactivationTimer, &QTimer::timeout, this, &ChildWindow::pollDeactivation);
}

int ChildWindow::helpTopic() const {
    return HelpViewer::helpTopic(this);
}

QMdiSubWindow* ChildWindow::subWindow() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void ChildWindow::closeForExit() {
    m_closingForExit = true;
    // Inside an MDI frame the frame is closed rather than the bare widget; m_closingForExit makes
    // closeEvent skip canClose().
    if (QMdiSubWindow* frame = subWindow())
        frame->close();
    else
        close();
}

void ChildWindow::showStatus(const QString& text, StatusMode mode) {
    m_statusLabel->setText(text);
    // Stay stops the reset timer, so the message remains until replaced.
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
    // 0 marks no request; pollDeactivation acts only on 1 and writes 2 before closing, so one
    // request closes the window once.
    m_context.store.write(value, 0);
    m_deactivationTimer.start();
}

void ChildWindow::pollDeactivation() {
    // An empty name means enableDeactivationPoll was never called.
    if (m_deactivationValue.name.isEmpty() || m_context.store.read(m_deactivationValue) != 1)
        return;
    m_deactivationTimer.stop();
    m_context.store.write(m_deactivationValue, 2);
    closeForExit();
}

void ChildWindow::attachToFrame() {
    // The flag keeps the event filter from being installed twice when restorePlacement runs again.
    if (m_frameAttached)
        return;
    if (QMdiSubWindow* frame = subWindow()) {
        frame->installEventFilter(this);
        m_frameAttached = true;
    }
}

void ChildWindow::restorePlacement() {
    attachToFrame();
    QMdiSubWindow* frame = subWindow();
    if (!frame)
        return;
    const LayoutIni& ini = m_context.layout;
    const QString section = objectName();
    // Width alone decides whether a stored placement exists; a missing Left or Top becomes 0 and a
    // missing Height the frame's current height. m_normalGeometry is set on both paths so a window
    // closed while minimized or maximized still saves a normal rectangle.
    if (ini.contains(section, widthKey)) {
        const QRect stored(ini.intValue(section, leftKey, 0), ini.intValue(section, topKey, 0),
                           ini.intValue(section, widthKey, frame->width()),
                           ini.intValue(section, heightKey, frame->height()));
        frame->setGeometry(stored);
        m_normalGeometry = stored;
    } else {
        m_normalGeometry = frame->geometry();
    }
    restoreControlValues();
    // WindowState 2 maximizes and 1 minimizes; any other value, or none, shows the frame normal.
    switch (ini.intValue(section, stateKey, Normal)) {
    case Minimized:
        frame->showMinimized();
        break;
    case Maximized:
        frame->showMaximized();
        break;
    default:
        frame->showNormal();
        break;
    }
}

void ChildWindow::savePlacement() {
    LayoutIni& ini = m_context.layout;
    const QString section = objectName();
    QMdiSubWindow* frame = subWindow();
    if (frame) {
        // A minimized or maximized frame's geometry is not its normal one, so the last normal
        // geometry tracked by eventFilter is written instead.
        if (!frame->isMinimized() && !frame->isMaximized())
            m_normalGeometry = frame->geometry();
        ini.setIntValue(section, leftKey, m_normalGeometry.x());
        ini.setIntValue(section, topKey, m_normalGeometry.y());
        ini.setIntValue(section, widthKey, m_normalGeometry.width());
        ini.setIntValue(section, heightKey, m_normalGeometry.height());
        ini.setIntValue(section, stateKey,
                        frame->isMinimized()   ? Minimized
                        : frame->isMaximized() ? Maximized
                                               : Normal);
    }
    saveControlValues();
    ini.save();
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    // Outside an exit close, canClose() may refuse and the window stays open; placement is saved
    // only when the close is accepted.
    if (!m_closingForExit && !canClose()) {
        event->ignore();
        return;
    }
    savePlacement();
    event->accept();
}

bool ChildWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only moves and resizes of a frame in normal state update m_normalGeometry.
    if (watched == subWindow() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        const QMdiSubWindow* frame = subWindow();
        if (!frame->isMinimized() && !frame->isMaximized())
            m_normalGeometry = frame->geometry();
    }
    return QMainWindow::eventFilter(watched, event);
}
