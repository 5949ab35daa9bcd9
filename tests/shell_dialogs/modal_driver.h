#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

// A control of a dialog by its name; the test stops when it is missing.
template <typename W> W* child(QWidget* parent, const QString& name) {
    auto* widget = parent->findChild<W*>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

// Runs `act` on the next modal dialog of type T once it is open (polled from the event loop
// the dialog's exec() runs), then makes sure the dialog is closed, so a failing step cannot
// leave the test waiting on an open dialog.
template <typename T> void whenModal(std::function<void(T*)> act) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        QPointer<T> guard(dialog);
        act(dialog);
        if (guard && guard->isVisible())
            guard->reject();
    });
    poll->start();
}
