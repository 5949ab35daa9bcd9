/*
 * Builds a status bar of three labels. The message panel stretches, the connection panel keeps a
 * minimum width scaled to the font, and the clock panel sizes to its text. Text is set and read by
 * panel index.
 */
#include "main_status_bar.h"

#include "widgets/font_scale.h"

#include <QLabel>

MainStatusBar::MainStatusBar(QWidget* parent)
    : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    }
    m_panels[0]->setText(QStringLiteral("Ready."));
    // Panel 0 takes what the two fixed panels leave; the clock keeps room for its whole text.
    addWidget(m_panels[0], 1);
    m_panels[1]->setMinimumWidth(FontScale::scaled(ConnectionPanelWidth, m_panels[1]));
    addPermanentWidget(m_panels[1]);
    addPermanentWidget(m_panels[2]);
    setSizeGripEnabled(false);
}

// panel must be 0, 1 or 2, because the array index is not checked.
void MainStatusBar::setPanelText(int panel, const QString& text) {
    m_panels[panel]->setText(text);
}

QString MainStatusBar::panelText(int panel) const {
    return m_panels[panel]->text();
}
