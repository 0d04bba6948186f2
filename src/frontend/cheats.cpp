// The nine cheat words: letters typed on the menu's screens gather in a
// buffer of five; a whole word changes the unlock state, the difficulty or
// the bits handed to the race.
#include "frontend/cheats.h"

#include <cstdio>
#include <cstring>

#include "race/records.h"

const CheatWord k_cheat_words[CHEAT_WORDS] = {
    {"QUBIX", 0, 1, 0}, {"FRAMP", 1, 3, 0},  {"GLEBS", 2, 1, 0},  {"PLUDE", 2, 2, 0}, {"NARFT", 2, 4, 1},
    {"SKEMY", 3, 3, 0}, {"DROLP", 1, 9, 0}, {"BEXIL", 2, 16, 1}, {"YOMPH", 2, 32, 1},
};

namespace {

void apply(const CheatWord &w, const MenuCheatTargets *t) {
    switch (w.kind) {
    case 0:
        rec_set_all_unlocked(w.value);
        rec_save();
        break;
    case 1:
        rec_set_unlock_level(w.value);
        rec_save();
        break;
    case 2:
        *t->cheat_bits = w.value ^ (w.toggle ? *t->cheat_bits : 0);
        break;
    case 3:
        *t->difficulty = w.value;
        *t->difficulty_3_allowed = 1;
        break;
    default:
        break;
    }
}

}  // namespace

int menu_cheat_key(MenuCheatInput *input, int letter, const MenuCheatTargets *targets) {
    if (letter < 'a' || letter > 'z') return 0;
    // A count from outside 0..5 would index past the buffer: start afresh.
    if (input->count < 0 || input->count > 5) input->count = 0;
    if (input->count < 5) {
        input->buffer[input->count++] = (char)(letter - 'a' + 'A');
        input->buffer[input->count] = 0;
    }
    bool matched = false;
    int completed = 0;
    for (const CheatWord &w : k_cheat_words) {
        if (std::strncmp(w.word, input->buffer, (size_t)input->count) != 0) continue;
        matched = true;
        if (input->count == 5) {
            apply(w, targets);
            std::printf("cheat: %s\n", w.word);
            std::fflush(stdout);
            input->count = 0;
            completed = 1;
        }
    }
    if (!matched) input->count = 0;
    input->buffer[input->count] = 0;
    return completed;
}
