// gravlin.champ: the championship file as "continue" reads it, then the
// stage page's step and the standings' texts, and the file written back.
#include "frontend/champ.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put_home("gravlin.champ", data, size);
    menu_champ_load();
    char text[32];
    for (float t : g_champ.time) menu_champ_time_text(t, text, sizeof text);
    (void)menu_champ_points();
    MenuChampAction a = menu_champ_act();
    if (a.car_index < 0 || a.car_index >= 16 || a.track_index < 0 || a.track_index >= CHAMP_SLOTS) __builtin_trap();
    // What was written reads back whole.
    const ChampionshipState before = g_champ;
    if (!menu_champ_save() || !menu_champ_load()) __builtin_trap();
    if (g_champ.stage != before.stage || g_champ.resume_stage != before.resume_stage || g_champ.car != before.car ||
        g_champ.state != before.state)
        __builtin_trap();
    for (int i = 0; i < CHAMP_SLOTS; i++)
        if (g_champ.position[i] != before.position[i] || g_champ.points[i] != before.points[i]) __builtin_trap();
    return 0;
}
