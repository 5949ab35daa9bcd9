#include "call_contact.h"

#include "contacts/contact_tables.h"
#include "core/app_context.h"
#include "core/app_error.h"
#include "core/app_folders.h"
#include "core/record_table.h"
#include "core/settings_names.h"
#include "core/settings_store.h"

using namespace Qt::StringLiterals;

namespace CallContact {

int recordNumberOf(RecordTable& contacts, const QString& name) {
    RecordTable::ControlsDisabled quiet(contacts);
    int found = 0;
    // The walk goes on after a match: with several equal names the last one wins.
    for (contacts.first(); !contacts.eof(); contacts.next()) {
        if (contacts.text(u"FirstName"_s) + u' ' + contacts.text(u"SurName"_s) == name)
            found = contacts.recordNumber();
    }
    return found;
}

void handToQuickDial(AppContext& context, const QString& name) {
    int recordNumber = 0;
    QString failure;
    try {
        // "Arranged" is "Record No" order: positions are the record numbers handed around.
        const auto contacts = ContactTables::openContacts(context.folders.dataDir(), u"Arranged"_s);
        recordNumber = recordNumberOf(*contacts, name);
    } catch (const AppError& error) {
        failure = error.message();
    }
    if (recordNumber > 0)
        context.store.write(Settings::CallTask, recordNumber);
    else
        context.store.write(Settings::FromContactManager, name);
    context.actions.runAction(u"QuickDialEvent"_s);
    if (!failure.isEmpty())
        context.actions.reportError(failure);
}

} // namespace CallContact
