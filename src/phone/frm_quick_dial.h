#pragma once

#include "ttelefon.h"
#include "widgets/child_window.h"

#include <QTimer>
#include <memory>

class AdvancedDialPage;
class QLineEdit;
class QTabWidget;
class RecordTable;

// Quick Dial: dials a number on the modem (or hands it to the desktop's telephone as a tel:
// link) from a keypad, from typing, from a contact found by name, or handed over by other
// windows: "From Contact Manager" is dialled when the window becomes active, "Call Task"
// shows a contact on the "Advanced" page. It lets go of the contact table when the backup
// asks ("Quick Dial Deactivation").
class TFrmQuickDial : public ChildWindow {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 11;
    static constexpr int CallPollMs = 500;
    static QString className() { return QStringLiteral("TFrmQuickDial"); }

    static ChildWindow* create(AppContext& context);
    // Opens the contact table and builds the pages.
    QString load() override;
    ~TFrmQuickDial() override;

    TTelefon& dialTool() { return m_dialTool; }

    void DialButtonClick();
    void DialButton2Click();
    // Takes a number handed over by "From Contact Manager" and dials it.
    void FormActivate();
    void CallTimerTimer();

protected:
    void deactivate() override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    explicit TFrmQuickDial(AppContext& context);
    QWidget* buildQuickDialPage();
    void dial(const QString& number);
    void dialByTelLink(const QString& number);
    void updateCaption();
    void frameAboutToActivate();

    std::unique_ptr<RecordTable> m_names;
    TTelefon m_dialTool;
    QTabWidget* m_pages = nullptr;
    QLineEdit* m_numberEdit = nullptr;
    AdvancedDialPage* m_advanced = nullptr;
    QTimer m_callTimer;
    bool m_shown = false;
    bool m_closeAfterDial = false;
};
