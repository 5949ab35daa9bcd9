/*
 * Builds a modal wizard: a coloured strip, a stack of pages, and Back, Next, Cancel and Finish
 * buttons. setPage handles page 0 itself and leaves the buttons of every other page to
 * applyPageRules. A PlacementStorage with no placement keeps the checked state of listed buttons
 * in the layout file. It restores them on the first show and saves them whenever the dialog
 * closes. An optional welcome page goes first, and its checkbox lets later openings skip it.
 */
#include "wizard_frame.h"

#include "core/app_context.h"
#include "core/dialogs.h"
#include "core/guarded_slot.h"
#include "dialog_frame.h"
#include "font_scale.h"
#include "help_viewer.h"
#include "wizard_frame_time_fields.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Delegating first builds the frame and buttons, so the welcome page becomes page 0.
WizardFrame::WizardFrame(AppContext& context, const QString& className, int helpTopic,
                         const QString& welcomeText, QWidget* parent)
    : WizardFrame(context, className, helpTopic, parent) {
    auto* welcome = new QWidget;
    welcome->setObjectName(u"WelcomePage"_s);
    auto* welcomeLayout = new QVBoxLayout(welcome);
    auto* welcomeLabel = new QLabel(welcomeText, welcome);
    welcomeLabel->setWordWrap(true);
    welcomeLayout->addWidget(welcomeLabel);
    welcomeLayout->addStretch();
    m_welcomeBox = new QCheckBox(u"&Don't show this welcome message again"_s, welcome);
    m_welcomeBox->setObjectName(u"WelcomeCheckBox"_s);
    welcomeLayout->addWidget(m_welcomeBox);
    addPage(welcome);
    // Kept in the layout, so showEvent can read the saved choice and start past the welcome page.
    keepInLayout(m_welcomeBox);
}

WizardFrame::WizardFrame(AppContext& context, const QString& className, int helpTopic, QWidget* parent)
    : QDialog(parent, DialogFrame::windowFlags())
    , m_context(context)
    , m_kept(context.layout, this, className, PlacementStorage::Placement::None) {
    setObjectName(className);
    setModal(true);
    buildFrame(helpTopic);
}

void WizardFrame::buildFrame(int helpTopic) {
    HelpViewer::setHelpTopic(this, helpTopic);

    auto* strip = new QLabel(this);
    strip->setObjectName(u"PictureStrip"_s);
    strip->setFixedWidth(FontScale::scaled(110, strip));
    strip->setStyleSheet(
        u"background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1c3f94, stop:1 #6aa3e8);"_s);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(u"Notebook"_s);

    auto makeButton = [this](const QString& name, const QString& text) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        // With auto-default off, focus does not make a button the default, so Enter stays with
        // Next.
        button->setAutoDefault(false);
        return button;
    };
    m_back = makeButton(u"BackButton"_s, u"&Back"_s);
    m_next = makeButton(u"NextButton"_s, u"&Next"_s);
    m_cancel = makeButton(u"CancelButton"_s, u"&Cancel"_s);
    m_finish = makeButton(u"FinishButton"_s, u"&Finish"_s);
    m_next->setDefault(true);
    // setPage leaves Finish alone on page 0, so it stays disabled until a page's rules enable it.
    m_finish->setEnabled(false);
    guardedConnect(m_back, &QPushButton::clicked, this, &WizardFrame::back, m_context.actions);
    guardedConnect(m_next, &QPushButton::clicked, this, &WizardFrame::next, m_context.actions);
    // Cancel goes to reject, which reaches the overridden done like any other close.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    guardedConnect(m_finish, &QPushButton::clicked, this, &WizardFrame::finish, m_context.actions);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (QPushButton* button : {m_back, m_next, m_cancel, m_finish})
        buttonRow->addWidget(button);

    auto* body = new QHBoxLayout;
    body->addWidget(strip);
    body->addWidget(m_pages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttonRow);
}

