/*
 * Builds and runs the pop-up for a fired schedule event. The constructor calls buildPages() to
 * make a stacked widget with one page per kind, fills in only the page of the event's own kind,
 * adds the answer row and sizes the dialog from pageTexts. On the first showEvent() it centres
 * itself on the primary screen and plays the kind's sound. Later shows do neither. remindAgain()
 * stores the spin box's minutes and accepts. Dismiss and call() reject and leave snoozeMinutes()
 * at 0.
 */
#include "frm_schedule_popup.h"

#include "call_contact.h"
#include "core/app_context.h"
#include "core/app_error.h"
#include "core/configuration.h"
#include "core/sound_player.h"
#include "widgets/dialog_frame.h"
#include "widgets/font_scale.h"
#include "widgets/help_viewer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// One row per page: the page's object name, the window caption, the unscaled dialog height and the
// lead text of the label. The reminder page is taller (249) because it holds a memo, not a single
// label.
struct PageText {
    QString page;
    QString caption;
    int height;
    QString label; // followed by the event's name; empty for the note page
};
// In the order of ScheduleKinds::all().
const PageText pageTexts[] = {
    {u"Reminder"_s, u"Reminder Note"_s, 249, {}},
    {u"Meet"_s, u"Appointment Note"_s, 80, u"You have an appointment with "_s},
    {u"Call"_s, u"Call Note"_s, 80, u"You should now call "_s},
    {u"Business"_s, u"Business Note"_s, 80, u"You have a business meeting with "_s},
};
// Page indexes, equal to the kinds' positions in ScheduleKinds::all() and in pageTexts.
constexpr int reminderPage = 0;
constexpr int callPage = 2;
} // namespace

// ScheduleKinds::indexOf() gives -1 for an unknown kind, and std::max turns that into 0. So such
// an event shows as a Reminder, and pageTexts[m_kind] and soundFile()'s table stay in range.
TFrmSchedulePopup::TFrmSchedulePopup(AppContext& context, const ScheduleEvent& event, QWidget* parent)
    : QDialog(parent, DialogFrame::windowFlags(Qt::WindowStaysOnTopHint))
    , m_context(context)
    , m_event(event)
    , m_kind(std::max(0, ScheduleKinds::indexOf(event.kind))) {
    setObjectName(u"TFrmSchedulePopup"_s);
    setModal(true);
    HelpViewer::setHelpTopic(this, 6);
    buildPages();

    auto* remind = new QPushButton(u"&Remind me Again"_s, this);
    remind->setObjectName(u"RemindAgainButton"_s);
    m_minutes = new QSpinBox(this);
    m_minutes->setObjectName(u"MinutesSpinEdit"_s);
    m_minutes->setAccessibleName(u"Minutes until the reminder comes again"_s);
    // The lowest value is 1, so a snooze never returns 0, which snoozeMinutes() reserves for
    // dismissed.
    m_minutes->setRange(1, 60);
    m_minutes->setValue(5);
    auto* dismiss = new QPushButton(u"&Dismiss"_s, this);
    dismiss->setObjectName(u"DismissButton"_s);
    connect(remind, &QPushButton::clicked, this, &TFrmSchedulePopup::remindAgain);
    connect(dismiss, &QPushButton::clicked, this, &QDialog::reject);
    // With auto-default off, a focused button does not take Enter. Only the Call button, set
    // default on a call's page, answers Enter.
    for (QPushButton* button : {remind, dismiss})
        button->setAutoDefault(false);

    auto* answers = new QHBoxLayout;
    answers->addWidget(remind);
    answers->addWidget(m_minutes);
    answers->addWidget(new QLabel(u"minutes later"_s, this));
    answers->addStretch();
    answers->addWidget(dismiss);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(answers);

    const PageText& text = pageTexts[m_kind];
    m_pages->setCurrentIndex(m_kind);
    setWindowTitle(text.caption);
    // The width is 440 and the height is the kind's height, both scaled to the font. The height
    // never drops below what the layout needs, so an 80-high call page still fits the answer row.
    resize(FontScale::scaled(440, this),
           std::max(FontScale::scaled(text.height, this), minimumSizeHint().height()));
}

// All four pages are built so that stack index equals kind, but only the event's own page gets
// text. For a Call named "Ann", the label reads "You should now call Ann".
void TFrmSchedulePopup::buildPages() {
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(u"Notebook"_s);
    for (int kind = 0; kind < 4; ++kind) {
        const PageText& text = pageTexts[kind];
        auto* page = new QWidget;
        page->setObjectName(text.page);
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        if (kind == reminderPage) {
            auto* memo = new QPlainTextEdit(page);
            memo->setObjectName(u"ReminderMemo"_s);
            memo->setAccessibleName(u"Note"_s);
            memo->setReadOnly(true);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            memo->setPlainText(kind == m_kind ? m_event.name : QString());
            layout->addWidget(memo);
        } else {
            auto* label = new QLabel(kind == m_kind ? text.label + m_event.name : QString(), page);
            label->setObjectName(text.page + u"Label"_s);
            label->setWordWrap(true);
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
            layout->addWidget(label, 1);
        }
        if (kind == callPage) {
            auto* callButton = new QPushButton(u"C&all"_s, page);
            callButton->setObjectName(u"CallButton"_s);
            // Only on a call's own page does the Call button become the default, so Enter places
            // the call.
            callButton->setDefault(kind == m_kind);
            connect(callButton, &QPushButton::clicked, this, &TFrmSchedulePopup::call);
            layout->addWidget(callButton);
        }
        m_pages->addWidget(page);
    }
}

// The configured sound path for the kind, in the order of ScheduleKinds::all().
QString TFrmSchedulePopup::soundFile() const {
    const Configuration& config = m_context.config;
    const QString* files[] = {&config.reminderSound, &config.appointmentSound, &config.callSound,
                              &config.businessSound};
    return *files[m_kind];
}

void TFrmSchedulePopup::playSound() {
    // The sound plays only when the event's sound field is exactly "Yes".
    if (!m_event.playsSound())
        return;
    try {
        m_context.sounds.play(soundFile());
    } catch (const AppError& error) {
        // A broken sound file must not swallow the reminder.
        Q_EMIT soundFailed(error.message());
    }
}

void TFrmSchedulePopup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The guard keeps a hide and re-show from moving the dialog or replaying the sound.
    if (m_shown)
        return;
    m_shown = true;
    // Without a primary screen the window system places the dialog. Otherwise the centres are made
    // to coincide: a 440×249 dialog on a 1920×1040 area at the origin moves to (959−219, 519−124)
    // = (740, 395).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    playSound();
}

void TFrmSchedulePopup::remindAgain() {
    // The minutes are saved before accept(), so the caller reads them after exec() returns.
    m_snoozeMinutes = m_minutes->value();
    accept();
}

void TFrmSchedulePopup::call() {
    // The event's name is handed to Quick Dial. reject() then leaves snoozeMinutes() at 0, so the
    // event counts as dismissed.
    CallContact::handToQuickDial(m_context, m_event.name);
    reject();
}
