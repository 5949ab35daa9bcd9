#include "child_window_classes.h"

#include "contacts/contacts_windows.h"
#include "diary/diary_windows.h"
#include "launcher/launcher_windows.h"
#include "phone/phone_windows.h"
#include "prefs/prefs_windows.h"
#include "schedule/schedule_windows.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Windows whose subsystem is not built yet: registered without a factory.
ChildWindowTable windowsToCome() {
    ChildWindowTable windows;
    for (const auto& [action, className] :
         {std::pair{u"EmailClientEvent"_s, u"TFrmEmailClient"_s}})
        windows.append({action, className, {}, 0});
    return windows;
}
} // namespace

ChildWindowTable programWindows() {
    // One line per subsystem.
    return scheduleWindows()
           + contactsWindows()
           + launcherWindows()
           + diaryWindows()
           + phoneWindows()
           + prefsWindows()
           + windowsToCome();
}

void registerChildWindows(ChildWindowRegistry& registry) {
    registry.add(programWindows());
}
