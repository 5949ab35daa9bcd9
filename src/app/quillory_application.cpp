/*
 * Sends exceptions thrown while Qt delivers an event to a replaceable error sink. Until a sink is
 * set, they go to the critical log instead.
 */
#include "quillory_application.h"

#include "core/app_error.h"

#include <exception>

QuilloryApplication::QuilloryApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

void QuilloryApplication::reportError(const QString& message) const {
    // Without a sink, the message is passed to qCritical as the argument of "%s", so any percent
    // sign in it is printed as plain text.
    if (m_sink)
        m_sink(message);
    else
        qCritical("%s", qUtf8Printable(message));
}

bool QuilloryApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const AppError& error) {
        reportError(error.message());
    } catch (const std::exception& error) {
        reportError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        reportError(QStringLiteral("Unknown error"));
    }
    // A caught exception counts as an unhandled event, so notify returns false.
    return false;
}
