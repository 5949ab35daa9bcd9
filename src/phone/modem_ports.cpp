/*
 * Maps the port names "COM1" to "COM4" to indexes 0 to 3 and to serial devices, taking device
 * overrides from the settings store.
 */
#include "modem_ports.h"

#include "core/settings_store.h"

namespace ModemPorts {

QString portName(int index) {
    return QStringLiteral("COM") + QString::number(index + 1);
}

// Exact, case-sensitive match: "COM3" gives 2, while "com3" or "COM5" gives -1.
int indexOf(const QString& name) {
    for (int i = 0; i < Count; ++i) {
        if (name == portName(i))
            return i;
    }
    return -1;
}

QString defaultDevice(int index) {
    return QStringLiteral("/dev/ttyS") + QString::number(index);
}

DeviceMap DeviceMap::fromStore(const SettingsStore& store) {
    DeviceMap map;
    for (int i = 0; i < Count; ++i) {
        // A blank or whitespace-only value keeps the default device, for example /dev/ttyS1 for
        // index 1.
        const QString device = store.read(deviceSettings[size_t(i)]).trimmed();
        if (!device.isEmpty())
            map.devices[size_t(i)] = device;
    }
    return map;
}

} // namespace ModemPorts
