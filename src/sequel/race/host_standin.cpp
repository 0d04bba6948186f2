// Stand-ins until the sequel race's presentation is built: no effects are
// placed, no HUD, pause panel or attract texts are drawn.
#include <cstdio>

#include "sequel/race/host.h"

void t2r_sync_effects(float t) { (void)t; }
Mesh *t2r_obstacle_model(const char *name) {
    (void)name;
    return nullptr;
}
void t2r_hud_draw(float dt) { (void)dt; }
void t2r_hud_draw_stub(float dt) { (void)dt; }
void t2r_format_time(char *out, size_t size, float seconds) {
    if (out && size) std::snprintf(out, size, "%.2f", (double)seconds);
}
void t2r_pause_panel(float dt) { (void)dt; }
int t2r_pause_key(int key) {
    (void)key;
    return 0;
}
int t2r_attract_text(float dt) {
    (void)dt;
    if (g_t2_show.attract_leave == 1) g_t2_show.attract_leave = 2;  // no texts to fade
    return 0;
}
