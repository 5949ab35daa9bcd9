/*
 * Builds the wizard's program, period, time and name pages and keeps Next and Finish enabled only
 * while the fields allow it. Field signals update Next for the page on show and update Finish on
 * every change, and applyPageRules sets the buttons and the focus when a page is entered. next and
 * back step over the time page for periods without a moment and fill its fields with the present
 * time, so Finish stays reachable. In modify mode the fields are prefilled from the selected
 * stored event, and Finish hands the event to LauncherStore before accepting the dialog.
 */
#include "frm_add_launcher_event_wizard.h"

#include "core/app_context.h"
#include "core/clock.h"
#include "core/date_text.h"
#include "core/dialogs.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "launcher_store.h"
#include "widgets/wizard_frame_time_fields.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString welcomeText = u"This wizard helps you schedule an event for Quillory\nto launch a program or "
                            u"open a document for you.\n\n"
                            u"Now follow the steps and have your event scheduled.\n\n"
                            u"Click \"Next\" to continue."_s;
} // namespace

TFrmAddLauncherEventWizard::TFrmAddLauncherEventWizard(AppContext& context, QWidget* parent)
    : WizardFrame(context, u"TFrmAddLauncherEventWizard"_s, HelpTopic, welcomeText, parent) {
    // Modify mode is chosen only when the stored selection is exactly "Modify"; any other value
    // gives an empty Add wizard.
    m_modifying = context.store.read(Settings::LauncherSelection) == u"Modify"_s;
    setWindowTitle(m_modifying ? u"Modify Launcher Event Wizard"_s : u"Add Launcher Event Wizard"_s);
    // The pages are added in the order of the Page values that currentPage() and setPage() are
    // compared against.
    addPage(buildOpenFilePage());
    addPage(buildPeriodPage());
    addPage(buildTimePage());
    addPage(buildNamePage());
    // Prefill runs after every page is built, because it sets fields on all of them.
    if (m_modifying)
        prefill(context.store.read(Settings::LauncherSelectedEvent));
}

QWidget* TFrmAddLauncherEventWizard::buildOpenFilePage() {
    auto* page = new QWidget;
    page->setObjectName(u"OpenFilePage"_s);
    m_file = new QLineEdit(page);
    m_file->setObjectName(u"FileLookup"_s);
    m_file->setAccessibleName(u"Program or document to open"_s);
    m_browse = new QToolButton(page);
    m_browse->setObjectName(u"FileLookupBrowse"_s);
    m_browse->setText(u"..."_s);
    m_browse->setToolTip(u"Browse..."_s);
    auto* row = new QHBoxLayout;
    row->addWidget(m_file, 1);
    row->addWidget(m_browse);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wrappedLabel(u"Choose the program or the document you want to launch, "
                                   u"then click \"Next\" to continue."_s,
                                   page));
    layout->addLayout(row);
    layout->addStretch();
    connect(m_browse, &QToolButton::clicked, this, &TFrmAddLauncherEventWizard::browse);
    connect(m_file, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The browse dialog later opens in the folder of whatever path is typed, even a partial
        // one.
        m_browseFolder = QFileInfo(text).absolutePath();
        // Next is changed only while this page is shown, but Finish is checked again on any
        // change, since it also depends on the name and the time.
        if (currentPage() == OpenFilePage)
            nextButton()->setEnabled(!text.isEmpty());
        updateFinish();
    });
    return page;
}

QWidget* TFrmAddLauncherEventWizard::buildPeriodPage() {
    // There is one radio button per period, in LauncherPeriods::all() order, so a button's index
    // in m_periods is the period's index.
    return radioGroupPage(
        u"TimeSetupPage2"_s, u" Activate Event "_s, u"PeriodRadioGroup"_s, LauncherPeriods::all(),
        [](int index) -> QString { return u"PeriodRadio"_s + QString::number(index); }, m_periods);
}

QWidget* TFrmAddLauncherEventWizard::buildTimePage() {
    auto* page = new QWidget;
    page->setObjectName(u"TimeSetupPage"_s);
    m_when = new WizardTimeFields(context().tick, context().clock, page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wrappedLabel(
        u"State the time and date the event should launch on.\n\nThen click \"Next\" to continue."_s, page));
    layout->addWidget(m_when);
    layout->addStretch();
    connect(m_when, &WizardTimeFields::changed, this, [this] {
        // As on the file page, Next follows the fields only while this page is current, and Finish
        // is checked again every time.
        if (currentPage() == TimeSetupPage)
            nextButton()->setEnabled(whenFilled());
        updateFinish();
    });
    return page;
}

QWidget* TFrmAddLauncherEventWizard::buildNamePage() {
    auto* page = new QWidget;
    page->setObjectName(u"TaskNamePage"_s);
    m_name = new QLineEdit(page);
    m_name->setObjectName(u"TaskNameEdit"_s);
    m_name->setAccessibleName(u"Name of the event"_s);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(u"Now type a name for the event."_s, page));
    layout->addWidget(m_name);
    layout->addWidget(wrappedLabel(u"Then click \"Finish\" to have your event scheduled."_s, page));
    layout->addStretch();
    connect(m_name, &QLineEdit::textChanged, this, &TFrmAddLauncherEventWizard::updateFinish);
    return page;
}

