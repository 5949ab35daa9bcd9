#include "widget_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

bool WidgetDialogs::askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void WidgetDialogs::inform(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text);
}

void WidgetDialogs::warn(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text);
}

Dialogs::AbortRetry WidgetDialogs::askAbortRetry(QWidget* parent, const QString& title, const QString& text)
{
    const auto answer = QMessageBox::warning(parent, title, text, QMessageBox::Abort | QMessageBox::Retry,
                                             QMessageBox::Retry);
    return answer == QMessageBox::Retry ? AbortRetry::Retry : AbortRetry::Abort;
}

void WidgetDialogs::beep()
{
    QApplication::beep();
}

QString WidgetDialogs::openFileName(QWidget* parent, const QString& title, const QString& folder,
                                    const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString WidgetDialogs::saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                    const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, folder, filter);
}
