/*
 * Implements Dialogs with modal Qt message boxes and QFileDialog's pickers. Every message box goes
 * through one helper, which applies DialogFrame's window flags, sets the default button and maps
 * the clicked button back to a standard one. Each public method only picks the icon, the buttons
 * and how the answer is read.
 */
#include "widget_dialogs.h"

#include "dialog_frame.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {
// A message box with the dialog window flags; the answer is the button pressed.
QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title, text, buttons, parent, DialogFrame::windowFlags());
    box.setDefaultButton(defaultButton);
    box.exec();
    // When no button was clicked, the answer is NoButton.
    return box.standardButton(box.clickedButton());
}
} // namespace

bool WidgetDialogs::askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    // No is the default, so Enter declines, and any answer but Yes counts as no.
    return ask(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No) == QMessageBox::Yes;
}

void WidgetDialogs::inform(QWidget* parent, const QString& title, const QString& text)
{
    ask(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void WidgetDialogs::warn(QWidget* parent, const QString& title, const QString& text)
{
    ask(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

Dialogs::AbortRetry WidgetDialogs::askAbortRetry(QWidget* parent, const QString& title, const QString& text)
{
    const auto answer = ask(parent, QMessageBox::Warning, title, text,
                            QMessageBox::Abort | QMessageBox::Retry, QMessageBox::Retry);
    // Retry is the default, and any other answer, closing included, reads as Abort.
    return answer == QMessageBox::Retry ? AbortRetry::Retry : AbortRetry::Abort;
}

void WidgetDialogs::beep()
{
    QApplication::beep();
}

QString WidgetDialogs::openFileName(QWidget* parent, const QString& title, const QString& folder,
                                    const QString& filter)
{
    // Both pickers give an empty string when cancelled.
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString WidgetDialogs::saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                    const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, folder, filter);
}
