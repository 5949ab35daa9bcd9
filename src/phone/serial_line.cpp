/*
 * Wraps a QSerialPort for blocking writes: open() replaces any open device, write() waits in a
 * local event loop until the bytes are out, and a read or resource error closes the port, which
 * also ends a write in progress.
 */
#include "serial_line.h"

#include <QEventLoop>
#include <QTimer>

SerialLine::SerialLine(QObject* parent)
    : QObject(parent)
    , m_port(this) {
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLine::portError);
}

bool SerialLine::open(const QString& devicePath) {
    // Closing first lets open() be called again with another device without leaving the previous
    // one open.
    close();
    m_port.setPortName(devicePath);
    return m_port.open(QIODevice::ReadWrite);
}

bool SerialLine::write(const QByteArray& bytes) {
    // A closed port or a short write fails at once, without waiting.
    if (!m_port.isOpen() || m_port.write(bytes) != bytes.size())
        return false;
    if (m_port.bytesToWrite() > 0) {
        QEventLoop wait;
        QTimer timeout;
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
        connect(&m_port, &QSerialPort::bytesWritten, &wait, [this, &wait] {
            if (m_port.bytesToWrite() == 0)
                wait.quit();
        });
        // An error or a close ends the wait early; once portError has closed the port, the final
        // check returns false.
        connect(&m_port, &QSerialPort::errorOccurred, &wait, &QEventLoop::quit);
        connect(&m_port, &QSerialPort::aboutToClose, &wait, &QEventLoop::quit);
        timeout.start(WriteTimeoutMs);
        // Clicks and key presses stay queued during the wait while timers and port signals still
        // run; bytes still pending after WriteTimeoutMs make the result false.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return m_port.isOpen() && m_port.bytesToWrite() == 0;
}

void SerialLine::close() {
    if (m_port.isOpen())
        m_port.close();
}

void SerialLine::portError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError)
        close();
}
