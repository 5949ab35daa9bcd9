/*
 * A stay-on-top notice of new mail, with a ten-second countdown, a sound and three buttons. The
 * constructor builds the layout and connects the timer and buttons through guardedConnect, handing
 * it the context's actions. Each showing resets the countdown, starts the one-second timer, plays
 * the sound and fills in the count. Each tick lowers the count and the dialog rejects itself at
 * zero, as the Remind button does at once. Run and Disable first stop the countdown, then accept
 * only when their work goes through; otherwise the dialog stays open with no countdown.
 */
#include "frm_new_mail.h"

#include "email_application.h"

#include "core/app_context.h"
#include "core/app_error.h"
#include "core/configuration.h"
#include "core/dialogs.h"
#include "core/guarded_slot.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/sound_player.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The & marks the keyboard mnemonic; a countdown of 7 gives "Remind me &next time(7)".
QString remindCaption(int countdown) {
    return u"Remind me &next time(%1)"_s.arg(countdown);
}
const QString remindPlain = u"Remind me &next time"_s;
} // namespace

TFrmNewMail::TFrmNewMail(AppContext& context, int count, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
    , m_count(count) {
    setObjectName(u"FrmNewMail"_s);
    setWindowTitle(u"Incoming e-mail"_s);

    auto* heading = new QLabel(u"Incoming Mail!"_s, this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    // The heading is 1.8 times the default point size.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.8);
    heading->setFont(headingFont);
    auto* picture = new QLabel(this);
    picture->setPixmap(QIcon::fromTheme(u"mail-unread"_s, style()->standardIcon(QStyle::SP_MessageBoxInformation))
                           .pixmap(48, 48));
    m_countLine = new QLabel(this);
    m_countLine->setObjectName(u"CountLabel"_s);

    m_runButton = new QPushButton(u"&Run default e-mail application"_s, this);
    m_runButton->setObjectName(u"RunButton"_s);
    m_runButton->setDefault(true);
    m_remindButton = new QPushButton(remindPlain, this);
    m_remindButton->setObjectName(u"RemindButton"_s);
    m_disableButton = new QPushButton(u"&Disable checking my e-mail box"_s, this);
    m_disableButton->setObjectName(u"DisableButton"_s);

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    auto* texts = new QVBoxLayout;
    texts->addWidget(heading);
    texts->addWidget(m_countLine);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    for (QPushButton* button : {m_runButton, m_remindButton, m_disableButton})
        layout->addWidget(button);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_countdownTimer.setObjectName(u"CountdownTimer"_s);
    // One-second ticks: from CountdownStart (10), the tenth tick brings the count to 0 and closes
    // the dialog.
    m_countdownTimer.setInterval(1000);
    MainWindowActions& errors = context.actions;
    guardedConnect(&m_countdownTimer, &QTimer::timeout, this, &TFrmNewMail::CountdownTimerTimer, errors);
    guardedConnect(m_runButton, &QPushButton::clicked, this, &TFrmNewMail::RunButtonClick, errors);
    guardedConnect(m_remindButton, &QPushButton::clicked, this, &TFrmNewMail::RemindButtonClick, errors);
    guardedConnect(m_disableButton, &QPushButton::clicked, this, &TFrmNewMail::DisableButtonClick, errors);
    move(100, 100);
}

void TFrmNewMail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Repeated on every showing, not only in the constructor, so each showing puts the dialog back
    // at the same place.
    move(100, 100);
    // Reset here, so a dialog shown again counts from 10 again instead of from where it stopped.
    m_countdown = CountdownStart;
    m_countdownTimer.start();
    m_remindButton->setText(remindCaption(m_countdown));
    playSound();
    m_countLine->setText(u"You have %1 new e-mail(s)"_s.arg(m_count));
    raise();
    activateWindow();
}

void TFrmNewMail::playSound() {
    if (!m_context.config.playSoundOnNewMail)
        return;
    // A sound that cannot be played is logged; the notice and its countdown go on.
    try {
        m_context.sounds.play(m_context.config.emailSoundFile);
    } catch (const AppError& error) {
        m_context.actions.logError(error.message());
    }
}

void TFrmNewMail::CountdownTimerTimer() {
    --m_countdown;
    m_remindButton->setText(remindCaption(m_countdown));
    // At 0 the timer is stopped before reject, so no further tick lowers the count below zero.
    // Closing this way is the same as pressing Remind.
    if (m_countdown <= 0) {
        m_countdownTimer.stop();
        reject();
    }
}

void TFrmNewMail::stopCountdown() {
    m_countdownTimer.stop();
    // Restores the caption without a number, so the button no longer shows a countdown that has
    // stopped.
    m_remindButton->setText(remindPlain);
}

void TFrmNewMail::RemindButtonClick() {
    m_countdownTimer.stop();
    reject();
}

void TFrmNewMail::DisableButtonClick() {
    // Stopped before asking, so the dialog cannot close itself while the question is open.
    // Answering No leaves it open with no countdown.
    stopCountdown();
    if (!m_context.dialogs.askYesNo(this, u"Confirm"_s, u"Are you sure want to disable e-mail checking?"_s))
        return;
    // Zero minutes means no timer checks. The configuration is then read back from the store, so
    // it holds exactly what the store now keeps.
    m_context.store.write(Settings::Pop3CheckMinutes, 0);
    m_context.config.pop3CheckMinutes = m_context.store.read(Settings::Pop3CheckMinutes);
    m_context.dialogs.inform(this, windowTitle(),
                             u"You can enable e-mail checking by \"Stuff/Preferences/E-mail Client\" page later"_s);
    accept();
}

void TFrmNewMail::RunButtonClick() {
    stopCountdown();
    // If the program cannot be started, the dialog stays open, with its countdown already stopped.
    if (runEmailApplication(m_context, this))
        accept();
}
