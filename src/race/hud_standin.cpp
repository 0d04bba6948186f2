// Stand-in until the HUD is built: nothing is drawn over the race.
#include "race/hud.h"

HudRun g_hud;

void hud_draw(int full) { (void)full; }

void hud_cd_panel_open(int song) {
    g_hud.cd = CdPanel{};
    g_hud.cd.open = 1;
    g_hud.cd.song = song >= 1 && song <= 7 ? song : 1;
    g_hud.cd.fade = 1;
}

void hud_cd_panel_draw(float dt) { (void)dt; }

void hud_cd_panel_key(int key) {
    if (key == 27) g_hud.cd.open = 0;
}

void hud_reset_run() { g_hud = HudRun{}; }
