// Menu key bits and the link on one machine.
#include "sequel/menu/menu_input.h"

#include "sequel/runtime/blocks.h"

namespace {

// Turns the keyboard table and the driving controls into one word of key bits per player, and
// reports a press only when that word changes. t2m_read_keys asks player 0's controls first and
// the keyboard after them; both write the same word, so a key held over several frames counts
// once. The rest serves the link: t2m_sync_publish rebuilds sync record 0 from the choice record
// and the link words, and the blocks a link page reserves are listed in g_input until
// t2m_link_release gives them back.
constexpr int kLinkBlocks = 8;
constexpr uint32_t kLobbyReserve = 0x4000;
constexpr int32_t kAxisPast = 768;

// The keyboard's keys in the order they are tested.
struct MenuKey {
    int dos;
    int32_t bits;
};
// The first key found down wins, so with Escape and Enter both held only Escape is seen.
constexpr MenuKey kKeys[] = {{1, T2KEY_ESCAPE}, {28, T2KEY_ENTER}, {80, T2KEY_DOWN},
                             {72, T2KEY_UP},    {75, T2KEY_LEFT},  {77, T2KEY_RIGHT}};
// The driving actions as keys: accelerate, brake, left, right, gear up, gear down.
constexpr int32_t kActionBits[T2_CONTROL_COUNT] = {T2KEY_ENTER, T2KEY_ESCAPE, T2KEY_LEFT,
                                                   T2KEY_RIGHT, T2KEY_DOWN,   T2KEY_UP};
constexpr int kAccelerate = 0;

struct T2mInputRun {
    GuestAddr reserved[kLinkBlocks] = {};
    int reserved_count = 0;
};

T2mInputRun g_input;

GuestAddr key_bits_word(int player) { return T2_MENU_KEY_BITS_ADDR + 4 * (GuestAddr)player; }

// A key binding by the controls reader's rule: kinds 0 and 2 are the pad's.
bool keyboard_binding(GuestAddr b) {
    const int32_t kind = t2_get(b, T2BIND_KIND);
    return kind != 0 && kind != 2;
}

bool binding_down(GuestAddr b, int32_t value) {
    const int32_t source = t2_get(b, T2BIND_SOURCE);
    if (source == 0) return value != 0;
    if (source != 1) return false;
    // An axis past three quarters of its travel, on the binding's side
    // (the direction word's sign; 0 counts as the positive side).
    const int32_t direction = t2_get(b, T2BIND_DIRECTION);
    // Exactly 768 is not yet past. A value of -800 counts for a direction of -1 but not for 0 or
    // 1.
    return (value > kAxisPast || value < -kAxisPast) && (value < 0) == (direction < 0);
}

GuestAddr team_record(int32_t team) {
    return t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (GuestAddr)team;
}

int32_t choice(T2Field<int32_t> f) { return t2_get(T2_CHOICE_RECORD_ADDR, f); }

}  // namespace

int t2m_pad_key_bits(int player, int all, int pad_enter) {
    if (player < 0 || player >= T2_CONTROL_SLOTS) return 0;
    const GuestAddr controls = t2_controls_addr(player);
    int32_t bits = 0;
    // The search stops at the first action that is down, so one action is reported at a time, in
    // the order of kActionBits.
    for (int i = 0; i < T2_CONTROL_COUNT && bits == 0; i++) {
        const GuestAddr b = t2_binding_addr(controls, i);
        const bool considered =
            !keyboard_binding(b) || (all & 1) || (i == kAccelerate && (pad_enter & 1));
        if (considered && binding_down(b, t2_get(controls, T2CTRL_VALUES, i))) bits = kActionBits[i];
    }
    // The player's word is left as it was when nothing is down; for player 0 it is t2m_read_keys
    // that clears it, once the keyboard shows nothing either.
    if (bits == 0) return 0;
    if (t2_rd_i32(key_bits_word(player)) == bits) return -1;
    t2_wr_i32(key_bits_word(player), bits);
    return 1;
}

int t2m_read_keys(int pad_enter, int) {
    if (t2_rd_i32(T2_PAD_FLAG_ADDR) != 0) {
        const int r = t2m_pad_key_bits(0, 0, pad_enter);
        if (r == 1) return 1;
        // An action still held ends the read here; going on to the keyboard would clear the word
        // and make the same action look new in the next frame.
        if (r == -1) return 0;
    }
    for (const MenuKey &k : kKeys) {
        if (t2_rd_u8(T2_KEY_TABLE_ADDR + (GuestAddr)k.dos) == 0) continue;
        // Only the first key down is compared. With Up held, pressing Left reports nothing,
        // because Up is tested earlier and still matches the word.
        if (t2_rd_i32(key_bits_word(0)) == k.bits) return 0;
        t2_wr_i32(key_bits_word(0), k.bits);
        return 1;
    }
    // Clearing the word lets the same key count as new when it is pressed again.
    t2_wr_i32(key_bits_word(0), 0);
    return 0;
}

void t2m_reset_sync_record(GuestAddr words) {
    for (GuestAddr k = 0; k < T2_SETUP_WORDS; k++) t2_wr_i32(words + 4 * k, k == 2 ? 0 : 2);
}

