// What the main window keeps between runs: its position, toolbars, status bar and the child
// windows that were open.
#include "app_services.h"
#include "frm_mdi_main.h"
#include "main_status_bar.h"
#include "widgets/child_window.h"
#include "widgets/placement_storage.h"
#include "core/settings_names.h"

#include <QAction>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
// The layout file section that lists the open child windows as Count plus Item0, Item1 and so on.
const QString childrenSection = u"MDI Children"_s;
const QString countKey = u"Count"_s;
const QString itemKey = u"Item"_s;

// The bars whose visibility is kept, with the View menu item that shows their check mark.
const QList<std::pair<QString, QString>>& keptBars() {
    static const QList<std::pair<QString, QString>> bars{
        {u"MainToolbar"_s, u"VMainToolbar"_s},           {u"ToolsToolbar"_s, u"VToolsToolbar"_s},
        {u"ShortcutsToolbar"_s, u"VShortcutsToolbar"_s}, {u"WindowToolbar"_s, u"VWindowToolbar"_s},
        {u"HelpToolbar"_s, u"VHelpToolbar"_s},           {u"StatusBar"_s, u"VStatusBar"_s},
    };
    return bars;
}
} // namespace

// Created on first use and kept as a child of the window, so that every control is registered
// before any restore or save.
PlacementStorage& TFrmMDIMain::placement() {
    if (!m_placement) {
        m_placement = new PlacementStorage(m_services.layout, this, objectName(),
                                           PlacementStorage::Placement::PositionOnly);
        // A bar's visibility and its View item's check mark are stored as separate entries, so
        // both are restored in step.
        for (const auto& [bar, item] : keptBars()) {
            m_placement->addControl(bar, PlacementStorage::Property::Visible);
            m_placement->addControl(item, PlacementStorage::Property::Checked);
        }
    }
    return *m_placement;
}

void TFrmMDIMain::restorePlacement() {
    placement().restore();

    SettingsStore& store = m_services.store;
    // A missing value is written as false, so later runs find it present.
    if (store.exists(Settings::MainformMaximized)) {
        if (store.read(Settings::MainformMaximized))
            setWindowState(windowState() | Qt::WindowMaximized);
        else
            setWindowState(windowState() & ~Qt::WindowMaximized);
    } else {
        store.write(Settings::MainformMaximized, false);
    }
}

void TFrmMDIMain::reopenRecordedChildren() {
    const LayoutIni& ini = m_services.layout;
    const int count = ini.intValue(childrenSection, countKey, 0);
    if (count > 0)
        ensureDataFolder();
    // The windows are reopened from the highest Item number down to Item0.
    for (int i = count - 1; i >= 0; --i)
        m_children.reopen(ini.value(childrenSection, itemKey + QString::number(i)));
}

void TFrmMDIMain::savePlacement() {
    placement().savePlacement();
    placement().saveControls();

    LayoutIni& ini = m_services.layout;
    // Ended before the start-up password was accepted: the windows of the last exit were
    // never re-created and stay recorded for the next start.
    if (!m_started) {
        ini.save();
        return;
    }
    // The section is cleared first, so a shorter list leaves no stale Item keys behind. With no
    // window open the section stays empty, and the next start reads Count as 0.
    ini.eraseSection(childrenSection);
    const QList<ChildWindow*> open = m_children.windows();
    if (!open.isEmpty()) {
        ini.setIntValue(childrenSection, countKey, int(open.size()));
        for (int i = 0; i < open.size(); ++i)
            ini.setValue(childrenSection, itemKey + QString::number(i), open[i]->className());
    }
    ini.save();
}

void TFrmMDIMain::saveToolbarPositions() {
    // The dock state is kept as Base64 text in the settings store. On restore, an empty stored
    // value means nothing was saved and the default layout stays.
    m_services.store.write(Settings::ToolbarDockState, QString::fromLatin1(saveState().toBase64()));
}

void TFrmMDIMain::restoreToolbarPositions() {
    const QString stored = m_services.store.read(Settings::ToolbarDockState);
    if (!stored.isEmpty())
        restoreState(QByteArray::fromBase64(stored.toLatin1()));
}
