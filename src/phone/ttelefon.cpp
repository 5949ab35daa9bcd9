/*
 * Runs one modem call on a SerialLine: Dial() checks the number, opens the device mapped to
 * m_cPort, sends the optional init string, asks for confirmation, sends the dial command and hangs
 * up. The dialogs go through the Dialogs object with m_dialogParent as owner.
 */
#include "ttelefon.h"

#include "core/dialogs.h"
#include "phone_number.h"

#include <QScopedValueRollback>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {
const QString lineEnd = u"\r\n"_s;
} // namespace

TTelefon::TTelefon(Dialogs& dialogs, QObject* parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_line(this) {}

QString TTelefon::deviceOf(TCPort port) const {
    return m_devices.devices[size_t(port)];
}

void TTelefon::Dial() {
    if (PhoneNumber::hasControlCharacter(m_telNumber)) {
        m_dialogs.warn(m_dialogParent, u"Error"_s, PhoneNumber::controlCharacterMessage());
        return;
    }
    // m_dialing is true for the rest of Dial() and goes back to false on every return, which is
    // what isDialing() reports to the window.
    const QScopedValueRollback dialing(m_dialing, true);
    if (!OpenPort()) {
        m_dialogs.warn(m_dialogParent, u"Error"_s, u"Not able to open port "_s);
        return;
    }
    // From here every return closes the port through the scope guard, including a refused
    // confirmation.
    const auto closePort = qScopeGuard([this] { ClosePort(); });
    if (!m_initStr.isEmpty() && !SendCommand(m_initStr + lineEnd)) {
        m_dialogs.warn(m_dialogParent, u"Error"_s, u"Error initializing modem "_s);
        return;
    }
    if (!m_dialogs.askYesNo(m_dialogParent, u"Confirm"_s, u"About to dial: "_s + m_telNumber + u". Are you sure?"_s))
        return;
    // The pulse form is built first and tone replaces index 3: "ATDP555" becomes "ATDT555".
    QString command = u"ATDP"_s + m_telNumber + lineEnd;
    if (m_dMethod == TDMethod::dmTone)
        command[3] = u'T';
    if (!SendCommand(command)) {
        m_dialogs.warn(m_dialogParent, u"Error"_s, u"Error dialing number "_s);
        return;
    }
    // The modem keeps the line until it hangs up; by then the user has the handset.
    m_dialogs.inform(m_dialogParent, u"Dialing..."_s, u"Pick up the receiver"_s);
    SendCommand(u"ATH"_s + lineEnd);
}

bool TTelefon::OpenPort() {
    const QString port = ModemPorts::portName(int(m_cPort));
    const QString device = deviceOf(m_cPort);
    ClosePort();
    // Retries until the device opens or the user picks Abort; the result is read from the line
    // itself, so Abort returns false.
    while (!m_line.open(device)) {
        // The device and the system's reason say what to mend (a missing device, the dialout group).
        const QString text = u"Error opening "_s + port + u"\n\n"_s + device + u": "_s + m_line.errorString();
        if (m_dialogs.askAbortRetry(m_dialogParent, u"Warning"_s, text) == Dialogs::AbortRetry::Abort)
            break;
    }
    return m_line.isOpen();
}

bool TTelefon::SendCommand(const QString& text) {
    // Sent as UTF-8; SerialLine::write decides whether every byte went out.
    return m_line.write(text.toUtf8());
}

void TTelefon::ClosePort() {
    m_line.close();
}
