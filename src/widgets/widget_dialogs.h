/*
 * Declares the Dialogs implementation used with real windows. Each method but beep shows a modal
 * dialog over the given parent and waits for its answer.
 */
#pragma once

#include "core/dialogs.h"

// The real dialogs: message boxes and the desktop's file pickers.
class WidgetDialogs final : public Dialogs {
public:
    // True only when Yes was pressed.
    bool askYesNo(QWidget* parent, const QString& title, const QString& text) override;
    void inform(QWidget* parent, const QString& title, const QString& text) override;
    void warn(QWidget* parent, const QString& title, const QString& text) override;
    AbortRetry askAbortRetry(QWidget* parent, const QString& title, const QString& text) override;
    void beep() override;
    QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override;
};
