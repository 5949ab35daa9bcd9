#pragma once

#include "birthday_check.h"
#include "widgets/child_window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The birthday notice: once a day it looks for contacts born on today's month and day and,
// when there are any, shows up to ten of them one after the other in a small pop-up that
// stays on top, with the birthday sound. From it the user calls a contact through Quick Dial
// ("Call Task") or opens it in the Contact Manager ("Details Task").
//
// A top-level window of the main window: it shows itself once the check has found someone
// and closes unseen when nobody has a birthday. The check runs on a worker thread.
class TFrmBirthDayReminder : public ChildWindow {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 15;
    static QString className() { return QStringLiteral("TFrmBirthDayReminder"); }

    static ChildWindow* create(AppContext& context);
    // Writes today's date to "Last Birthday Check" and starts the check.
    QString load() override;

    // The check has ended (also when it failed): shows the first contact found, or closes.
    void checkFinished(const BirthdayCheck::Result& result);
    bool isChecking() const { return m_checking; }

    void DismissButtonClick();
    void CallButtonClick();
    void DetailsButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    explicit TFrmBirthDayReminder(AppContext& context);
    void playSound();
    void showContact(int slot);
    void updateDismissButton();

    QLabel* m_nameLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QPlainTextEdit* m_interests = nullptr;
    QPushButton* m_callButton = nullptr;
    QPushButton* m_detailsButton = nullptr;
    QPushButton* m_dismissButton = nullptr;
    QList<BirthdayContact> m_found;
    int m_shown = -1; // index into m_found
    bool m_checking = false;
};
