// The two players' default key bindings: player 1 on the driving keys,
// player 2 on a set that shares no key with player 1 nor with the race's
// own keys; each player's keys give only their own menu key bits and drive
// only their own car's controls.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <set>

#include "menu_fixture.h"
#include "platform/input.h"
#include "sequel/menu/menu_input.h"
#include "sequel/race/t2r.h"
#include "sequel/runtime/bindings.h"
#include "sequel/runtime/controls.h"

namespace {

using Keys = std::array<int32_t, 6>;

// Reads a binding set back from guest memory as six codes in action order, so index i means the
// same action in both players' sets.
struct Bindings : MenuTest {
    Keys set_keys(GuestAddr set) {
        Keys k{};
        for (int i = 0; i < 6; i++) k[i] = t2_get(t2_binding_addr(set, i), T2BIND_CODE);
        return k;
    }
};

// The set starts with the first player's codes, so one failed insert catches both a key shared
// between the players and a key used twice within second. A repeat inside first is folded away
// unnoticed.
void expect_apart(const Keys &first, const Keys &second) {
    std::set<int32_t> seen(first.begin(), first.end());
    for (int32_t c : second) {
        EXPECT_NE(c, 0);
        EXPECT_FALSE(t2_binding_key_reserved(c)) << c;
        EXPECT_TRUE(seen.insert(c).second) << "key " << c << " twice";
    }
}

TEST_F(Bindings, PlayerTwosKeysNeverClash) {
    struct Case {
        const char *what;
        Keys first;
        Keys second;  // all 0: any set that does not clash
    };
    // In the second case 0x11 is the fifth key of the usual second set, and the whole set moves,
    // not just that key. The last two cases put player 1 on keys from both of those sets, so
    // neither can be used as it stands.
    const Case cases[] = {
        {"the game's keys", {0x48, 0x50, 0x4B, 0x4D, 0x38, 0x1D}, {0x12, 0x20, 0x1F, 0x21, 0x11, 0x10}},
        {"player 1 on W", {0x11, 0x50, 0x4B, 0x4D, 0x38, 0x1D}, {0x17, 0x25, 0x24, 0x26, 0x18, 0x16}},
        {"player 1 on E and on I", {0x12, 0x17, 0x4B, 0x4D, 0x38, 0x1D}, {}},
        {"player 1 on letters of both sets", {0x12, 0x20, 0x1F, 0x24, 0x26, 0x18}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Keys got{};
        t2_second_player_keys(c.first.data(), got.data());
        if (c.second != Keys{}) {
            EXPECT_EQ(got, c.second);
        }
        expect_apart(c.first, got);
    }
}

TEST_F(Bindings, ConfiguredSetsFollowTheDrivingKeysAndAreKeyboardBindings) {
    // gravlin.cfg puts player 1's accelerate on E: player 2 moves to I J K L.
    const char *names[6] = {"E", "", "", "", "", ""};
    inp_load_bindings(names);
    // Must follow the load: player 1's set is taken from the loaded keys, and player 2's set
    // depends on player 1's.
    t2_configured_bindings_default();
    const Keys first = set_keys(T2_BINDINGS_P1_ADDR), second = set_keys(T2_BINDINGS_P2_ADDR);
    EXPECT_EQ(first[0], 0x12);
    EXPECT_EQ(second, (Keys{0x17, 0x25, 0x24, 0x26, 0x18, 0x16}));
    expect_apart(first, second);
    for (GuestAddr set : {T2_BINDINGS_P1_ADDR, T2_BINDINGS_P2_ADDR})
        for (int i = 0; i < 6; i++) {
            const GuestAddr b = t2_binding_addr(set, i);
            EXPECT_EQ(t2_get(b, T2BIND_ENABLED), 1);
            EXPECT_EQ(t2_get(b, T2BIND_KIND), 1);
            EXPECT_EQ(t2_get(b, T2BIND_DIRECTION), 1);
        }
}

TEST_F(Bindings, EachPlayersKeysGiveOnlyTheirOwnMenuBits) {
    t2_configured_bindings_default();
    t2_guest_copy(t2_controls_addr(0), T2_BINDINGS_P1_ADDR, T2_CONTROL_BINDINGS_SIZE);
    t2_guest_copy(t2_controls_addr(1), T2_BINDINGS_P2_ADDR, T2_CONTROL_BINDINGS_SIZE);
    // In the order of the binding sets, so action 0, accelerate, is also the menu's enter key.
    const int32_t bits[6] = {T2KEY_ENTER, T2KEY_ESCAPE, T2KEY_LEFT, T2KEY_RIGHT, T2KEY_DOWN, T2KEY_UP};
    for (int p = 0; p < 2; p++)
        for (int i = 0; i < 6; i++) {
            SCOPED_TRACE(testing::Message() << "player " << p + 1 << " action " << i);
            const Keys keys = set_keys(p == 0 ? T2_BINDINGS_P1_ADDR : T2_BINDINGS_P2_ADDR);
            // Without this the key of the previous pass would still be down and add its bit to
            // this one.
            t2_guest_fill(T2_KEY_TABLE_ADDR, T2_KEY_TABLE_SIZE, 0);
            // Two words of four bytes, one for each player.
            t2_guest_fill(T2_MENU_KEY_BITS_ADDR, 8, 0);
            t2_wr_u8(T2_KEY_TABLE_ADDR + (GuestAddr)keys[i], 1);
            // Both players read the same key table, so a key that leaked into the other player's
            // controls would show in the last check.
            t2_controls_read(t2_controls_addr(0));
            t2_controls_read(t2_controls_addr(1));
            EXPECT_EQ(t2m_pad_key_bits(p, 1, 0), 1);
            EXPECT_EQ(t2_rd_i32(T2_MENU_KEY_BITS_ADDR + 4 * (GuestAddr)p), bits[i]);
            EXPECT_EQ(t2m_pad_key_bits(1 - p, 1, 0), 0);
        }
}

TEST_F(Bindings, TheSecondPlayerDrivesTheirOwnCarInATwoPlayerRace) {
    t2_configured_bindings_default();
    t2_guest_copy(t2_controls_addr(1), T2_BINDINGS_P2_ADDR, T2_CONTROL_BINDINGS_SIZE);
    uint8_t keyboard[SDL_NUM_SCANCODES] = {};
    // The input code reads this array in place, so later writes to keyboard count as key presses
    // without another call.
    inp_use_key_state(keyboard, SDL_NUM_SCANCODES);
    const Keys second = set_keys(T2_BINDINGS_P2_ADDR);
    struct Case {
        uint32_t mode;
        bool driven;
    };
    for (const Case c : {Case{T2MODE_SPLIT, true}, Case{T2MODE_SINGLE, false}}) {
        SCOPED_TRACE(c.mode);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, c.mode);
        // The split pass ends with 1023 in value 5; left there, it would fail the single mode's
        // check for zeros.
        t2_guest_fill(t2_controls_addr(1) + T2CTRL_VALUES.off, 4 * T2_CONTROL_COUNT, 0);
        for (int i = 0; i < 6; i++) {
            SCOPED_TRACE(i);
            std::fill(std::begin(keyboard), std::end(keyboard), 0);
            // The bindings hold set 1 codes while the array is indexed by SDL scancode.
            keyboard[inp_set1_to_scancode(second[i])] = 1;
            int held[6];
            for (int k = 0; k < 6; k++) held[k] = inp_set1_down(t2r_second_player_key(k));
            t2r_set_second_controls(held);
            for (int k = 0; k < 6; k++) {
                // With i = 2 in split mode, value 2 is 1023 and the other five are 0, including
                // value 1 from the pass before. In single mode all six stay 0.
                EXPECT_EQ(t2_get(t2_controls_addr(1), T2CTRL_VALUES, k), c.driven && k == i ? 1023 : 0);
                EXPECT_EQ(t2_get(t2_controls_addr(0), T2CTRL_VALUES, k), 0);
            }
        }
    }
    // keyboard lives on this test's stack, so the input code must let go of it before the return.
    inp_use_key_state(nullptr, 0);
}

}  // namespace
