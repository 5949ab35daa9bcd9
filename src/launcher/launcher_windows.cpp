/*
 * Registers the Launcher window: its event name, class name, factory and help topic.
 */
#include "launcher_windows.h"

#include "frm_launcher.h"

ChildWindowTable launcherWindows() {
    return {{QStringLiteral("LauncherEvent"), TFrmLauncher::className(),
             [](AppContext& context) { return new TFrmLauncher(context); }, TFrmLauncher::HelpTopic}};
}
