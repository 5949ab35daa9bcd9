#pragma once

#include "core/settings_value.h"

#include <QString>
#include <array>

class SettingsStore;

// The modem's port names and the serial devices behind them. "COM1" to "COM4" name
// /dev/ttyS0 to /dev/ttyS3 unless the store maps a name to another device (a USB modem is
// /dev/ttyACM0). "Modem COM Port" may also name the desktop's telephone instead of a modem.
namespace ModemPorts {

inline constexpr int Count = 4;

// The serial device behind each port name; missing or empty: the default device.
inline const std::array<StringValue, Count> deviceSettings{{{QStringLiteral("Modem COM1 Device")},
                                                            {QStringLiteral("Modem COM2 Device")},
                                                            {QStringLiteral("Modem COM3 Device")},
                                                            {QStringLiteral("Modem COM4 Device")}}};

// The port choice that hands the number to the desktop as a tel: link.
inline const QString telLinkChoice = QStringLiteral("Phone (tel: link)");

// "COM1" for 0 ... "COM4" for 3.
QString portName(int index);
// The index of "COM1" to "COM4" (exactly so spelled), or -1 for any other text.
int indexOf(const QString& portName);
QString defaultDevice(int index);

// The device of each port as the store maps it.
struct DeviceMap {
    std::array<QString, Count> devices{defaultDevice(0), defaultDevice(1), defaultDevice(2), defaultDevice(3)};
    static DeviceMap fromStore(const SettingsStore& store);
};

} // namespace ModemPorts
