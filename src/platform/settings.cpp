#include "platform/settings.h"

Settings g_settings;
ScreenGeometry g_geom;

void cfg_reset_run() {
    g_settings = Settings{};
    g_geom = ScreenGeometry{};
}
