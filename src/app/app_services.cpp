/*
 * Builds the program's shared services from the folders and the outside dialogs, shell and clock,
 * and reads two text settings that fall back to defaults. The error handler's initializer calls
 * supportAddress(), which reads the store, so store must stay declared before errors in the class.
 */
#include "app_services.h"

#include "core/app_error.h"
#include "core/private_files.h"
#include "core/settings_names.h"

using namespace Qt::StringLiterals;

namespace {
// A stored value of only spaces counts as unset and gives the fallback; any other value comes back
// trimmed.
QString readOr(const SettingsStore& store, const StringValue& value, const QString& fallback) {
    const QString text = store.read(value).trimmed();
    return text.isEmpty() ? fallback : text;
}
} // namespace

AppServices::AppServices(const AppFolders& appFolders, Dialogs& appDialogs, Shell& appShell,
                         const Clock& appClock, std::function<void()> terminate)
    : folders(appFolders)
    , store(AppFolders::settingsDatabasePath())
    , layout(appFolders.layoutIniPath())
    , dialogs(appDialogs)
    , shell(appShell)
    , clock(appClock)
    , errors(appDialogs, appClock, appFolders, supportAddress(), std::move(terminate)) {
    // An installed copy's folder in the user's data folder does not exist before the first start.
    if (!PrivateFiles::makeFolder(folders.userDir()))
        throw AppError(u"The folder for Quillory's files \"%1\" cannot be created."_s.arg(folders.userDir()));
}

QString AppServices::supportAddress() const {
    return readOr(store, Settings::SupportAddress, Settings::DefaultSupportAddress);
}

QString AppServices::webHost() const {
    return readOr(store, Settings::WebHost, Settings::DefaultWebHost);
}
