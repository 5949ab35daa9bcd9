#pragma once

#include <QObject>
#include <QString>

class AppContext;
class QAction;
class QToolButton;
class QWidget;
class TFrmSchedule;

// The Schedule window's calendar commands: the events out to an iCalendar file and in from
// one, and the address book's birthdays out as a yearly calendar. Files are read and written
// on a worker thread; imported events join the list in one step (all or none), and the
// events of the past and the entries without a start time are listed, not imported.
class ScheduleCalendarCommands : public QObject {
    Q_OBJECT
public:
    ScheduleCalendarCommands(TFrmSchedule& window, AppContext& context);
    ~ScheduleCalendarCommands() override;

    QAction* ExportICalendarAction = nullptr;
    QAction* ImportICalendarAction = nullptr;
    QAction* ExportBirthdaysAction = nullptr;

    // The "iCalendar" button with the three commands in its menu.
    QToolButton* button(QWidget* parent);
    bool isBusy() const { return m_busy; }

    void exportClick();
    void importClick();
    void exportBirthdaysClick();

Q_SIGNALS:
    void finished(); // a command's work has ended, done or not

private:
    QString askSavePath(const QString& title, const QString& fileName);
    void start();
    void end(const QString& status);

    TFrmSchedule& m_window;
    AppContext& m_context;
    QString m_folder;
    bool m_busy = false;
};
