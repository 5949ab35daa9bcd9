#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>

// One serial device opened for writing only what the caller sends. A port that reports a read
// or resource error is closed at once: the device is gone (a USB modem pulled, the other end of
// a pseudo-terminal closed), and QSerialPort would otherwise repeat the error without end.
class SerialLine : public QObject {
    Q_OBJECT
public:
    static constexpr int WriteTimeoutMs = 3000;

    explicit SerialLine(QObject* parent = nullptr);

    // Opens the device for reading and writing with the line settings the system holds for it.
    bool open(const QString& devicePath);
    bool isOpen() const { return m_port.isOpen(); }
    // Why the last open or write failed.
    QString errorString() const { return m_port.errorString(); }
    // Writes every byte and waits until the device took them, keeping the event loop running
    // meanwhile (a modem that holds the line back cannot freeze the program); true when all
    // bytes went out within WriteTimeoutMs.
    bool write(const QByteArray& bytes);
    void close();

private:
    void portError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
};
