#pragma once

#include "app_error.h"

#include <QString>
#include <exception>
#include <variant>

// What a worker thread hands back to the window that started it: its result, or the message
// of the failure that stopped it (the window shows it; nothing is thrown across threads).
template <typename T>
using WorkerOutcome = std::variant<T, QString>;

template <typename T, typename Work>
WorkerOutcome<T> attemptWork(Work work) {
    try {
        return work();
    } catch (const AppError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    }
}
