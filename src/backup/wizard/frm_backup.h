#pragma once

#include "backup_work.h"
#include "widgets/wizard_frame.h"

#include <QFutureWatcher>
#include <QTimer>
#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

// The Backup & Restore wizard: backs the chosen sets of data up into one archive, or puts an
// archive's files back after a safety copy of the current data. Before it touches a data
// file it asks the Contact Manager, the Diary, Quick Dial and Quick Note to close (their
// deactivation values) and waits for them on a 500 ms timer. The archive work runs on a
// worker thread with its progress shown; the wizard cannot be closed until it has ended.
class TFrmBackup : public WizardFrame {
    Q_OBJECT
public:
    enum Page { WelcomePage, Restore1Page, Backup1Page, Backup2Page, FinishPage };
    static constexpr int HelpTopic = 13;
    static constexpr int WorkTimerMs = 500;
    static QString className() { return QStringLiteral("TFrmBackup"); }

    TFrmBackup(AppContext& context, QWidget* parent);
    ~TFrmBackup() override;

    void RestoreFileButtonClick();
    void BackupFileButtonClick();
    void BackupTimerTimer();
    void RestoreTimerTimer();

    bool isWorking() const { return m_watcher.isRunning(); }
    QString backupFileName() const { return m_backupFile; }
    QString restoreFileName() const { return m_restoreFile; }

protected:
    void applyPageRules(int index) override;
    void next() override;
    void back() override;
    void finish() override;
    void done(int result) override;

private:
    // What the worker hands back: the failure text, or what the Finish page tells.
    struct Outcome {
        QString error;
        QStringList report;
    };
    using Work = std::function<QStringList()>;

    QWidget* buildWelcomePage();
    QWidget* buildRestore1Page();
    QWidget* buildBackup1Page();
    QWidget* buildBackup2Page();
    QWidget* buildFinishPage();
    QCheckBox* setCheckBox(const QString& name, const QString& text, QWidget* parent);

    void writeDeactivation(int value);
    bool allWindowsClosed() const;
    bool workTick(QTimer& timer, int& counter);
    void setWorkingButtons(bool working, QPushButton* fileButton);
    void startWork(const Work& work, const std::function<void(const Outcome&)>& then);
    void showProgress(const QString& text, int percentage);
    ProgressCallback progressToWindow();
    void startBackup();
    void startRestore();
    void workEnded(const Outcome& outcome);

    QRadioButton* m_backupRadio = nullptr;
    QRadioButton* m_restoreRadio = nullptr;
    QList<QCheckBox*> m_setBoxes;
    QPushButton* m_restoreFileButton = nullptr;
    QPushButton* m_backupFileButton = nullptr;
    QLabel* m_progressText = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_finishReport = nullptr;
    QString m_backupFile;
    QString m_restoreFile;
    QTimer m_backupTimer;
    QTimer m_restoreTimer;
    int m_backupTicks = 0;
    int m_restoreTicks = 0;
    bool m_workStarted = false;
    QFutureWatcher<Outcome> m_watcher;
    std::function<void(const Outcome&)> m_then;
};
