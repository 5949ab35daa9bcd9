#pragma once

#include "launcher_event.h"
#include "widgets/wizard_frame.h"

class QLineEdit;
class QRadioButton;
class QToolButton;
class WizardTimeFields;

// The wizard that describes a new launcher event or changes one: the program, the period,
// the time and date (skipped for the periods without them) and a name. It writes no event
// itself: Finish fills the add or the modify hand-off values, which the Launcher window's
// poll takes.
class TFrmAddLauncherEventWizard : public WizardFrame {
    Q_OBJECT
public:
    enum Page { WelcomePage, OpenFilePage, TimeSetupPage2, TimeSetupPage, TaskNamePage };
    static constexpr int HelpTopic = 7;

    // Reads "Launcher Selection" (and in modify mode the event "Launcher Selected Event").
    TFrmAddLauncherEventWizard(AppContext& context, QWidget* parent);

    bool isModifying() const { return m_modifying; }
    // The event as Finish writes it.
    LauncherEvent event() const;

    QLineEdit* fileEdit() const { return m_file; }
    QToolButton* browseButton() const { return m_browse; }
    QRadioButton* periodButton(int index) const { return m_periods.at(index); }
    WizardTimeFields* timeFields() const { return m_when; }
    QLineEdit* nameEdit() const { return m_name; }

protected:
    void applyPageRules(int index) override;
    void next() override;
    void back() override;
    void finish() override;

private:
    QWidget* buildOpenFilePage();
    QWidget* buildPeriodPage();
    QWidget* buildTimePage();
    QWidget* buildNamePage();
    void prefill(int number);
    int period() const;
    bool skipsTime() const;
    bool whenFilled() const;
    void updateFinish();
    void browse();

    bool m_modifying = false;
    QLineEdit* m_file = nullptr;
    QToolButton* m_browse = nullptr;
    QString m_browseFolder;
    QList<QRadioButton*> m_periods;
    WizardTimeFields* m_when = nullptr;
    QLineEdit* m_name = nullptr;
};