int WizardFrame::addPage(QWidget* page) {
    // The pages stack asks its pages for the height their wrapped texts take only when they
    // say they have one; the wizard is then opened tall enough for its longest page.
    if (page->layout() && page->layout()->hasHeightForWidth()) {
        QSizePolicy policy = page->sizePolicy();
        policy.setHeightForWidth(true);
        page->setSizePolicy(policy);
    }
    return m_pages->addWidget(page);
}

int WizardFrame::currentPage() const {
    return m_pages->currentIndex();
}

QWidget* WizardFrame::page(int index) const {
    return m_pages->widget(index);
}

void WizardFrame::setPage(int index) {
    m_pages->setCurrentIndex(index);
    // Page 0 is set here: Back off, Next on and focused. Any other page's buttons are set by
    // applyPageRules.
    if (index == 0) {
        m_back->setEnabled(false);
        m_next->setEnabled(true);
        m_next->setFocus();
        return;
    }
    applyPageRules(index);
}

void WizardFrame::next() {
    setPage(currentPage() + 1);
}

// setPage disables Back on page 0, so the button cannot ask for page -1.
void WizardFrame::back() {
    setPage(currentPage() - 1);
}

void WizardFrame::keepInLayout(QAbstractButton* button) {
    // Stored under the button's object name, so that name must be set before the button is listed.
    m_kept.addControl(button->objectName(), PlacementStorage::Property::Checked);
}

void WizardFrame::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show restores the kept values and picks the start page, so a dialog shown
    // again keeps its page.
    if (m_opened)
        return;
    m_opened = true;
    m_kept.restoreControls();
    // A welcome box saved as checked starts on page 1. Without a welcome page, m_welcomeBox is
    // null and the wizard starts on page 0.
    setPage(m_welcomeBox && m_welcomeBox->isChecked() ? 1 : 0);
    FontScale::growToContent(this);
}

void WizardFrame::done(int result) {
    // Saved for every result, so checked states are written on Cancel as well as on Finish.
    m_kept.save();
    QDialog::done(result);
}

QLabel* WizardFrame::wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QWidget* WizardFrame::radioGroupPage(const QString& pageName, const QString& title, const QString& groupName,
                                     const QStringList& texts, const std::function<QString(int)>& radioName,
                                     QList<QRadioButton*>& radios) {
    auto* page = new QWidget;
    page->setObjectName(pageName);
    auto* group = new QGroupBox(title, page);
    group->setObjectName(groupName);
    auto* groupLayout = new QVBoxLayout(group);
    for (const QString& text : texts) {
        auto* radio = new QRadioButton(text, group);
        // The name uses the running size of radios, so a list that already holds buttons continues
        // its numbering rather than starting again at 0.
        radio->setObjectName(radioName(int(radios.size())));
        groupLayout->addWidget(radio);
        radios.append(radio);
    }
    // This checks the first button of the whole list, which is this group's first only when the
    // list came in empty.
    if (!radios.isEmpty())
        radios.first()->setChecked(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

int WizardFrame::checkedIndex(const QList<QRadioButton*>& radios) {
    for (int i = 0; i < radios.size(); ++i) {
        if (radios.at(i)->isChecked())
            return i;
    }
    // With none checked, the answer is 0, the same as for the first button.
    return 0;
}

bool WizardFrame::acceptTime(WizardTimeFields& fields) {
    // A blank time only beeps and an out-of-range time shows a message. Either way focus goes back
    // to the time field and the step is refused.
    switch (WizardTimeFields::checkTime(fields.timeText())) {
    case WizardTimeFields::TimeCheck::Blank:
        m_context.dialogs.beep();
        break;
    case WizardTimeFields::TimeCheck::OutOfRange:
        m_context.dialogs.inform(this, windowTitle(), WizardTimeFields::invalidTimeMessage());
        break;
    case WizardTimeFields::TimeCheck::Valid:
        return true;
    }
    fields.timeEdit()->setFocus();
    return false;
}