void t2m_sync_publish(int32_t tag, int32_t value) {
    const GuestAddr r = T2_SYNC_RECORDS_ADDR;
    const int32_t team = choice(T2CHOICE_TEAM);
    // The team is an index into the choice record's teams, so it is checked before its car is
    // read; a team out of range is still published as it is, with car 0.
    const bool team_ok = team >= 0 && team < T2_TEAMS;
    const int32_t car = team_ok ? t2_get(team_record(team), T2TEAM_CAR) : 0;
    t2_set(r, T2SYNC_ZERO, 0);
    t2_set(r, T2SYNC_COUNTER, t2_rd_i32(T2_LINK_SYNC_ADDR));
    t2_set(r, T2SYNC_TAG, tag);
    t2_guest_copy(t2_addr(r, T2SYNC_NAME), t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME), 4);
    t2_set(r, T2SYNC_TEAM, team);
    t2_set(r, T2SYNC_CAR, car);
    const bool arcade = t2_rd_i32(T2_GAME_TYPE_ADDR) == T2GAME_ARCADE;
    t2_set(r, T2SYNC_AUTO, choice(arcade ? T2CHOICE_GEARBOX : T2CHOICE_GEARBOX_TRACK) == 0 ? 1 : 0);
    t2_set(r, T2SYNC_VALUE, value);
    t2_set(r, T2SYNC_LINK_VALUE, t2_rd_i32(T2_LINK_VALUE_ADDR));
    t2_set(r, T2SYNC_ONE, 1);
    t2_set(r, T2SYNC_KEY_BITS, t2_rd_i32(T2_MENU_KEY_BITS_ADDR));
    t2_set(r, T2SYNC_KEY_FLAG, t2_rd_i32(T2_MENU_KEY_FLAG_ADDR));
    // Two values share a word: level 2 with option 1 gives 0x201. The lower one must stay within
    // 0..255, or its bits run into the upper one.
    t2_set(r, T2SYNC_LEVEL_OPTION, t2_shl32(choice(T2CHOICE_LEVEL), 8) | choice(T2CHOICE_LINK_OPTION));
    t2_set(r, T2SYNC_TRACKS_LAPS, t2_shl32(choice(T2CHOICE_TRACKS_OPEN), 8) | choice(T2CHOICE_LAPS));
    t2_set(r, T2SYNC_PLAYERS, t2_rd_i32(T2_LINK_PLAYERS_ADDR));
    for (GuestAddr i = 0; i < T2_CONTROL_COUNT; i++) {
        const GuestAddr b = T2_BINDINGS_P1_ADDR + T2_BINDING_SIZE * i;
        t2_set(r, T2SYNC_BINDINGS, 2 * i, t2_get(b, T2BIND_KIND));
        t2_set(r, T2SYNC_BINDINGS, 2 * i + 1, t2_get(b, T2BIND_DIRECTION));
    }
    // The saved set-up of the chosen slot; the default one for slot -1, and
    // for a car or slot that has no saved set-up (the fifth car).
    const int32_t slot = t2_rd_i32(T2_SETUP_SLOT_ADDR);
    if (team_ok && car >= 0 && car < T2_SETUP_CARS && slot >= 0 && slot < T2_SETUP_SLOTS) {
        // A set-up is 24 bytes and a car's set-ups take 96, so car 1 with slot 2 starts at byte
        // 144.
        const GuestAddr words = t2_addr(team_record(team), T2TEAM_SETUPS) + 96 * (GuestAddr)car + 24 * (GuestAddr)slot;
        t2_guest_copy(t2_addr(r, T2SYNC_SETUP), words, 4 * T2_SETUP_WORDS);
    } else {
        t2m_reset_sync_record(t2_addr(r, T2SYNC_SETUP));
        // This must follow the reset, which writes all the set-up words, the tyre's among them.
        t2_set(r, T2SYNC_SETUP, T2SETUP_TYRE, -1);
    }
    // Gathers the own part of each player's record side by side. It comes after the fields above
    // are written, so that record 0's part is copied as it now stands.
    t2_guest_fill(t2_addr(r, T2SYNC_SHARED), T2_LINK_PLAYERS * T2_SYNC_OWN_SIZE, 0);
    for (GuestAddr p = 0; p < T2_LINK_PLAYERS; p++)
        t2_guest_copy(t2_addr(r, T2SYNC_SHARED) + T2_SYNC_OWN_SIZE * p,
                      t2_addr(T2_SYNC_RECORDS_ADDR + T2_SYNC_RECORD_SIZE * p, T2SYNC_OWN), T2_SYNC_OWN_SIZE);
    if (t2_rd_i32(T2_LINK_SYNC_ADDR) == 0) t2_guest_copy(T2_SYNC_SENT_ADDR, r, T2_SYNC_RECORD_SIZE);
}

GuestAddr t2m_link_reserve(uint32_t n) {
    // A full list is given back whole before the new block is taken, so addresses from earlier
    // calls are then no longer valid.
    if (g_input.reserved_count >= kLinkBlocks) t2m_link_release();
    const GuestAddr a = t2_pool_alloc(n);
    if (a) g_input.reserved[g_input.reserved_count++] = a;
    return a;
}

void t2m_link_release() {
    for (int i = 0; i < g_input.reserved_count; i++) t2_pool_free(g_input.reserved[i]);
    g_input.reserved_count = 0;
}

int t2m_link_reserved() { return g_input.reserved_count; }

void t2m_link_arcade_done() {
    t2m_sync_publish(T2_SYNC_TAG_DONE, 0);
    t2m_sync_publish(T2_SYNC_TAG_DONE, 0);
    t2m_link_reserve(kLobbyReserve);
    t2_wr_f32(T2_PAGE_DONE_ADDR, 1.0);
    t2_wr_i32(T2_PAGE_NEXT_ADDR, T2PAGE_LINK);
    t2_wr_f32(T2_PAGE_LEAVING_ADDR, 1.0);
    t2_wr_i32(T2_START_WORD_ADDR, 0);
    t2_wr_i32(T2_LINK_WORD_ADDR, 0);
    t2_wr_i32(T2_LINK_LOCAL_ADDR, 0);
}

// Forgets the blocks without freeing them; a caller that wants them back in the pool runs
// t2m_link_release first.
void t2m_input_reset_run() { g_input = T2mInputRun{}; }
