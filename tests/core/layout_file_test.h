#pragma once

#include <QFile>
#include <QObject>
#include <QTemporaryDir>

// A test class whose tests work on a layout file of their own: each starts without it.
class LayoutFileTest : public QObject {
    Q_OBJECT
protected:
    QTemporaryDir m_dir;
    const QString m_path = m_dir.filePath(QStringLiteral("Quillory.ini"));

private Q_SLOTS:
    void init() { QFile::remove(m_path); }
};
