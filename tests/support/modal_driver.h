#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>

// A control of a dialog by its name; the test stops when it is missing.
template <typename W> W* child(QWidget* parent, const QString& name) {
    auto* widget = parent->findChild<W*>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

inline QPushButton* button(QWidget* parent, const QString& name) {
    return child<QPushButton>(parent, name);
}

namespace ModalDriver {
// Polls with `poll` for a visible modal dialog of `type` (from the event loop its exec() runs,
// so it may open after anything else that loop runs first); then stops polling, runs `drive`
// on it and closes it if it is still open, so a failing step cannot leave the test waiting.
void watch(QTimer& poll, const QMetaObject& type, std::function<void(QDialog*)> drive);
} // namespace ModalDriver

// Runs `drive` on the next modal dialog of type T while this object lives. Check done() (with
// QTRY_VERIFY where the dialog opens later).
template <typename T> class WhenModal {
public:
    explicit WhenModal(std::function<void(T*)> drive) {
        ModalDriver::watch(m_poll, T::staticMetaObject, [this, drive](QDialog* dialog) {
            drive(static_cast<T*>(dialog));
            m_done = true;
        });
    }
    bool done() const { return m_done; }

private:
    QTimer m_poll;
    bool m_done = false;
};

// Runs `drive` on the next modal dialog of type T, however long that takes.
template <typename T> void whenModal(std::function<void(T*)> drive) {
    auto* poll = new QTimer;
    ModalDriver::watch(*poll, T::staticMetaObject, [poll, drive](QDialog* dialog) {
        poll->deleteLater();
        drive(static_cast<T*>(dialog));
    });
}
