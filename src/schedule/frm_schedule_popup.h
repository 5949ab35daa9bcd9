#pragma once

#include "schedule_event.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
struct AppContext;

// The reminder of a fired schedule event: one page per kind, always on top, centred on the
// desktop, shown modally. It plays the kind's sound when the event asks for it; a sound
// that cannot be played is reported through soundFailed() and the reminder still shows.
// Answers: "&Dismiss" (also Esc and the close box), "&Remind me Again" after 1 to 60 minutes,
// and for a call "C&all", which hands the contact or the text to Quick Dial.
class TFrmSchedulePopup : public QDialog {
    Q_OBJECT
public:
    TFrmSchedulePopup(AppContext& context, const ScheduleEvent& event, QWidget* parent);

    // What the user answered: the snooze minutes, or 0 for dismissed.
    int snoozeMinutes() const { return m_snoozeMinutes; }

    void remindAgain();
    void call();

Q_SIGNALS:
    void soundFailed(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPages();
    QString soundFile() const;
    void playSound();

    AppContext& m_context;
    ScheduleEvent m_event;
    int m_kind;
    QStackedWidget* m_pages = nullptr;
    QSpinBox* m_minutes = nullptr;
    int m_snoozeMinutes = 0;
    bool m_shown = false;
};
