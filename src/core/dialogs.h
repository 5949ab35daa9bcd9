#pragma once

#include <QString>

class QWidget;

// Every question, notice and file picker goes through here, so tests can script the answers.
class Dialogs {
public:
    enum class AbortRetry { Abort, Retry };

    virtual ~Dialogs() = default;
    // A Yes/No confirmation; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text) = 0;
    // A notice with OK.
    virtual void inform(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warn(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual AbortRetry askAbortRetry(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void beep() = 0;
    // Empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter) = 0;
};
