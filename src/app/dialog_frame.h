#pragma once

#include <QList>
#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QWidget;

// What the small modal dialogs of the shell share: name, caption, help topic and a fixed
// border (call prepare once the dialog's layout is set), and the picture at their side.
namespace DialogFrame {
void prepare(QDialog* dialog, const QString& className, const QString& caption, int helpTopic);
// The dialog's buttons in a row at its right edge.
QHBoxLayout* buttonRow(const QList<QWidget*>& buttons);
// A 48-pixel picture: the desktop theme's icon of that name, else the program's icon.
QLabel* picture(QWidget* parent, const QString& themeIcon = {});
} // namespace DialogFrame
