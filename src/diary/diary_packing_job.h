#pragma once

#include "diary_working_copy.h"

#include <QObject>
#include <QString>
#include <memory>

class QThread;

// Packs the working copy on a thread of its own, so closing the diary never stalls the
// window. finished() arrives on the thread that started the job, with the failure's
// message or an empty text.
class DiaryPackingJob : public QObject {
    Q_OBJECT
public:
    explicit DiaryPackingJob(DiaryWorkingCopy copy, QObject* parent = nullptr);
    ~DiaryPackingJob() override; // waits for a packing still under way

    void start();
    bool isRunning() const;
    // Blocks until the packing has ended and returns its message; finished() is not sent then.
    QString waitForResult();

Q_SIGNALS:
    void finished(const QString& error);

private:
    void threadEnded();

    DiaryWorkingCopy m_copy;
    QThread* m_thread = nullptr;
    std::shared_ptr<QString> m_error = std::make_shared<QString>();
    bool m_reported = false;
};
