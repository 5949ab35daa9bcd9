#include "contacts_windows.h"

#include "frm_birthday_reminder.h"
#include "frm_contact_manager.h"

// Two entries: the Contact Manager, opened by the "ContactManagerEvent" command through a lambda,
// and the birthday reminder, which has no command and is built by create().
ChildWindowTable contactsWindows() {
    return {{QStringLiteral("ContactManagerEvent"), TFrmContactManager::className(),
             [](AppContext& context) { return new TFrmContactManager(context); }, TFrmContactManager::HelpTopic},
            {QString(), TFrmBirthDayReminder::className(), &TFrmBirthDayReminder::create,
             TFrmBirthDayReminder::HelpTopic}};
}
