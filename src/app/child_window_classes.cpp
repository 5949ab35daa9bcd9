/*
 * Gathers every subsystem's table of child windows into one table and hands it to a registry.
 */
#include "child_window_classes.h"

#include "contacts/contacts_windows.h"
#include "diary/diary_windows.h"
#include "launcher/launcher_windows.h"
#include "mail/mail_windows.h"
#include "phone/phone_windows.h"
#include "prefs/prefs_windows.h"
#include "schedule/schedule_windows.h"

// The table is joined with operator+ in the order of the terms below.
ChildWindowTable programWindows() {
    // One line per subsystem.
    return scheduleWindows()
           + contactsWindows()
           + launcherWindows()
           + diaryWindows()
           + phoneWindows()
           + mailWindows()
           + prefsWindows();
}

void registerChildWindows(ChildWindowRegistry& registry) {
    registry.add(programWindows());
}
