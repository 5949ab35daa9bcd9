#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class LayoutIni;
class QWidget;

// Keeps a window's placement and a list of its control values in LayoutIni, in the section
// named after the window's class ("TFrmSchedule"):
//   Left, Top, Width, Height   the normal (not minimized or maximized) geometry
//   WindowState                0 normal, 1 minimized, 2 maximized (with PositionAndState)
//   <Section>.<Control>_<Property>, e.g. "TFrmBackup.DiaryCB_Checked"
// A text kept by its lines has a section of its own, named as such a key
// ("TFrmQuickNote.QuickNoteMemo_Lines"), holding "Count" and "Item0", "Item1", ...
// The window is a top-level widget or the widget inside a QMdiSubWindow; for the latter the
// frame's placement is kept. The normal geometry is followed while the window is normal, so
// a window closed while minimized or maximized still gets its last normal size back.
// It is a QObject to watch the frame's moves and resizes, and lives as long as the window.
class PlacementStorage : public QObject {
    Q_OBJECT
public:
    enum class Placement { None, PositionOnly, PositionAndState };
    enum class Property {
        Text,      // QLineEdit, QComboBox (current text)
        Checked,   // QAbstractButton, QGroupBox, QAction
        PageIndex, // QTabWidget, QStackedWidget, QToolBox, QComboBox (current index)
        Lines,     // QPlainTextEdit, QTextEdit (the plain text)
        Visible,   // QWidget (not hidden by the program, also while its window is hidden), QAction
        Enabled,   // QWidget (its own setting, not its parent's), QAction
    };

    PlacementStorage(LayoutIni& ini, QWidget* window, const QString& section, Placement placement);

    QString section() const { return m_section; }

    // Lists a control value to keep. The control is found by objectName among the window's
    // descendants (widgets and actions). Raises AppError for a missing control or a
    // property the control does not have: that is a mistake in the window's code.
    void addControl(const QString& objectName, Property property);
    // Any other Qt property, stored under its own name ("TFrmX.Dialog_directory").
    void addControl(const QString& objectName, const char* qtProperty);

    // Writes placement and control values into the layout file and saves it.
    void save();
    // Applies what is stored; anything missing or unreadable keeps the window's current value.
    // Call it before showing the window; the state takes effect when the window is shown.
    void restore();

    void savePlacement();
    void restorePlacement();
    void saveControls();
    void restoreControls();

    QRect normalGeometry() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Control {
        QPointer<QObject> object;
        QString key;
        Property property;
        QByteArray qtProperty; // empty for the listed properties
    };
    QWidget* frame() const;
    void followFrame();
    void add(const QString& objectName, Property property, const QByteArray& qtProperty,
             const QString& suffix);
    void saveLines(const QString& section, const QString& text);
    QString restoreLines(const QString& section) const;

    LayoutIni& m_ini;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_followed;
    QString m_section;
    Placement m_placement;
    QRect m_normalGeometry;
    QList<Control> m_controls;
};
