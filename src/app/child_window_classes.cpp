#include "child_window_classes.h"

#include "widgets/child_window_registry.h"
#include "contacts/frm_contact_manager.h"
#include "schedule/frm_schedule.h"

using namespace Qt::StringLiterals;

void registerChildWindows(ChildWindowRegistry& registry) {
    // The eight classes in their order; a class whose window is not built yet is registered
    // without a factory, so its action stays disabled.
    registry.add(u"TFrmSchedule"_s, [](AppContext& context) { return new TFrmSchedule(context); });
    registry.add(u"TFrmContactManager"_s, &TFrmContactManager::create);
    for (const QString& className :
         {u"TFrmQuickNote"_s, u"TFrmEmailClient"_s,
          u"TFrmQuickDial"_s, u"TFrmLauncher"_s, u"TFrmBirthDayReminder"_s, u"TFrmDiary"_s})
        registry.add(className);
}
