#pragma once

#include <QApplication>
#include <functional>

// The application object. Every exception that leaves an event handler or a timer is caught
// here and handed to the error handler, so none crosses Qt's event loop.
class QuilloryApplication : public QApplication {
    Q_OBJECT
public:
    using ErrorSink = std::function<void(const QString& message)>;

    QuilloryApplication(int& argc, char** argv);

    void setErrorSink(ErrorSink sink) { m_sink = std::move(sink); }

    bool notify(QObject* receiver, QEvent* event) override;

    // Hands an error to the sink (or to the log of last resort when there is none yet).
    void reportError(const QString& message) const;

private:
    ErrorSink m_sink;
};
