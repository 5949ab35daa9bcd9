/*
 * Builds the exit confirmation as a fixed-size, stay-on-top dialog placed on its screen. Each of
 * the three buttons stores its answer and then accepts, so exec() returns Accepted for every
 * choice and callers must read answer() to tell them apart. The check box writes its inverted
 * state to the store on every click, with no wait for the dialog to close.
 */
#include "frm_close_screen.h"

#include "core/settings_names.h"
#include "core/settings_store.h"
#include "widgets/dialog_frame.h"
#include "widgets/help_viewer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFrmCloseScreen::TFrmCloseScreen(SettingsStore& store, QWidget* parent)
    : QDialog(parent, DialogFrame::windowFlags(Qt::WindowStaysOnTopHint))
    , m_store(store) {
    setObjectName(QStringLiteral("TFrmCloseScreen"));
    setWindowTitle(QStringLiteral("Exit - Quillory"));
    HelpViewer::setHelpTopic(this, HelpTopic);

    auto* first =
        new QLabel(QStringLiteral("After exit, you won't be able to be notified by any event of Quillory."));
    auto* second =
        new QLabel(QStringLiteral("It is recommended to minimize to tray. Are you still want to exit ?"));
    m_dontAskBox = new QCheckBox(QStringLiteral("Don't ask for this again"));
    m_dontAskBox->setObjectName(QStringLiteral("DontAskCheckBox"));

    m_yesButton = new QPushButton(QStringLiteral("&Yes"));
    m_yesButton->setObjectName(QStringLiteral("YesButton"));
    m_yesButton->setDefault(true);
    m_minimizeButton = new QPushButton(QStringLiteral("&Minimize to Tray"));
    m_minimizeButton->setObjectName(QStringLiteral("MinimizeButton"));
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"));
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_yesButton);
    buttons->addWidget(m_minimizeButton);
    buttons->addWidget(m_cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(m_dontAskBox);
    layout->addLayout(buttons);
    // With SetFixedSize the dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_yesButton, &QPushButton::clicked, this, [this] { finishWith(ExitAnswer); });
    connect(m_minimizeButton, &QPushButton::clicked, this, [this] { finishWith(MinimizeAnswer); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { finishWith(CancelAnswer); });
    // A checked box means "don't ask", so Confirm Terminate is written as its inverse; clicked
    // fires for user toggles only, not for setChecked().
    connect(m_dontAskBox, &QCheckBox::clicked, this,
            [this](bool checked) { m_store.write(Settings::ConfirmTerminate, !checked); });

    // Centred on the desktop rather than on the (possibly hidden) main window.
    adjustSize();
    // adjustSize() before this gives rect() its final size, so the centre offset is right; without
    // a screen the dialog stays where it was placed.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmCloseScreen::finishWith(Answer answer) {
    m_answer = answer;
    // accept() ends the dialog for every answer; only m_answer tells them apart.
    accept();
}

void TFrmCloseScreen::keyPressEvent(QKeyEvent* event) {
    // Esc is the Cancel button; the dialog's own close box also leaves Cancel as the answer.
    if (event->key() == Qt::Key_Escape) {
        // Handled here instead of by QDialog's default, which would reject; through finishWith,
        // Esc ends the dialog exactly as the Cancel button does.
        finishWith(CancelAnswer);
        return;
    }
    QDialog::keyPressEvent(event);
}
