#pragma once

#include "app_context.h"
#include "app_error.h"

#include <QObject>
#include <concepts>
#include <exception>
#include <utility>

// Handlers that signals call (timer ticks, commands, polls) catch their own failures: an
// exception that leaves a slot called by a signal is undefined behaviour in Qt. These run the
// handler and hand an AppError, or any other std::exception, to the error handler
// (MainWindowActions::reportError); the program goes on.

// Runs `handler` and reports what it raises.
template <typename Handler> void runGuarded(MainWindowActions& errors, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const AppError& error) {
        errors.reportError(error.message());
    } catch (const std::exception& error) {
        errors.reportError(QString::fromLocal8Bit(error.what()));
    }
}

namespace GuardedSlot {
// A member function of the receiver taking the first of the signal's arguments.
template <typename Receiver, typename Class, typename... Args>
auto wrap(Receiver* receiver, void (Class::*slot)(Args...), MainWindowActions& errors) {
    return [receiver, slot, &errors](Args... args) {
        runGuarded(errors, [&] { (receiver->*slot)(std::forward<Args>(args)...); });
    };
}

// A callable without arguments.
template <typename Receiver, std::invocable Handler>
auto wrap(Receiver*, Handler handler, MainWindowActions& errors) {
    return [handler = std::move(handler), &errors]() mutable { runGuarded(errors, handler); };
}
} // namespace GuardedSlot

// connect() for a handler that may fail. `handler` is a member function of `receiver` or a
// callable without arguments; it runs while `receiver` lives, and its failures go to `errors`,
// which must outlive the connection (the main window, for every window it hosts).
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection guardedConnect(const Sender* sender, Signal signal, Receiver* receiver, Handler handler,
                                       MainWindowActions& errors) {
    return QObject::connect(sender, signal, receiver, GuardedSlot::wrap(receiver, std::move(handler), errors));
}
