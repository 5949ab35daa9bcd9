#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

// A pseudo-terminal pair made by socat standing in for a modem line: the program opens
// `modemDevice()`, the test reads what reached the other end. socat is stopped by its id when
// the fixture goes.
class ModemLine {
public:
    ModemLine() {
        m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + modemDevice(),
                                                QStringLiteral("pty,raw,echo=0,link=") + farDevice()});
        if (!m_socat.waitForStarted())
            qFatal("socat did not start: %s", qPrintable(m_socat.errorString()));
        QElapsedTimer waited;
        waited.start();
        while (!(QFileInfo::exists(modemDevice()) && QFileInfo::exists(farDevice())) && waited.elapsed() < 5000)
            QTest::qWait(10);
        m_far.setPortName(farDevice());
        if (!m_far.open(QIODevice::ReadWrite))
            qFatal("The far end of the line did not open: %s", qPrintable(m_far.errorString()));
    }
    ~ModemLine() {
        m_far.close();
        stop();
    }

    // The device the dialer is given.
    QString modemDevice() const { return m_dir.filePath(QStringLiteral("ttyModem")); }

    // Everything that has reached the far end so far.
    QByteArray received() {
        m_received += m_far.readAll();
        return m_received;
    }
    // What reached the far end once the line has been quiet for a moment.
    QByteArray receivedWhenQuiet(int quietMs = 150) {
        QByteArray before;
        do {
            before = received();
            QTest::qWait(quietMs);
        } while (received() != before);
        return m_received;
    }

    void stop() {
        if (m_socat.state() == QProcess::NotRunning)
            return;
        m_socat.terminate();
        if (!m_socat.waitForFinished(3000))
            m_socat.kill();
        m_socat.waitForFinished(3000);
    }

private:
    QString farDevice() const { return m_dir.filePath(QStringLiteral("ttyFar")); }

    QTemporaryDir m_dir;
    QProcess m_socat;
    QSerialPort m_far;
    QByteArray m_received;
};
