#pragma once

#include "phone/modem_ports.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class SettingsStore;

// The modem port choice and, beside it, the serial device that port stands for. The device
// can be changed (a USB modem is /dev/ttyACM0); a name other than COM1 to COM4 has no device.
class ModemPortField : public QWidget {
    Q_OBJECT
public:
    explicit ModemPortField(QWidget* parent);

    QComboBox* portBox() const { return m_port; }
    QLineEdit* deviceEdit() const { return m_device; }

    void loadDevices(const SettingsStore& store);
    // Each port's device; one left at its usual device is stored as empty text.
    void saveDevices(SettingsStore& store) const;
    // The usual devices, as "&Defaults" puts them back.
    void resetDevices();

private:
    void showDevice();
    void deviceEdited(const QString& device);

    QComboBox* m_port = nullptr;
    QLineEdit* m_device = nullptr;
    ModemPorts::DeviceMap m_devices;
};
