#include "child_window_classes.h"

#include "platform/child_window_registry.h"

using namespace Qt::StringLiterals;

void registerChildWindows(ChildWindowRegistry& registry) {
    // A window's issue adds its factory here, e.g.
    //   registry.add(u"TFrmSchedule"_s, [](AppContext& context) { return new TFrmSchedule(context); });
    for (const QString& className :
         {u"TFrmSchedule"_s, u"TFrmContactManager"_s, u"TFrmQuickNote"_s, u"TFrmEmailClient"_s,
          u"TFrmQuickDial"_s, u"TFrmLauncher"_s, u"TFrmBirthDayReminder"_s, u"TFrmDiary"_s})
        registry.add(className);
}
