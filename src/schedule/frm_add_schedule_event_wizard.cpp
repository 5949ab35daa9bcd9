/*
 * Builds the schedule event wizard's pages in the order of the Page enum, so page numbers from
 * currentPage and setPage can be compared with it. The kind radio buttons decide the path: from
 * the date and time page, Next jumps to the reminder page or to one of the three person pages.
 * Back from a person page returns to the date and time page. The person edits and pickers are
 * indexed by kind minus one. Finish writes the event into the add or modify hand-off value and
 * closes.
 */
#include "frm_add_schedule_event_wizard.h"

#include "contacts/contact_picker.h"
#include "core/app_context.h"
#include "core/app_folders.h"
#include "core/dialogs.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "schedule_store.h"
#include "widgets/wizard_frame_time_fields.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString welcomeText = u"This wizard helps you schedule an event for Quillory\nto perform.\n\n"
                            u"Now follow the steps and have your event scheduled.\n\n"
                            u"Click \"Next\" to continue."_s;
// The reminder is the first kind in ScheduleKinds::all(), as kindPages shows. Kinds 1 to 3 are
// people, and they use m_person and m_pickers at kind minus one.
constexpr int reminderKind = 0;
// The page of each kind, in the order of ScheduleKinds::all().
constexpr TFrmAddScheduleEventWizard::Page kindPages[] = {
    TFrmAddScheduleEventWizard::ReminderPage, TFrmAddScheduleEventWizard::MeetPage,
    TFrmAddScheduleEventWizard::CallPage, TFrmAddScheduleEventWizard::MeetingPage};
} // namespace

// In modify mode the fields are prefilled from the event numbered by "Schedule Selected Event".
// Otherwise they start empty, with Play Sound checked.
TFrmAddScheduleEventWizard::TFrmAddScheduleEventWizard(AppContext& context, QWidget* parent)
    : WizardFrame(context, u"TFrmAddScheduleEventWizard"_s, 6, welcomeText, parent) {
    m_modifying = context.store.read(Settings::ScheduleSelection) == u"Modify"_s;
    setWindowTitle(m_modifying ? u"Modify Schedule Event Wizard"_s : u"Add Schedule Event Wizard"_s);

    // The pages must be added in Page enum order, from KindPage on, because kindPages, next() and
    // back() address them by those numbers.
    addPage(buildKindPage());
    addPage(buildDateTimePage());
    addPage(buildReminderPage());
    addPage(buildPersonPage(MeetPage, u"I will meet "_s, u"Meet"_s, u" Pick from Contacts "_s));
    addPage(
        buildPersonPage(CallPage, u"I will call this number/person"_s, u"Call"_s, u" Pick from Contacts "_s));
    addPage(buildPersonPage(MeetingPage, u"I will have a meeting with"_s, u"Meeting"_s,
                            u" Pick from Contacts (Colleagues Category Only) "_s));
    for (ContactPicker* picker : m_pickers) {
        keepInLayout(picker->byNameButton());
        keepInLayout(picker->bySurnameButton());
    }

    // This must run after every page is built, because prefill touches the radio buttons, the
    // note, the person edits and the time fields.
    if (m_modifying)
        prefill(context.store.read(Settings::ScheduleSelectedEvent));
}

// The radio buttons go into m_kinds in the order of ScheduleKinds::all(), so a button's index is
// its kind index. Each button's object name is the kind's name followed by "Radio".
QWidget* TFrmAddScheduleEventWizard::buildKindPage() {
    const QStringList texts{u"Just remind me, I want to state what I need. (Reminder)"_s,
                            u"I will meet someone. (Appointment)"_s, u"I will call someone. (Call)"_s,
                            u"I'm going to have a meeting (business)."_s};
    return radioGroupPage(
        u"KindPage"_s, u" Schedule Event Kind "_s, u"KindRadioGroup"_s, texts,
        [](int index) -> QString { return ScheduleKinds::all().at(index) + u"Radio"_s; }, m_kinds);
}

