/*
 * A stay-on-top notice that steps through the contacts BirthdayCheck finds for today, one at a
 * time. load() records the check date and runs the check on a worker thread; checkFinished()
 * closes the window if nothing was found, or otherwise plays the sound and shows the first
 * contact. m_found and m_shown hold the state: showContact() fills the labels for one slot, and
 * the dismiss button steps through the slots. The call and details buttons hand the shown
 * contact's record number to other windows through the settings store.
 */
#include "frm_birthday_reminder.h"

#include "contact_tables.h"
#include "core/app_context.h"
#include "core/app_error.h"
#include "core/app_folders.h"
#include "core/clock.h"
#include "core/configuration.h"
#include "core/guarded_slot.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "core/sound_player.h"
#include "widgets/dialog_frame.h"
#include "widgets/font_scale.h"

#include <QDir>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {
const QString dismissText = u"&Dismiss"_s;

QPushButton* button(const QString& name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
} // namespace

TFrmBirthDayReminder::TFrmBirthDayReminder(AppContext& context)
    : ChildWindow(context, className(), HelpTopic) {
    setWindowFlags(DialogFrame::windowFlags(Qt::WindowStaysOnTopHint));
    setWindowTitle(u"Birthday Reminder"_s);
    statusBar()->hide();

    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(u"NameLabel"_s);
    QFont bold = m_nameLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_nameLabel->setFont(bold);
    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(u"TextLabel"_s);
    m_interests = new QPlainTextEdit(this);
    m_interests->setObjectName(u"InterestsMemo"_s);
    m_interests->setAccessibleName(u"Interests"_s);
    m_interests->setReadOnly(true);
    m_interests->setStyleSheet(u"QPlainTextEdit { color: white; background-color: #202830; }"_s);
    m_callButton = button(u"CallButton"_s, this);
    m_detailsButton = button(u"DetailsButton"_s, this);
    m_dismissButton = button(u"DismissButton"_s, this);
    m_dismissButton->setText(dismissText);
    m_dismissButton->setDefault(true);

    auto* texts = new QVBoxLayout;
    texts->addWidget(m_nameLabel);
    texts->addWidget(m_textLabel);
    texts->addWidget(m_interests, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_callButton, m_detailsButton, m_dismissButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->addLayout(texts, 1);
    layout->addLayout(buttons);
    setCentralWidget(central);
    resize(FontScale::scaled(QSize(460, 200), this));

    MainWindowActions& errors = context.actions;
    guardedConnect(m_callButton, &QPushButton::clicked, this, &TFrmBirthDayReminder::CallButtonClick, errors);
    guardedConnect(m_detailsButton, &QPushButton::clicked, this, &TFrmBirthDayReminder::DetailsButtonClick, errors);
    guardedConnect(m_dismissButton, &QPushButton::clicked, this, &TFrmBirthDayReminder::DismissButtonClick, errors);
}

ChildWindow* TFrmBirthDayReminder::create(AppContext& context) {
    return new TFrmBirthDayReminder(context);
}

QString TFrmBirthDayReminder::load() {
    AppContext& app = context();
    const QDate today = app.clock.today();
    // The daily trigger stays quiet until the date changes, whatever the check finds.
    app.store.write(Settings::LastBirthdayCheck, today);
    // m_checking stays true until checkFinished() runs.
    m_checking = true;
    const QString path = QDir(app.folders.dataDir()).filePath(ContactTables::contactsFile);
    auto* watcher = new QFutureWatcher<BirthdayCheck::Result>(this);
    // The handler schedules the watcher's deletion and runs checkFinished() through runGuarded,
    // which hands any error to context().actions.
    connect(watcher, &QFutureWatcher<BirthdayCheck::Result>::finished, this, [this, watcher] {
        watcher->deleteLater();
        runGuarded(context().actions, [this, watcher] { checkFinished(watcher->result()); });
    });
    // Contacts.dat is read on a worker thread, with today's date fixed when the check starts.
    watcher->setFuture(QtConcurrent::run(&BirthdayCheck::run, path, today));
    return {};
}

void TFrmBirthDayReminder::checkFinished(const BirthdayCheck::Result& result) {
    m_checking = false;
    m_found = result.contacts;
    // A check error is reported, yet any contacts the check did find are still shown.
    if (!result.error.isEmpty())
        context().actions.reportError(result.error);
    if (m_found.isEmpty()) {
        // If nothing was found, the window closes without ever being shown.
        closeWindow();
        return;
    }
    playSound();
    showContact(0);
    show();
    raise();
    activateWindow();
}

void TFrmBirthDayReminder::playSound() {
    const Configuration& config = context().config;
    if (!config.playSoundOnBirthday)
        return;
    try {
        context().sounds.play(config.birthdaySoundFile);
    } catch (const AppError& error) {
        // The notice matters more than its sound: it shows all the same.
        context().actions.logError(error.message());
    }
}

void TFrmBirthDayReminder::showContact(int slot) {
    m_shown = slot;
    const BirthdayContact& contact = m_found.at(slot);
    // Only the exact text "Male" gets the male wording; any other gender, including an empty one,
    // gets the female wording.
    const bool male = contact.gender == u"Male"_s;
    // The age is worked out against the clock's date at the moment each contact is shown.
    const QString age = QString::number(BirthdayCheck::age(contact.birthDate, context().clock.today()));
    m_nameLabel->setText(contact.firstName + u' ' + contact.surName + u" has a birthday!"_s);
    m_callButton->setText(male ? u"&Call Him"_s : u"&Call Her"_s);
    m_detailsButton->setText(male ? u"&See His Details"_s : u"&See Her Details"_s);
    m_textLabel->setText((male ? u"He"_s : u"She"_s) + u" is now "_s + age + u" years old. "_s +
                         u"If you would like to buy"_s + u'\n' + (male ? u"him a gift, his"_s : u"her a gift, her"_s) +
                         u" interests here may help you:"_s);
    // The interests list joins its lines with CR LF.
    QString interests = contact.interests;
    interests.replace(u"\r\n"_s, u"\n"_s);
    m_interests->setPlainText(interests.isEmpty() ? u"Not available"_s : interests);
    updateDismissButton();
}

void TFrmBirthDayReminder::updateDismissButton() {
    // Example: with three contacts found and slot 0 shown, 2 are left, so the button reads "&Next
    // (2)". At slot 2 it goes back to "&Dismiss".
    const qsizetype left = m_found.size() - 1 - m_shown;
    m_dismissButton->setText(left > 0 ? u"&Next ("_s + QString::number(left) + u')' : dismissText);
}

void TFrmBirthDayReminder::DismissButtonClick() {
    // At the last contact the button closes the window; before that, it advances one slot.
    if (m_shown + 1 >= m_found.size()) {
        closeWindow();
        return;
    }
    showContact(m_shown + 1);
}

void TFrmBirthDayReminder::CallButtonClick() {
    // The record number is stored under CallTask before "QuickDialEvent" runs, so the value is in
    // the store when that command starts.
    context().store.write(Settings::CallTask, m_found.at(m_shown).recordNumber);
    context().actions.runAction(u"QuickDialEvent"_s);
}

void TFrmBirthDayReminder::DetailsButtonClick() {
    // Uses the same hand-over as the call button, under DetailsTask for the Contact Manager.
    context().store.write(Settings::DetailsTask, m_found.at(m_shown).recordNumber);
    context().actions.runAction(u"ContactManagerEvent"_s);
}

void TFrmBirthDayReminder::showEvent(QShowEvent* event) {
    ChildWindow::showEvent(event);
    // Centred on the desktop, wherever it was last time.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The window is centred after the base showEvent, on the primary screen's available area;
        // with no primary screen, its position is left as it is.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
