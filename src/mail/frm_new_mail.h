#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;
struct AppContext;

// The "Incoming e-mail" notice of a quiet mailbox check: the count of waiting messages, a
// sound, and a countdown from 10 after which it closes itself. Its buttons start the e-mail
// program, close it until the next check, or switch timer checks off.
class TFrmNewMail : public QDialog {
    Q_OBJECT
public:
    static constexpr int CountdownStart = 10;

    TFrmNewMail(AppContext& context, int count, QWidget* parent = nullptr);

    int countdown() const { return m_countdown; }

    void CountdownTimerTimer();
    void RunButtonClick();
    void RemindButtonClick();
    void DisableButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void stopCountdown();
    void playSound();

    AppContext& m_context;
    int m_count;
    int m_countdown = CountdownStart;
    QTimer m_countdownTimer{this};
    QLabel* m_countLine = nullptr;
    QPushButton* m_runButton = nullptr;
    QPushButton* m_remindButton = nullptr;
    QPushButton* m_disableButton = nullptr;
};
