#pragma once

#include <string>

#include <SupportDefs.h>

class BPath;
class BVolume;

enum directory_which : uint32 {
    B_SYSTEM_ADDONS_DIRECTORY = 1002,
    B_SYSTEM_ETC_DIRECTORY = 1009,
    B_USER_ADDONS_DIRECTORY = 3002,
    B_USER_SETTINGS_DIRECTORY = 3006,
};

// The system root is $STIPPLE_SYSTEM_ROOT, else the directory the kit library lies in (the
// install prefix's lib/stipple, or the build tree's own staged root). The user
// root is $STIPPLE_HOME, else $XDG_CONFIG_HOME/stipple, else ~/.config/stipple.
status_t find_directory(directory_which which, BPath* path, bool createIt = false,
                        BVolume* volume = nullptr);

// Where temporary files go: $TMPDIR, else /tmp. Whether it exists is for its user to find.
std::string temporary_directory();