void TFrmAddLauncherEventWizard::prefill(int number) {
    const LauncherEvent stored = LauncherStore::readEvent(context().store, number);
    // In the order name, period, date, time, program; each runs its field's rules.
    m_name->setText(stored.name);
    // A stored period text that is not a known period leaves every button unchecked.
    const int index = LauncherPeriods::indexOf(stored.period);
    if (index >= 0)
        m_periods.at(index)->setChecked(true);
    // Only periods 0 to 3 carry a date and time. For the others the stored date is only the save
    // day and the time is the marker, so those fields stay empty.
    if (period() < 4) {
        m_when->dateEdit()->setDate(stored.date);
        m_when->setTimeText(stored.time);
    }
    // The program is set last. Its textChanged handler sets the browse folder and checks Finish
    // again, now with the name and time already in place.
    m_file->setText(stored.program);
}

int TFrmAddLauncherEventWizard::period() const {
    return checkedIndex(m_periods);
}

bool TFrmAddLauncherEventWizard::skipsTime() const {
    // True for the periods at index 4 and 5 ("When Quillory Starts" and "When Connect to
    // Internet").
    return !LauncherPeriods::hasMoment(LauncherPeriods::all().at(period()));
}

bool TFrmAddLauncherEventWizard::whenFilled() const {
    // The time text must differ from the empty pattern, and the date must be set.
    return m_when->timeText() != WizardTimeFields::emptyTime() && !m_when->dateEdit()->isEmpty();
}

void TFrmAddLauncherEventWizard::updateFinish() {
    // Finish needs filled time fields even for periods that skip them, which is why next() fills
    // those fields.
    finishButton()->setEnabled(whenFilled() && !m_name->text().isEmpty());
}

void TFrmAddLauncherEventWizard::browse() {
    const QString chosen = context().dialogs.openFileName(
        this, u"Browse..."_s, m_browseFolder, u"Programs and documents (*);;Scripts (*.sh *.py *.pl)"_s);
    if (!chosen.isEmpty())
        m_file->setText(chosen);
}

void TFrmAddLauncherEventWizard::applyPageRules(int index) {
    switch (index) {
    case OpenFilePage:
        backButton()->setEnabled(true);
        nextButton()->setEnabled(!m_file->text().isEmpty());
        m_file->setFocus();
        break;
    case TimeSetupPage2:
        backButton()->setEnabled(true);
        nextButton()->setEnabled(true);
        m_periods.at(period())->setFocus();
        break;
    case TimeSetupPage:
        backButton()->setEnabled(true);
        nextButton()->setEnabled(whenFilled());
        m_when->timeEdit()->setFocus();
        break;
    case TaskNamePage:
        backButton()->setEnabled(true);
        // This is the last page, so only Finish moves on.
        nextButton()->setEnabled(false);
        finishButton()->setEnabled(!m_name->text().isEmpty());
        m_name->setFocus();
        break;
    default:
        break;
    }
}

void TFrmAddLauncherEventWizard::next() {
    const int page = currentPage();
    if (page == TimeSetupPage2 && skipsTime()) {
        // No time of its own: the fields get today and this minute, so the event can be finished.
        const QDateTime now = context().clock.now();
        // Only empty fields are filled, so a date or time entered earlier is kept.
        if (m_when->dateEdit()->isEmpty())
            m_when->dateEdit()->setDate(now.date());
        if (m_when->timeText() == WizardTimeFields::emptyTime())
            m_when->setTimeText(DateText::eventTime(now.time()));
        setPage(TaskNamePage);
        return;
    }
    // Other pages move on through WizardFrame's own next. The time page moves on only when
    // acceptTime approves its fields, and otherwise stays.
    if (page != TimeSetupPage) {
        WizardFrame::next();
        return;
    }
    if (acceptTime(*m_when))
        setPage(TaskNamePage);
}

void TFrmAddLauncherEventWizard::back() {
    // This mirrors next(): for a period without a time, Back steps over the time page.
    if (currentPage() == TaskNamePage && skipsTime())
        setPage(TimeSetupPage2);
    else
        WizardFrame::back();
}

LauncherEvent TFrmAddLauncherEventWizard::event() const {
    const QString periodText = LauncherPeriods::all().at(period());
    // For a period without a moment the event gets today and noTimeMarker(), whatever the hidden
    // time fields hold.
    if (skipsTime())
        return {m_name->text(), context().clock.today(), noTimeMarker(), periodText, m_file->text()};
    return {m_name->text(), m_when->dateEdit()->value(), m_when->timeText(), periodText, m_file->text()};
}

void TFrmAddLauncherEventWizard::finish() {
    // No event record is written here; accept() closes the dialog with an accepted result.
    LauncherStore::writeHandOff(context().store, m_modifying, event());
    accept();
}
