// The sync of the address book and the schedule with the user's server.
#include "contacts/frm_contact_manager.h"
#include "frm_mdi_main.h"
#include "main_status_bar.h"
#include "schedule/frm_schedule.h"
#include "sync/sync_service.h"
#include "sync/windows/frm_sync_account.h"

#include <QAction>

using namespace Qt::StringLiterals;

// Creates the sync service, shows its status in the first status-bar panel, refreshes Contact
// Managers when contacts change, enables the two sync commands and starts syncing.
void TFrmMDIMain::startSync() {
    // The events change through the open Schedule window's store, so its list stays true.
    m_sync = new SyncService(
        m_context,
        [this]() -> ScheduleStore* {
            // The Schedule window is looked up on every call, so one opened or closed later is
            // taken into account; with none open, the service gets null.
            auto* schedule = qobject_cast<TFrmSchedule*>(m_children.find(TFrmSchedule::className()));
            return schedule ? &schedule->store() : nullptr;
        },
        this);
    connect(m_sync, &SyncService::statusChanged, this,
            [this](const QString& status) { m_status->setPanelText(0, status); });
    connect(m_sync, &SyncService::contactsChanged, this, &TFrmMDIMain::refreshContactViews);
    for (const QString& name : {u"SyncNowEvent"_s, u"SyncAccountEvent"_s})
        m_actions.get(name)->setEnabled(true);
    m_sync->start();
}

// m_sync is dereferenced here, so startSync must have run first.
void TFrmMDIMain::openSyncAccount() {
    bool accepted = false;
    runModal([this, &accepted] {
        TFrmSyncAccount dialog(m_context, *m_sync, this);
        accepted = dialog.exec() == QDialog::Accepted;
    });
    // accepted is set inside runModal and read after it returns; only an accepted account dialog
    // restarts the sync.
    if (accepted)
        m_sync->start();
}

void TFrmMDIMain::refreshContactViews() {
    for (ChildWindow* window : m_children.windows()) {
        // The cast skips child windows of other kinds.
        if (auto* manager = qobject_cast<TFrmContactManager*>(window))
            manager->contacts().refresh();
    }
}