// Next stays disabled until the time fields are filled. Every change of the fields checks this
// again.
QWidget* TFrmAddScheduleEventWizard::buildDateTimePage() {
    auto* page = new QWidget;
    page->setObjectName(u"DateTimePage"_s);
    m_when = new WizardTimeFields(context().tick, context().clock, page);
    m_playSound = new QCheckBox(u"Play Sound"_s, page);
    m_playSound->setObjectName(u"PlaySoundCheckBox"_s);
    m_playSound->setChecked(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wrappedLabel(
        u"State the time and date you want to be warned on.\n\nThen click \"Next\" to continue."_s, page));
    layout->addWidget(m_when);
    layout->addWidget(m_playSound);
    layout->addStretch();
    connect(m_when, &WizardTimeFields::changed, this,
            [this] { nextButton()->setEnabled(m_when->isFilled()); });
    return page;
}

// The tab key moves the focus instead of typing a tab. Each edit of the note decides again whether
// Finish is allowed.
QWidget* TFrmAddScheduleEventWizard::buildReminderPage() {
    auto* page = new QWidget;
    page->setObjectName(u"ReminderPage"_s);
    m_note = new QPlainTextEdit(page);
    m_note->setObjectName(u"ReminderMemo"_s);
    m_note->setAccessibleName(u"Reminder note"_s);
    m_note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_note->setTabChangesFocus(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(u"State your reminder note:"_s, page));
    layout->addWidget(m_note, 1);
    connect(m_note, &QPlainTextEdit::textChanged, this, &TFrmAddScheduleEventWizard::updateFinish);
    return page;
}

// The kind index follows from the page: MeetPage gives 1, CallPage 2 and MeetingPage 3. These are
// stored in slots 0 to 2.
QWidget* TFrmAddScheduleEventWizard::buildPersonPage(int pageIndex, const QString& text,
                                                     const QString& prefix, const QString& pickerTitle) {
    const int kindIndex = pageIndex - MeetPage + 1;
    auto* page = new QWidget;
    page->setObjectName(prefix + u"Page"_s);
    auto* edit = new QLineEdit(page);
    edit->setObjectName(prefix + u"Edit"_s);
    edit->setAccessibleName(text.trimmed());
    // Without the contact table the person is typed by hand.
    auto* picker =
        new ContactPicker(pickerTitle, prefix, ContactSource::open(context().folders.dataDir()), page);
    m_person[kindIndex - 1] = edit;
    m_pickers[kindIndex - 1] = picker;

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(text, page));
    row->addWidget(edit, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(picker, 1);
    connect(edit, &QLineEdit::textChanged, this, &TFrmAddScheduleEventWizard::updateFinish);
    // A pick goes to the edit of the kind checked at that moment, which is the kind whose page is
    // open.
    connect(picker, &ContactPicker::picked, this,
            [this](const QString& fullName) { takePick(kind(), fullName); });
    return page;
}

// A stored kind that is none of the known ones checks no radio button and fills no name. Only the
// date, the time and the sound are restored.
void TFrmAddScheduleEventWizard::prefill(int number) {
    const ScheduleEvent stored = ScheduleStore::readRecord(context().store, number);
    const int storedKind = ScheduleKinds::indexOf(stored.kind);
    if (storedKind >= 0)
        m_kinds.at(storedKind)->setChecked(true);
    if (storedKind == reminderKind)
        m_note->setPlainText(stored.name);
    else if (storedKind > 0)
        m_person[storedKind - 1]->setText(stored.name);
    m_when->dateEdit()->setDate(stored.date);
    m_when->setTimeText(stored.time);
    m_playSound->setChecked(stored.playsSound());
}

// Returns the position of the checked radio button in m_kinds, which is also the kind's index in
// ScheduleKinds::all().
int TFrmAddScheduleEventWizard::kind() const {
    return checkedIndex(m_kinds);
}

