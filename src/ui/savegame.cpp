// Saved games, the dead-world data and the settings file.
#include "H/settings.h"

SettingsRecord g_Settings;
