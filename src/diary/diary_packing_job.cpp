/*
 * Runs DiaryWorkingCopy::pack on a QThread and reports the outcome once. The thread packs its own
 * copy and writes any failure into a string shared with the job. When the thread ends, threadEnded
 * sends finished, unless waitForResult has already taken the result.
 */
#include "diary_packing_job.h"

#include "core/app_error.h"

#include <QThread>

DiaryPackingJob::DiaryPackingJob(DiaryWorkingCopy copy, QObject* parent)
    : QObject(parent)
    , m_copy(std::move(copy)) {}

DiaryPackingJob::~DiaryPackingJob() {
    if (m_thread)
        m_thread->wait();
}

void DiaryPackingJob::start() {
    // The lambda holds copies of the working copy and the shared error pointer, so it never
    // reaches into this object while it runs.
    m_thread = QThread::create([copy = m_copy, error = m_error]() mutable {
        try {
            copy.pack();
        } catch (const AppError& failure) {
            *error = failure.message();
        } catch (const std::exception& failure) {
            *error = QString::fromLocal8Bit(failure.what());
        }
    });
    m_thread->setParent(this);
    connect(m_thread, &QThread::finished, this, &DiaryPackingJob::threadEnded);
    m_thread->start();
}

bool DiaryPackingJob::isRunning() const {
    return m_thread && !m_thread->isFinished();
}

QString DiaryPackingJob::waitForResult() {
    m_reported = true;
    if (m_thread)
        m_thread->wait();
    return *m_error;
}

void DiaryPackingJob::threadEnded() {
    if (m_reported)
        return;
    m_reported = true;
    Q_EMIT finished(*m_error);
}
