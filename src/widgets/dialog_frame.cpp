/*
 * Helpers that give the small modal dialogs a common frame: fixed window flags, object name,
 * caption, modality and help topic, a side picture with fallbacks, and a right-aligned button row.
 * prepare must run after the dialog's layout is set, since it fixes that layout's size constraint.
 */
#include "dialog_frame.h"

#include "help_viewer.h"
#include "theme_icon.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QStyle>

Qt::WindowFlags DialogFrame::windowFlags(Qt::WindowFlags extra) {
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint | extra;
}

void DialogFrame::prepare(QDialog* dialog, const QString& className, const QString& caption, int helpTopic) {
    dialog->setObjectName(className);
    dialog->setWindowTitle(caption);
    dialog->setModal(true);
    // Of the dialog's current flags only the stay-on-top hint is kept; setWindowFlags also hides a
    // visible widget, so this belongs before the dialog is shown.
    dialog->setWindowFlags(windowFlags(dialog->windowFlags() & Qt::WindowStaysOnTopHint));
    if (dialog->layout())
        dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
    HelpViewer::setHelpTopic(dialog, helpTopic);
}

QLabel* DialogFrame::picture(QWidget* parent, const QString& themeIcon, int size) {
    // An empty name takes the application icon; the style's information icon is the last fallback
    // when either gives a null icon.
    QIcon icon = themeIcon.isEmpty() ? QApplication::windowIcon()
                                     : ThemeIcon::get(themeIcon, QStyle::SP_MessageBoxInformation);
    if (icon.isNull())
        icon = parent->style()->standardIcon(QStyle::SP_MessageBoxInformation);
    auto* label = new QLabel(parent);
    label->setPixmap(icon.pixmap(size, size));
    return label;
}

QHBoxLayout* DialogFrame::buttonRow(const QList<QWidget*>& buttons) {
    auto* row = new QHBoxLayout;
    // The stretch comes first, so the buttons sit at the right edge in the order given.
    row->addStretch(1);
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}
