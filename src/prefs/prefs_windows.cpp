/*
 * Registers one entry: the "QuickNoteEvent" command that opens a new TFrmQuickNote with its help
 * topic.
 */
#include "prefs_windows.h"

#include "frm_quick_note.h"

ChildWindowTable prefsWindows() {
    return {{QStringLiteral("QuickNoteEvent"), TFrmQuickNote::className(),
             [](AppContext& context) { return new TFrmQuickNote(context); }, TFrmQuickNote::HelpTopic}};
}
