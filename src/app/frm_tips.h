#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class SettingsStore;

// The tip of the day: shown at start and from the Help menu, it continues with the tip after
// the one shown last and remembers, when closed, that tip and whether to show tips at start.
class TFrmTips : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 1;

    explicit TFrmTips(SettingsStore& store, QWidget* parent = nullptr);

    int tipNumber() const { return m_tip; }
    void NextTipButtonClick();

    void done(int result) override;

private:
    void showTip();

    SettingsStore& m_store;
    int m_tip = 1;
    QLabel* m_heading = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_counter = nullptr;
    QCheckBox* m_showAtStartup = nullptr;
};
