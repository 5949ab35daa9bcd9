#pragma once

#include "core/settings_store.h"
#include "temp_home.h"

#include <memory>

// A fresh home with its settings store open.
struct SettingsHome {
    TempHome home;
    std::unique_ptr<SettingsStore> settings = std::make_unique<SettingsStore>(home.settingsPath());
};
