#pragma once

#include "modem_ports.h"
#include "serial_line.h"

#include <QObject>
#include <QString>

class Dialogs;
class QWidget;

// The modem dialer: sends an optional initialisation command and a dial command to a modem
// that shares the line with a telephone, tells the user to pick up the receiver and hangs the
// modem up, so the call goes on on the handset. It only writes; the modem's answers are never
// read. The port is open only while Dial() runs and is closed on every way out of it.
class TTelefon : public QObject {
    Q_OBJECT
public:
    enum class TCPort { COM1, COM2, COM3, COM4 };
    enum class TDMethod { dmTone, dmPulse };

    explicit TTelefon(Dialogs& dialogs, QObject* parent = nullptr);

    TCPort cPort() const { return m_cPort; }
    void setCPort(TCPort port) { m_cPort = port; }
    TDMethod dMethod() const { return m_dMethod; }
    void setDMethod(TDMethod method) { m_dMethod = method; }
    QString telNumber() const { return m_telNumber; }
    void setTelNumber(const QString& number) { m_telNumber = number; }
    QString initStr() const { return m_initStr; }
    void setInitStr(const QString& command) { m_initStr = command; }

    // The devices behind "COM1" to "COM4", and the window the dialogs belong to.
    void setDevices(const ModemPorts::DeviceMap& devices) { m_devices = devices; }
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }

    // The whole call: open the port, the initialisation command, the confirmation, the dial
    // command, "Pick up the receiver", the hang-up. A number with a control character is
    // refused before the port is opened.
    void Dial();
    bool isDialing() const { return m_dialing; }

    // Opens the port of CPort, asking Abort or Retry while it cannot be opened.
    bool OpenPort();
    // Writes the text as it is; true when every byte was written.
    bool SendCommand(const QString& text);
    void ClosePort();

private:
    QString deviceOf(TCPort port) const;

    Dialogs& m_dialogs;
    QWidget* m_dialogParent = nullptr;
    ModemPorts::DeviceMap m_devices;
    SerialLine m_line;
    TCPort m_cPort = TCPort::COM2;
    TDMethod m_dMethod = TDMethod::dmTone;
    QString m_telNumber = QStringLiteral("1234");
    QString m_initStr;
    bool m_dialing = false;
};
