#pragma once

#include "core/app_context.h"
#include "core/clock.h"
#include "core/event_list_store.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "widgets/wizard_frame.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// A family of the tests' own: a name, a date and three texts, with its two hand-offs. Its
// records are stored as the Launcher's (name, date and three texts too): the settings store
// keeps every numbered family it knows in its own table.
inline const EventFamily testFamily{
    Settings::LauncherEvents,
    {EventFamily::FieldType::Text, EventFamily::FieldType::Date, EventFamily::FieldType::Text,
     EventFamily::FieldType::Text, EventFamily::FieldType::Text},
    {BoolValue{u"New Test Event"_s},
     {u"New Test Name"_s, u"New Test Date"_s, u"New Test Time"_s, u"New Test Note"_s, u"New Test Mark"_s}},
    {BoolValue{u"Modify Test Event"_s},
     {u"Modify Test Name"_s, u"Modify Test Date"_s, u"Modify Test Time"_s, u"Modify Test Note"_s,
      u"Modify Test Mark"_s}}};
inline const StringValue testSelection{u"Test Selection"_s};
inline const IntValue testSelectedEvent{u"Test Selected Event"_s};

// The smallest wizard on the frame: the welcome page, a page with a kept check box, and a
// name page whose Finish hands over an event named as typed, for the day of the clock.
class TestWizard : public WizardFrame {
    Q_OBJECT
public:
    enum Page { WelcomePage, OptionPage, NamePage };
    static constexpr int HelpTopic = 9;

    TestWizard(AppContext& context, QWidget* parent)
        : WizardFrame(context, u"TFrmTestWizard"_s, HelpTopic, u"Welcome to the test wizard."_s, parent) {
        auto* options = new QWidget;
        auto* kept = new QCheckBox(u"Kept"_s, options);
        kept->setObjectName(u"KeptCheckBox"_s);
        (new QVBoxLayout(options))->addWidget(kept);
        addPage(options);
        keepInLayout(kept);

        auto* names = new QWidget;
        m_name = new QLineEdit(names);
        m_name->setObjectName(u"NameEdit"_s);
        (new QVBoxLayout(names))->addWidget(m_name);
        addPage(names);
        connect(m_name, &QLineEdit::textChanged, this, [this] { applyPageRules(currentPage()); });
        m_modifying = context.store.read(testSelection) == u"Modify"_s;
        if (m_modifying)
            m_name->setText(
                EventListStore::readRecord(context.store, testFamily, context.store.read(testSelectedEvent)).at(0).toString());
    }

protected:
    void applyPageRules(int index) override {
        backButton()->setEnabled(true);
        nextButton()->setEnabled(index < NamePage);
        finishButton()->setEnabled(index == NamePage && !m_name->text().isEmpty());
    }
    void finish() override {
        const EventRecord record{m_name->text(), context().clock.today(), u"10:00"_s, QString(), u"No"_s};
        EventListStore::writeHandOff(context().store, testFamily, m_modifying ? testFamily.modified : testFamily.added,
                                     record);
        accept();
    }

private:
    QLineEdit* m_name = nullptr;
    bool m_modifying = false;
};
