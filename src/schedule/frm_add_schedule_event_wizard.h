#pragma once

#include "widgets/wizard_frame.h"
#include "schedule_event.h"

class ContactPicker;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class WizardTimeFields;

// The wizard that describes a new schedule event or changes one: kind, time and date, then
// the note or the person (typed, or picked from the contacts). It writes no event itself:
// Finish fills the add or the modify hand-off values, which the Schedule window's poll takes.
class TFrmAddScheduleEventWizard : public WizardFrame {
    Q_OBJECT
public:
    enum Page { WelcomePage, KindPage, DateTimePage, ReminderPage, MeetPage, CallPage, MeetingPage };

    // Reads "Schedule Selection" (and in modify mode the event "Schedule Selected Event").
    TFrmAddScheduleEventWizard(AppContext& context, QWidget* parent);

    bool isModifying() const { return m_modifying; }
    // The event as entered so far.
    ScheduleEvent event() const;

protected:
    void applyPageRules(int index) override;
    void next() override;
    void back() override;
    void finish() override;

private:
    QWidget* buildKindPage();
    QWidget* buildDateTimePage();
    QWidget* buildReminderPage();
    QWidget* buildPersonPage(int page, const QString& text, const QString& prefix,
                             const QString& pickerTitle);
    void prefill(int number);
    int kind() const;
    QLineEdit* personEdit(int kind) const;
    void updateFinish();
    void takePick(int kind, const QString& fullName);

    bool m_modifying = false;
    QList<QRadioButton*> m_kinds;
    WizardTimeFields* m_when = nullptr;
    QCheckBox* m_playSound = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QLineEdit* m_person[3] = {}; // appointment, call, business
    ContactPicker* m_pickers[3] = {};
};
