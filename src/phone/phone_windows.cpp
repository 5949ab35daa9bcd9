/*
 * Lists Quick Dial for the child-window registry under the key "QuickDialEvent", with its class
 * name, factory and help topic.
 */
#include "phone_windows.h"

#include "frm_quick_dial.h"

ChildWindowTable phoneWindows() {
    return {{QStringLiteral("QuickDialEvent"), TFrmQuickDial::className(), &TFrmQuickDial::create,
             TFrmQuickDial::HelpTopic}};
}
