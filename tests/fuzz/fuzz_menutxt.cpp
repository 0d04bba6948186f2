// The first game's menu texts (LOCAL/MENU.TXT, LOCAL/CARDAT.TXT and
// LOCAL/TRACKDAT.TXT, all three the fuzzer's bytes) read as the menu reads
// them at its start, then one scripted picture of the letter screen, the
// track row or the car row drawn with them.
#include <string>

#include "frontend/menu.h"
#include "fuzz_support.h"
#include "platform/env.h"

namespace {

// The switches the menu's hand-over leaves behind for the race; unset so that
// every input starts the menu alike.
const char *const k_hand_over[] = {"GV_FROM_RACE_OPTS", "GV_LAPS",      "GV_DIFF",      "GV_NOSPEECH",
                                   "GV_NOMUSIC",        "GV_MODE",      "GV_GHOST",     "GV_CHEAT",
                                   "GV_CHAMP",          "GV_KEEP_DIFF", "GV_KEEP_LAPS", "GV_KEEP_CHEAT"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    for (const char *name : {"LOCAL/MENU.TXT", "LOCAL/CARDAT.TXT", "LOCAL/TRACKDAT.TXT"}) fuzz_put(name, data, size);
    const int what = (int)(size % 3);  // 0 the letter screen, 1 the track row, 2 the car row
    const std::string shot = std::string(what == 2 ? "1," : "0,") + std::to_string(size % 8) + "," + fuzz_home() +
                             "/menu.ppm";
    env_set("GV_MENU_SHOT", shot.c_str());
    env_set("GV_MENU_STEPS", "2");
    if (what == 0)
        env_set("GV_MENU_PAGE", "0");
    else
        env_unset("GV_MENU_PAGE");
    int track = 0, car = 0;
    menu_run(&track, &car);
    for (const char *name : k_hand_over) env_unset(name);
    env_unset("GV_MENU_SHOT");
    env_unset("GV_MENU_STEPS");
    env_unset("GV_MENU_PAGE");
    return 0;
}
