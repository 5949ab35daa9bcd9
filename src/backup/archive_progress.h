#pragma once

#include <QString>
#include <functional>

using ProgressCallback = std::function<void(const QString& message, int percentage)>;

// Reports the current step's text and how far it has come, when someone listens.
class ArchiveProgress {
public:
    explicit ArchiveProgress(const ProgressCallback& callback)
        : m_callback(callback) {}

    void start(const QString& text, qint64 total) {
        m_text = text;
        m_total = total;
    }
    void setTotal(qint64 total) { m_total = total; }
    void update(qint64 done) const {
        if (m_callback)
            m_callback(m_text, m_total > 0 ? int((qMin(done, m_total) * 100 + m_total / 2) / m_total) : 100);
    }
    // The idle report at the end of an operation: the archive's name and 0.
    void idle(const QString& archiveName) const {
        if (m_callback)
            m_callback(archiveName, 0);
    }

private:
    const ProgressCallback& m_callback;
    QString m_text;
    qint64 m_total = 0;
};
