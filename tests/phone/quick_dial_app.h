#pragma once

#include "../contacts/contacts_app.h"
#include "core/settings_names.h"
#include "core/settings_store.h"
#include "modem_line.h"
#include "phone/frm_quick_dial.h"
#include "widgets/placement_storage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

// The Contact Manager's fixture with Quick Dial hosted in the MDI area and the modem port
// COM2 (the dialer's own) on a pseudo-terminal line.
struct QuickDialApp : ContactsApp {
    ModemLine line;
    QPointer<TFrmQuickDial> quickDial;

    QuickDialApp() { settings->write(ModemPorts::deviceSettings[1], line.modemDevice()); }
    ~QuickDialApp() { delete quickDial; }

    // Quick Dial as the main window's command opens it: created, its stored values back, shown
    // in the MDI area and made the active window there.
    TFrmQuickDial& openQuickDial() {
        quickDial = qobject_cast<TFrmQuickDial*>(TFrmQuickDial::create(context));
        if (!quickDial || !quickDial->load().isEmpty())
            qFatal("Quick Dial did not open: %s", qPrintable(actions.reported.join(u'\n')));
        quickDial->placement().restore();
        host(quickDial);
        area.setActiveSubWindow(quickDial->subWindow());
        return *quickDial;
    }
    void closeQuickDial() {
        quickDial->closeWindow();
        QTRY_VERIFY(quickDial.isNull());
    }

    template <typename T>
    T* dialControl(const QString& name) const {
        T* child = quickDial->findChild<T*>(name);
        if (!child)
            qFatal("No control %s", qPrintable(name));
        return child;
    }
    QString labelText(const char* name) const { return dialControl<QLabel>(QLatin1String(name))->text(); }
};
