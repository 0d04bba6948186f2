// Cheat words typed on the menu's screens.
#pragma once

#include <cstdint>

struct MenuCheatInput {
    char buffer[6];
    int32_t count;
};

// What the words change of the menu's own state.
struct MenuCheatTargets {
    int32_t *cheat_bits;
    int32_t *difficulty;
    int32_t *difficulty_3_allowed;
};

// One typed letter a..z; 1 when it completed a word.
int menu_cheat_key(MenuCheatInput *input, int letter, const MenuCheatTargets *targets);
