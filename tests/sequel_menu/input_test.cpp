// The menu's key bits from the keyboard and the driving controls, and the
// link on one machine.
#include "menu_fixture.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/resources.h"

namespace {

// The tests write key states, control bindings and choice-record fields straight into guest
// memory, call the menu's functions and read the outcome back from there. In the key tests a
// call's return value tells whether a press is new, while the player's bits word tells which key
// is down, so both are checked. What is down at one read decides what the next one reports, which
// makes the order of the reads part of each test. The last two tests cover the record a player
// publishes to the link and the pool bytes a lobby reserves.
struct Input : MenuTest {
    void key(int dos, int down) { t2_wr_u8(T2_KEY_TABLE_ADDR + (GuestAddr)dos, (uint8_t)down); }
    // One 32-bit word per player, so player 1's bits lie 4 bytes after player 0's.
    int32_t bits(int player = 0) { return t2_rd_i32(T2_MENU_KEY_BITS_ADDR + 4 * (GuestAddr)player); }
    // Binding i of player p's controls, and its value.
    void bind(int p, int i, int32_t source, int32_t kind, int32_t direction) {
        const GuestAddr b = t2_binding_addr(t2_controls_addr(p), i);
        t2_set(b, T2BIND_ENABLED, 1);
        t2_set(b, T2BIND_SOURCE, source);
        t2_set(b, T2BIND_KIND, kind);
        t2_set(b, T2BIND_DIRECTION, direction);
    }
    void value(int p, int i, int32_t v) { t2_set(t2_controls_addr(p), T2CTRL_VALUES, i, v); }
    GuestAddr team_record(int t) {
        return t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (uint32_t)t;
    }
};

TEST_F(Input, AHeldKeyCountsOnce) {
    key(28, 1);
    EXPECT_EQ(t2m_read_keys(0, 0), 1);
    EXPECT_EQ(bits(), 16);
    EXPECT_EQ(t2m_read_keys(0, 0), 0);
    EXPECT_EQ(t2m_read_keys(0, 0), 0);
    EXPECT_EQ(bits(), 16) << "held";
    key(28, 0);
    // The release has to be seen by a read of its own; it clears the bits and lets the next press
    // count as new.
    EXPECT_EQ(t2m_read_keys(0, 0), 0);
    EXPECT_EQ(bits(), 0);
    key(28, 1);
    EXPECT_EQ(t2m_read_keys(0, 0), 1) << "pressed again";
}

TEST_F(Input, KeysAreTestedInTheirOrder) {
    // All the keys of a case are down before the read, so the result shows which key wins, not
    // which came first. For example 28 alone gives 16, but together with 1 the result is 32.
    struct Case {
        std::vector<int> down;
        int32_t bits;
    } cases[] = {{{28, 1}, 32}, {{80, 72}, 2}, {{72, 75, 77}, 1}, {{77, 75}, 4}, {{77}, 8}};
    for (const Case &c : cases) {
        for (int k = 0; k < 128; k++) key(k, 0);
        // A read with no key down ends the previous case's press; the next one then starts as a
        // new press.
        t2m_read_keys(0, 0);
        for (int k : c.down) key(k, 1);
        EXPECT_EQ(t2m_read_keys(0, 0), 1);
        EXPECT_EQ(bits(), c.bits);
    }
}

TEST_F(Input, AStickPastThreeQuartersOnceThenHeld) {
    t2_wr_i32(T2_PAD_FLAG_ADDR, 1);
    bind(0, 2, 1, 0, -1);  // left: the stick's x, its negative side
    bind(0, 3, 1, 0, 1);   // right: the same axis's positive side
    value(0, 2, -768);
    value(0, 3, -768);
    EXPECT_EQ(t2m_read_keys(0, 0), 0) << "768 is not past";
    // Both bindings see the same axis value, and the direction picks between them: -900 fits only
    // binding 2 (-1), so the bits are 4 and not 12.
    value(0, 2, -900);
    value(0, 3, -900);
    EXPECT_EQ(t2m_read_keys(0, 0), 1);
    EXPECT_EQ(bits(), 4);
    EXPECT_EQ(t2m_read_keys(0, 0), 0);
    // Asked directly, the pad reader tells a held stick (-1) from one at rest (0); t2m_read_keys
    // returns 0 for the held one.
    EXPECT_EQ(t2m_pad_key_bits(0, 0, 0), -1);
    // Swinging from one side to the other without a read at the centre still counts as a new
    // press, because the bit changes from 4 to 8.
    value(0, 2, 900);
    value(0, 3, 900);
    EXPECT_EQ(t2m_read_keys(0, 0), 1);
    EXPECT_EQ(bits(), 8);
}

TEST_F(Input, AcceleratingOnAKeyGivesEnterOnlyWhenAsked) {
    t2_wr_i32(T2_PAD_FLAG_ADDR, 1);
    bind(0, 0, 0, 1, 0);  // accelerate on a key
    value(0, 0, 1023);
    EXPECT_EQ(t2m_pad_key_bits(0, 0, 0), 0);
    // The first argument asks for the accelerate key; it then gives 16, the same bit as key 28.
    EXPECT_EQ(t2m_read_keys(1, 0), 1);
    EXPECT_EQ(bits(), 16);
    // A key binding of another kind (3) is a key as the controls reader sees it.
    bind(0, 1, 0, 3, 0);
    // Accelerate is let go first, so that the bits below can come only from binding 1.
    value(0, 0, 0);
    value(0, 1, 1023);
    EXPECT_EQ(t2m_pad_key_bits(0, 0, 1), 0);
    EXPECT_EQ(t2m_pad_key_bits(0, 1, 0), 1) << "all keys";
    EXPECT_EQ(bits(), 32);
    // A pad button; the second player's bits are his own.
    bind(1, 4, 0, 0, 0);
    value(1, 4, 1023);
    EXPECT_EQ(t2m_pad_key_bits(1, 0, 0), 1);
    EXPECT_EQ(bits(1), 2);
    EXPECT_EQ(bits(0), 32);
    EXPECT_EQ(t2m_pad_key_bits(2, 0, 0), 0) << "no third player";
}

TEST_F(Input, TheLocalPlayersSyncRecord) {
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM, 2);
    t2_guest_put_string(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME), "ABC", 4);
    t2_set(team_record(2), T2TEAM_CAR, 1);
    // A car's set-ups take 96 bytes, four slots of 24 bytes with six words each. Car 1, slot 3 is
    // therefore at 96 + 72 = 168, and its last word, 15, is looked for in the record below.
    const GuestAddr setup = t2_addr(team_record(2), T2TEAM_SETUPS) + 96 * 1 + 24 * 3;
    for (GuestAddr k = 0; k < 6; k++) t2_wr_i32(setup + 4 * k, (int32_t)k + 10);
    t2_wr_i32(T2_SETUP_SLOT_ADDR, 3);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_TRACKS_OPEN, 4);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LAPS, 2);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEVEL, 1);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LINK_OPTION, 7);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_GEARBOX_TRACK, 0);
    t2_wr_i32(T2_LINK_PLAYERS_ADDR, 2);
    t2_set(T2_BINDINGS_P1_ADDR + 28 * 5, T2BIND_KIND, 9);
    t2_wr_i32(t2_addr(T2_SYNC_RECORDS_ADDR + T2_SYNC_RECORD_SIZE, T2SYNC_OWN) + 4, 55);  // player 1's own words
    t2m_sync_publish(T2_SYNC_TAG_LOBBY, 66);
    EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_TAG), 4660);
    EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_TEAM), 2);
    EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_CAR), 1);
    EXPECT_EQ(guest_text(t2_addr(T2_SYNC_RECORDS_ADDR, T2SYNC_NAME)), "ABC");
    EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_AUTO), 1);
    EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_VALUE), 66);
    EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_ONE), 1);
    // Two values share one word, the first in the high byte: 4 << 8 | 2 is 1026.
    EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_TRACKS_LAPS), 4 << 8 | 2);
    EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_LEVEL_OPTION), 1 << 8 | 7);
    EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_PLAYERS), 2);
    EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_SETUP, 5), 15);
    // The record keeps two words per binding, so the kind of binding 5 is word 10.
    EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_BINDINGS, 2 * 5), 9);
    // The shared part has 16 bytes per player; player 1's second own word lands at 16 + 4 = 20.
    EXPECT_EQ(t2_rd_i32(t2_addr(T2_SYNC_RECORDS_ADDR, T2SYNC_SHARED) + 16 + 4), 55);
    EXPECT_EQ(t2_get(T2_SYNC_SENT_ADDR, T2SYNC_VALUE), 66) << "sent while the counter is 0";
    // The default set-up for slot -1, and for the fifth car that has none.
    for (int32_t car_slot : {-1, 9}) {
        t2_wr_i32(T2_SETUP_SLOT_ADDR, car_slot);
        t2m_sync_publish(T2_SYNC_TAG_LOBBY, 0);
        const int32_t expect[6] = {2, 2, -1, 2, 2, 2};
        for (GuestAddr k = 0; k < 6; k++) EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_SETUP, k), expect[k]) << car_slot;
    }
    // Slot 0 is a valid slot, so here the default can only come from the car. Word 2 is checked
    // because its default, -1, differs from the other five.
    t2_wr_i32(T2_SETUP_SLOT_ADDR, 0);
    t2_set(team_record(2), T2TEAM_CAR, 4);
    t2m_sync_publish(T2_SYNC_TAG_LOBBY, 0);
    EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_SETUP, 2), -1);
    // A counter past 0: the sent copy stays.
    t2_wr_i32(T2_LINK_SYNC_ADDR, 3);
    t2m_sync_publish(T2_SYNC_TAG_LOBBY, 99);
    // The 0 is the value of the last publish made while the counter was 0; 99 reached only the
    // player's own record.
    EXPECT_EQ(t2_get(T2_SYNC_SENT_ADDR, T2SYNC_VALUE), 0);
    EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_COUNTER), 3);
    t2m_reset_sync_record(0x300000);
    EXPECT_EQ(t2_rd_i32(0x300008), 0);
    EXPECT_EQ(t2_rd_i32(0x300014), 2);
}

