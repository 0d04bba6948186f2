// The menu's side of the hand-over: the switches a race reads, the settings
// saved on leaving, and how the next menu reads its own choices back.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/champ.h"
#include "frontend/menu.h"
#include "platform/env.h"
#include "platform/settings.h"

namespace {

// Carries the player's choices from a menu run to a race run and back as named switches.
// menu_hand_over writes them and removes the mode, ghost, sound and replay switches that do not
// apply, so that an earlier hand-over does not leak into the next race. Where a championship or a
// replay replaces the difficulty and laps, the player's own go to the GV_KEEP_ switches. The two
// read-back functions for replay and championship copy those over GV_DIFF and GV_LAPS, so they
// have to run before menu_read_back_options reads them.
void set_or_unset(const char *name, bool set) {
    if (set)
        env_set(name, "1");
    else
        env_unset(name);
}

// A missing source leaves the target as it is. Text beyond 63 characters is cut.
void copy_switch(const char *from, const char *to) {
    if (const char *v = env_get(from)) {
        char text[64];
        std::snprintf(text, sizeof text, "%s", v);
        env_set(to, text);
    }
}

}  // namespace

const char *menu_laps_text(int laps) {
    static const char *const k_laps[4] = {"3", "5", "10", "25"};
    // The mask keeps the index inside the table for any int: 4 gives "3" and -1 gives "25".
    return k_laps[laps & 3];
}

const char *menu_difficulty_text(int difficulty) {
    static const char *const k_diff[4] = {"0", "1", "2", "4"};
    // The last entry skips a number: difficulty 3 is written as "4". Anything outside 0..3 becomes
    // "1".
    return difficulty >= 0 && difficulty <= 3 ? k_diff[difficulty] : "1";
}

void menu_hand_over(const MenuLeaving &l, int result) {
    const MenuOptions &o = l.options;
    if (l.save_settings) {
        cfg_set_choices({o.detail, o.difficulty, o.laps, o.speech, o.music});
        cfg_save();
    }
    // Tells menu_read_back_options that a missing GV_NOSPEECH or GV_NOMUSIC means "on", not
    // "unknown".
    env_set("GV_FROM_RACE_OPTS", "1");
    const char *laps = menu_laps_text(o.laps);
    const char *diff = menu_difficulty_text(o.difficulty);
    env_set("GV_LAPS", laps);
    env_set("GV_DIFF", diff);
    set_or_unset("GV_NOSPEECH", o.speech == 0);
    set_or_unset("GV_NOMUSIC", o.music == 0);
    bool championship = false;
    switch (l.mode) {
    case MENU_MODE_CONES:
        env_set("GV_MODE", "cones");
        env_unset("GV_GHOST");
        break;
    case MENU_MODE_SLALOM:
        env_set("GV_MODE", "slalom");
        env_unset("GV_GHOST");
        break;
    case MENU_MODE_ATTACK:
        env_set("GV_MODE", "attack");
        set_or_unset("GV_GHOST", l.ghost != 0);
        break;
    default:
        env_unset("GV_MODE");
        env_unset("GV_GHOST");
        if (l.mode == MENU_MODE_CHAMP && result == 1) {
            championship = true;
            // Kept before the stage overwrites both: with laps 2, GV_KEEP_LAPS holds "10" while
            // GV_LAPS becomes "3".
            env_set("GV_KEEP_DIFF", diff);
            env_set("GV_KEEP_LAPS", laps);
            ChampStage stage;
            menu_champ_stage(&stage, menu_champ_current_stage());
            env_set("GV_DIFF", menu_difficulty_text(stage.league & 3));
            env_set("GV_LAPS", "3");
            env_set("GV_CHAMP", "1");
        }
        break;
    }
    if (!championship) {
        env_unset("GV_CHAMP");
        env_unset("GV_KEEP_DIFF");
        env_unset("GV_KEEP_LAPS");
    }
    char cheat[16];
    std::snprintf(cheat, sizeof cheat, "%d", l.cheat_bits);
    env_set("GV_CHEAT", cheat);
    // Has to follow the championship clean-up above, which would remove the GV_KEEP_ switches set
    // here.
    if (l.replay && result == 1) {
        env_set("GV_KEEP_DIFF", diff);
        env_set("GV_KEEP_LAPS", laps);
        env_set("GV_KEEP_CHEAT", cheat);
        char text[16];
        std::snprintf(text, sizeof text, "%d", l.replay->difficulty);
        env_set("GV_DIFF", text);
        std::snprintf(text, sizeof text, "%d", l.replay->laps);
        env_set("GV_LAPS", text);
        std::snprintf(text, sizeof text, "%d", l.replay->cheat_bits);
        env_set("GV_CHEAT", text);
        env_set("GV_REPLAYFILE", l.replay->name);
    } else {
        env_unset("GV_REPLAYFILE");
    }
}

void menu_read_back_replay() {
    if (!env_get("GV_REPLAYFILE")) return;
    copy_switch("GV_KEEP_DIFF", "GV_DIFF");
    copy_switch("GV_KEEP_LAPS", "GV_LAPS");
    copy_switch("GV_KEEP_CHEAT", "GV_CHEAT");
    env_unset("GV_REPLAYFILE");
    env_unset("GV_KEEP_CHEAT");
}

int menu_read_back_champ() {
    if (!env_get("GV_CHAMP")) return 0;
    // Called while GV_CHAMP_RESULT is still set; it is removed below.
    menu_champ_take_result();
    copy_switch("GV_KEEP_DIFF", "GV_DIFF");
    copy_switch("GV_KEEP_LAPS", "GV_LAPS");
    env_unset("GV_CHAMP");
    env_unset("GV_CHAMP_RESULT");
    return 1;
}

MenuOptions menu_read_back_options() {
    MenuOptions o;
    o.detail = g_settings.detail & 3;
    o.difficulty = g_settings.difficulty;
    o.laps = g_settings.laps & 3;
    o.speech = g_settings.speech ? 1 : 0;
    o.music = g_settings.music ? 1 : 0;
    if (env_get("GV_DIFF")) {
        // "4" (the fourth difficulty) comes back as 3; a negative value
        // would pick a text line before the item's own.
        int v = env_int("GV_DIFF", 0);
        o.difficulty = v > 3 ? 3 : v < 0 ? 0 : v;
    }
    if (env_get("GV_LAPS")) {
        const int n = env_switch_int("GV_LAPS", 0);
        // The inverse of menu_laps_text; a count outside its table falls back to 0, three laps.
        o.laps = n == 5 ? 1 : n == 10 ? 2 : n == 25 ? 3 : 0;
    }
    if (env_get("GV_FROM_RACE_OPTS")) {
        o.speech = env_get("GV_NOSPEECH") == nullptr;
        o.music = env_get("GV_NOMUSIC") == nullptr;
    } else if (env_get("GV_NOMUSIC")) {
        o.music = 0;
    }
    // Still needed when GV_DIFF is missing, since the saved difficulty was taken without a mask.
    if (o.difficulty < 0 || o.difficulty > 3) o.difficulty = o.difficulty < 0 ? 0 : 3;
    return o;
}