// The reminder kind has no person edit, so the result is null for it. Any other kind maps to
// m_person at kind minus one.
QLineEdit* TFrmAddScheduleEventWizard::personEdit(int kindIndex) const {
    return kindIndex == reminderKind ? nullptr : m_person[kindIndex - 1];
}

// Picks made while the reminder kind is checked are ignored, because that kind has no person edit.
void TFrmAddScheduleEventWizard::takePick(int kindIndex, const QString& fullName) {
    QLineEdit* edit = personEdit(kindIndex);
    if (!edit)
        return;
    QString text = fullName;
    // A colleague without a first name is met by the surname alone.
    if (kindIndex == ScheduleKinds::indexOf(ScheduleKinds::business()) && text.startsWith(u' '))
        text = text.mid(1, 50);
    edit->setText(text);
}

// For a reminder the name is the note's text; otherwise it is the chosen kind's person edit. The
// play-sound state is stored as text through soundText.
ScheduleEvent TFrmAddScheduleEventWizard::event() const {
    const int kindIndex = kind();
    const QString name = kindIndex == reminderKind ? m_note->toPlainText() : personEdit(kindIndex)->text();
    return {name, ScheduleKinds::all().at(kindIndex), m_when->dateEdit()->value(), m_when->timeText(),
            soundText(m_playSound->isChecked())};
}

// Finish belongs only to the reminder and person pages. Text changes on earlier pages, such as
// those made by prefill, leave the button alone.
void TFrmAddScheduleEventWizard::updateFinish() {
    const int page = currentPage();
    if (page < ReminderPage)
        return;
    finishButton()->setEnabled(!event().name.isEmpty());
}

// Sets the buttons and the focus each time a page is shown. The last pages always disable Next and
// leave Finish to updateFinish.
void TFrmAddScheduleEventWizard::applyPageRules(int index) {
    switch (index) {
    case KindPage:
        backButton()->setEnabled(true);
        nextButton()->setEnabled(true);
        m_kinds.at(kind())->setFocus();
        break;
    case DateTimePage:
        backButton()->setEnabled(true);
        nextButton()->setEnabled(m_when->isFilled());
        m_when->timeEdit()->setFocus();
        break;
    case ReminderPage:
        nextButton()->setEnabled(false);
        m_note->setFocus();
        updateFinish();
        break;
    default: // the pages of a person
        nextButton()->setEnabled(false);
        // The business meeting picker offers only colleagues while this page is open. back() lifts
        // that limit again.
        if (index == MeetingPage)
            m_pickers[2]->setColleaguesOnly(true);
        personEdit(kind())->setFocus();
        updateFinish();
        break;
    }
}

// From the date and time page the wizard skips the pages of the other kinds. It goes only after
// acceptTime approves the entered time; otherwise it stays.
void TFrmAddScheduleEventWizard::next() {
    if (currentPage() != DateTimePage) {
        WizardFrame::next();
        return;
    }
    if (acceptTime(*m_when))
        setPage(kindPages[kind()]);
}

// A person page goes straight back to the date and time page, for example CallPage (5) to
// DateTimePage (2). ReminderPage and earlier pages go back one step.
void TFrmAddScheduleEventWizard::back() {
    const int page = currentPage();
    setPage(page <= ReminderPage ? page - 1 : DateTimePage);
    // The pages reached by going back are not final, so the colleagues filter is lifted and Finish
    // is turned off.
    m_pickers[2]->setColleaguesOnly(false);
    finishButton()->setEnabled(false);
}

// The wizard stores no event itself. The hand-off value it fills depends on the mode chosen when
// the wizard was built.
void TFrmAddScheduleEventWizard::finish() {
    ScheduleStore::writeHandOff(
        context().store, m_modifying ? Settings::ModifyScheduleEvent : Settings::NewScheduleEvent, event());
    accept();
}