TEST_F(Input, TheLobbyEndsAndItsPoolBytesComeBack) {
    t2_wr_i32(T2_LINK_WORD_ADDR, 1);
    t2_wr_i32(T2_START_WORD_ADDR, 1);
    t2_wr_i32(T2_LINK_LOCAL_ADDR, 2);
    t2m_link_arcade_done();
    EXPECT_EQ(t2_rd_i32(T2_PAGE_NEXT_ADDR), T2PAGE_LINK);
    EXPECT_EQ(t2_rd_f32(T2_PAGE_LEAVING_ADDR), 1.0);
    EXPECT_EQ(t2_rd_f32(T2_PAGE_DONE_ADDR), 1.0);
    EXPECT_EQ(t2_rd_i32(T2_LINK_WORD_ADDR), 0);
    EXPECT_EQ(t2_rd_i32(T2_START_WORD_ADDR), 0);
    EXPECT_EQ(t2_rd_i32(T2_LINK_LOCAL_ADDR), 0);
    EXPECT_EQ(t2_get(T2_SYNC_RECORDS_ADDR, T2SYNC_TAG), 22136);
    EXPECT_EQ(t2m_link_reserved(), 1);
    // The page ends: the reserved bytes are free again, the same block comes back.
    t2m_release_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR, 0);
    EXPECT_EQ(t2m_link_reserved(), 0);
    // Allocating and freeing at once records where the pool places a block of this size now. If a
    // lobby kept some of its bytes, the same request could land elsewhere after twenty rounds.
    const GuestAddr probe = t2_pool_alloc(0x4000);
    t2_pool_free(probe);
    for (int i = 0; i < 20; i++) {
        t2m_link_arcade_done();
        t2m_release_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR, 0);
    }
    EXPECT_EQ(t2_pool_alloc(0x4000), probe) << "twenty lobbies later nothing is kept";
}

}  // namespace
