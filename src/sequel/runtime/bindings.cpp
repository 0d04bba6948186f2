// The configured key binding sets of the two players.
#include "sequel/runtime/bindings.h"

#include "platform/input.h"
#include "sequel/runtime/guest.h"

namespace {

// Preferred sets for player 2, in order: E S D F with W and Q for the
// gears (the left hand, away from the arrows), then I K J L with O and U.
constexpr int32_t kSecondSets[][T2_CONTROL_COUNT] = {
    {0x12, 0x20, 0x1F, 0x21, 0x11, 0x10},  // E, D, S, F, W, Q
    {0x17, 0x25, 0x24, 0x26, 0x18, 0x16},  // I, K, J, L, O, U
};
// The game's default keys: the arrows, left Alt and left Ctrl.
constexpr int32_t kFirstDefault[T2_CONTROL_COUNT] = {0x48, 0x50, 0x4B, 0x4D, 0x38, 0x1D};

bool in(const int32_t *codes, int n, int32_t c) {
    for (int i = 0; i < n; i++)
        if (codes[i] == c) return true;
    return false;
}

bool usable(const int32_t first[T2_CONTROL_COUNT], int32_t c) {
    return !t2_binding_key_reserved(c) && !in(first, T2_CONTROL_COUNT, c);
}

}  // namespace

bool t2_binding_key_reserved(int32_t code) {
    static constexpr int32_t kReserved[] = {
        0x01, 0x1C, 0x39,                                      // Escape, Enter, Space
        0x48, 0x50, 0x4B, 0x4D,                                // the arrows
        0x47, 0x49, 0x4C, 0x4F, 0x51, 0x52, 0x53,              // the keypad's other grey keys
        0x2E, 0x32, 0x13,                                      // C, M, R
        0x1E, 0x2C,                                            // A, Z
    };
    if (code < 1 || code > 88) return true;
    if (code >= 0x3B && code <= 0x44) return true;  // F1..F10
    if (code == 0x57 || code == 0x58) return true;  // F11, F12
    return in(kReserved, (int)(sizeof kReserved / sizeof kReserved[0]), code);
}

void t2_second_player_keys(const int32_t first[T2_CONTROL_COUNT], int32_t out[T2_CONTROL_COUNT]) {
    for (const auto &set : kSecondSets) {
        bool free = true;
        for (int i = 0; i < T2_CONTROL_COUNT && free; i++) free = usable(first, set[i]);
        if (!free) continue;
        for (int i = 0; i < T2_CONTROL_COUNT; i++) out[i] = set[i];
        return;
    }
    // Player 1 holds a key of every preferred set: letters and digits, key
    // by key, that neither player has yet.
    static constexpr int32_t kSpare[] = {0x10, 0x11, 0x12, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1F, 0x20, 0x21,
                                         0x22, 0x23, 0x24, 0x25, 0x26, 0x2D, 0x2F, 0x30, 0x31, 0x02, 0x03, 0x04,
                                         0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B};
    int used = 0;
    for (int32_t c : kSpare)
        if (used < T2_CONTROL_COUNT && usable(first, c)) out[used++] = c;
    for (int i = used; i < T2_CONTROL_COUNT; i++) out[i] = 0;
}

void t2_bindings_write_keys(GuestAddr set, const int32_t codes[T2_CONTROL_COUNT]) {
    for (int k = 0; k < T2_CONTROL_COUNT; k++) {
        const GuestAddr b = t2_binding_addr(set, k);
        // A keyboard key: enabled, kind 1, direction 1, the code last.
        const int32_t words[7] = {codes[k] != 0 ? 1 : 0, 0, 1, 0, 0, 1, codes[k]};
        for (GuestAddr w = 0; w < 7; w++) t2_wr_i32(b + 4 * w, words[w]);
    }
}

void t2_first_player_keys(int32_t out[T2_CONTROL_COUNT]) {
    const KeyBinding *b = inp_bindings();
    bool loaded = false;
    for (int i = 0; i < T2_CONTROL_COUNT; i++) loaded = loaded || b[i].primary != 0;
    if (!loaded) inp_load_bindings(nullptr);
    for (int i = 0; i < T2_CONTROL_COUNT; i++) {
        const int code = inp_scancode_to_set1(b[i].primary);
        out[i] = code != 0 ? code : kFirstDefault[i];
    }
}

void t2_configured_bindings_default() {
    int32_t first[T2_CONTROL_COUNT], second[T2_CONTROL_COUNT];
    t2_first_player_keys(first);
    t2_second_player_keys(first, second);
    t2_bindings_write_keys(T2_BINDINGS_P1_ADDR, first);
    t2_bindings_write_keys(T2_BINDINGS_P2_ADDR, second);
}
