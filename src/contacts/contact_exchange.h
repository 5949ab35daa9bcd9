#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QProgressBar;
class QToolButton;
class QWidget;
class TFrmContactManager;
struct ContactImportPlan;

// The Contact Manager's "Import vCard..." and "Export vCard..." commands: the file is read,
// mapped and written on a worker thread while a progress bar in the status bar moves and
// the window stays usable; the duplicates are asked about on the user-interface thread
// between reading and writing.
class ContactExchange : public QObject {
    Q_OBJECT
public:
    explicit ContactExchange(TFrmContactManager& window);
    ~ContactExchange() override;

    QAction* ImportVCardAction = nullptr;
    QAction* ExportVCardAction = nullptr;

    // The button bar's "vCard" button with both commands in its menu.
    QToolButton* button(QWidget* parent);
    bool isBusy() const { return m_busy; }

    void importClick();
    void exportClick();

Q_SIGNALS:
    void finished(); // an import or export has ended, done or not

private:
    void decideDuplicates(ContactImportPlan& plan);
    void writePlan(const ContactImportPlan& plan);
    void start();
    void end(const QString& status);
    void setProgress(int permille);

    TFrmContactManager& m_window;
    QProgressBar* m_progress = nullptr;
    QString m_folder;
    bool m_busy = false;
};
