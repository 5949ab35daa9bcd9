#pragma once

#include <QObject>

// The program's tool-tip hints, for every widget of every window: shown for 2500 ms (a
// widget that sets its own duration keeps it), or not at all while hints are switched off
// ("Show Hints"). Installed on the application once, by the main window.
class HintFilter : public QObject {
    Q_OBJECT
public:
    static constexpr int DurationMs = 2500;

    using QObject::QObject;

    void setHintsShown(bool shown) { m_shown = shown; }
    bool hintsShown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_shown = true;
};
