/*
 * Pairs an editable port combo with a device edit. The combo lists the numbered ports plus a
 * tel-link choice, and the edit shows and changes the device of the selected numbered port in an
 * in-memory DeviceMap. Loading fills the map from the store, editing updates only the current
 * slot, and saving writes every slot back as one value per port. A choice that is not a numbered
 * port disables and empties the edit.
 */
#include "modem_port_field.h"

#include "core/settings_store.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

ModemPortField::ModemPortField(QWidget* parent)
    : QWidget(parent) {
    m_port = new QComboBox(this);
    m_port->setObjectName(u"ModemCOMPortsComboBox"_s);
    m_port->setEditable(true);
    // Typed text selects or names a port but is never added to the list.
    m_port->setInsertPolicy(QComboBox::NoInsert);
    for (int i = 0; i < ModemPorts::Count; ++i)
        m_port->addItem(ModemPorts::portName(i));
    m_port->addItem(ModemPorts::telLinkChoice);
    m_device = new QLineEdit(this);
    m_device->setObjectName(u"ModemDeviceEdit"_s);
    m_device->setAccessibleName(u"Device of the port"_s);
    m_device->setToolTip(u"The serial device this port stands for"_s);
    connect(m_port, &QComboBox::currentTextChanged, this, &ModemPortField::showDevice);
    connect(m_device, &QLineEdit::textEdited, this, &ModemPortField::deviceEdited);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(u"Modem COM Port :"_s, this);
    caption->setBuddy(m_port);
    row->addWidget(caption);
    row->addWidget(m_port);
    auto* deviceCaption = new QLabel(u"Device:"_s, this);
    deviceCaption->setBuddy(m_device);
    row->addWidget(deviceCaption);
    row->addWidget(m_device, 1);
    showDevice();
}

void ModemPortField::loadDevices(const SettingsStore& store) {
    m_devices = ModemPorts::DeviceMap::fromStore(store);
    showDevice();
}

void ModemPortField::saveDevices(SettingsStore& store) const {
    for (int i = 0; i < ModemPorts::Count; ++i) {
        const QString device = m_devices.devices[size_t(i)].trimmed();
        store.write(ModemPorts::deviceSettings[size_t(i)],
                    device == ModemPorts::defaultDevice(i) ? QString() : device);
    }
}

void ModemPortField::resetDevices() {
    // The map is replaced by a default-constructed one and the edit shows the current port's slot
    // from it.
    m_devices = {};
    showDevice();
}

void ModemPortField::showDevice() {
    const int index = ModemPorts::indexOf(m_port->currentText());
    m_device->setEnabled(index >= 0);
    m_device->setText(index >= 0 ? m_devices.devices[size_t(index)] : QString());
}

void ModemPortField::deviceEdited(const QString& device) {
    // textEdited fires only for user typing, not for the setText in showDevice, so switching ports
    // never copies one port's device into another.
    const int index = ModemPorts::indexOf(m_port->currentText());
    if (index >= 0)
        m_devices.devices[size_t(index)] = device;
}
