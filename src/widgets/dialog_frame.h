#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <Qt>

class QDialog;
class QHBoxLayout;
class QLabel;
class QWidget;

// What the small modal dialogs share: name, caption, help topic and a fixed
// border (call prepare once the dialog's layout is set), and the picture at their side.
namespace DialogFrame {
// The window flags of every dialog: a title, a close button and a fixed border, no minimize
// or maximize buttons, also where the window manager would give a dialog without a parent
// the buttons of a main window.
Qt::WindowFlags windowFlags(Qt::WindowFlags extra = {});
void prepare(QDialog* dialog, const QString& className, const QString& caption, int helpTopic);
// The dialog's buttons in a row at its right edge.
QHBoxLayout* buttonRow(const QList<QWidget*>& buttons);
// A square picture, 48 pixels unless told: the desktop theme's icon of that name, else the
// program's icon.
QLabel* picture(QWidget* parent, const QString& themeIcon = {}, int size = 48);
} // namespace DialogFrame
