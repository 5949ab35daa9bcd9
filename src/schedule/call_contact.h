#pragma once

#include <QString>

class RecordTable;
struct AppContext;

// A call event's "C&all": the contact whose FirstName + " " + SurName is the event's text.
namespace CallContact {

// The record number (position in "Record No" order, from 1) of the last contact whose name
// equals the text exactly; 0 when none does.
int recordNumberOf(RecordTable& contacts, const QString& name);

// Hands the call to Quick Dial: "Call Task" = the contact's record number when one matches,
// otherwise "From Contact Manager" = the text itself, then runs Quick Dial. A contact table
// that cannot be read still hands the text over; its error is reported afterwards.
void handToQuickDial(AppContext& context, const QString& name);

} // namespace CallContact
