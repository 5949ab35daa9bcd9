#pragma once

#include "diary_working_copy.h"
#include "widgets/child_window.h"

#include <QTimer>
#include <memory>

class DiaryPackingJob;
class FieldBinding;
class QAction;
class QKeySequence;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class RecordTable;
class RecordTableModel;

// The diary: one dated entry a day. Its table is unpacked into the working folder when the
// window opens and packed back into "Entries.dat" when it closes; the packing runs on a
// thread of its own, and the window stays (disabled) until it has ended. With the diary
// password on, nothing is unpacked or shown before the password was given.
class TFrmDiary : public ChildWindow {
    Q_OBJECT
public:
    static QString className() { return QStringLiteral("TFrmDiary"); }
    static constexpr int HelpTopic = 9;
    static constexpr int TerminationCheckMs = 50;
    // Whether today's entry exists: not yet looked for, deleted while the window is open, there.
    enum class TodayMark { Opening = 0, Deleted = 1, Exists = 2 };

    explicit TFrmDiary(AppContext& context);
    ~TFrmDiary() override;

    // Opening: the password when the diary asks for one, then the working copy, the table and
    // today's entry. Runs once, just after the window was made and shown (the password is
    // asked over it, so this is not the host's load()); a failure goes to the error handler
    // and the window closes.
    void openDiary();
    bool isLoaded() const { return m_table != nullptr; }
    bool isPacking() const;
    TodayMark todayMark() const { return m_todayMark; }
    RecordTable* table() const { return m_table.get(); }
    DiaryWorkingCopy& workingCopy() { return m_copy; }

    void TodayExecute();
    void DeleteExecute();
    void SaveExecute();
    void CancelExecute();
    void HelpExecute();
    // The picker's date: that day's entry, or a new one.
    void jumpToPickedDate();
    void TerminationTimerTimer();

    bool canClose() override;

    QTimer TerminationTimer;

Q_SIGNALS:
    // The table is back in its archive (or packing failed and the working folder stays).
    void packed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void deactivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void createCommands();
    QAction* addCommand(const QString& name, const QString& caption, const QString& hint,
                        const QKeySequence& key, QPushButton* button, void (TFrmDiary::*handler)());
    bool askPassword();
    void openTable();
    void connectTable();
    void insertEntry(const QDate& date, const QTime& time);
    void updateControls();
    QString currentDate() const;

    void tableBeforePost();
    void tableAfterCancel();
    void tableAfterEdit();
    void tableAfterScroll();

    void releaseTable();
    void startPacking();
    void packingEnded(const QString& error);

    DiaryWorkingCopy m_copy;
    std::unique_ptr<RecordTable> m_table;
    RecordTableModel* m_model = nullptr;
    FieldBinding* m_binding = nullptr;
    DiaryPackingJob* m_packing = nullptr;
    TodayMark m_todayMark = TodayMark::Opening;
    bool m_loadStarted = false;
    bool m_packed = false;
    bool m_deactivating = false;
    bool m_closing = false;

    QPlainTextEdit* m_memo = nullptr;
    QTableView* m_dates = nullptr;
    QDateEdit* m_picker = nullptr;
    QPushButton* m_todayButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_helpButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QAction* m_save = nullptr;
    QAction* m_cancel = nullptr;
    QAction* m_delete = nullptr;
};
