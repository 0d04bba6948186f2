// Cheat words typed on the menu's screens.
#pragma once

#include <cstdint>

constexpr int CHEAT_WORDS = 9;

// kind 0 the all-unlocked flag, 1 the unlock level, 2 the cheat bits, 3 the
// difficulty; toggle (kind 2) flips the bits instead of replacing them.
struct CheatWord {
    const char *word;
    int32_t kind;
    int32_t value;
    int32_t toggle;
};
extern const CheatWord k_cheat_words[CHEAT_WORDS];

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
