#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class SettingsStore;

// The exit confirmation "Exit - Quillory": exit, minimize to the tray, or cancel. Its
// "Don't ask for this again" box writes "Confirm Terminate" at once; the running program
// keeps its own copy, so the box takes effect at the next start.
class TFrmCloseScreen : public QDialog {
    Q_OBJECT
public:
    // The exit answers, as the main window acts on them.
    enum Answer { ExitAnswer = 0, CancelAnswer = 1, MinimizeAnswer = 2 };

    TFrmCloseScreen(SettingsStore& store, QWidget* parent = nullptr);

    Answer answer() const { return m_answer; }

    static constexpr int HelpTopic = 15;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finishWith(Answer answer);

    SettingsStore& m_store;
    Answer m_answer = CancelAnswer;
    QPushButton* m_yesButton = nullptr;
    QPushButton* m_minimizeButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QCheckBox* m_dontAskBox = nullptr;
};
