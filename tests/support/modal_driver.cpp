/*
 * Polls every 10 ms for the active modal widget of the wanted type and hands it, once, to the
 * test's callback.
 */
#include "modal_driver.h"

#include <QApplication>
#include <QPointer>

void ModalDriver::watch(QTimer& poll, const QMetaObject& type, std::function<void(QDialog*)> drive) {
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&poll, &type, drive = std::move(drive)] {
        auto* dialog = qobject_cast<QDialog*>(type.cast(QApplication::activeModalWidget()));
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        // The guard notices if drive deleted the dialog, so the reject that follows only touches a
        // dialog that is still alive and visible.
        QPointer<QDialog> guard(dialog);
        drive(dialog);
        if (guard && guard->isVisible())
            guard->reject();
    });
    poll.start();
}
