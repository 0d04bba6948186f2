// The object table, its registry and the car models.
#include <cstring>

#include "hooks_fixture.h"
#include "mk_cars.h"
#include "mk_world.h"
#include "sequel/menu/t2m.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/objects.h"

namespace {

// Checks how objects get rows in a fixed table of 200, and how a car's model file fills such a row
// with named blocks and their positions. Names, row numbers and answers pass through three guest
// addresses, so each call overwrites what the one before left there. Registration writes the new
// row's number to kOut, while a car load writes it into a slot word inside the car record. The
// tests then read the result from two sides: the words of the guest row, and the host-side
// registry that holds names, containers and block counts. Rows are handed out in order, so the
// expected numbers depend on the calls made earlier in a test.
constexpr GuestAddr kName = 0x13F000, kOut = 0x13F100, kIo = 0x13F200;

struct ObjectsTest : T2HostTest {
    void SetUp() override {
        T2HostTest::SetUp();
        // Models are looked up under this folder, the same one model_file writes to.
        std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", (tmp / "game").c_str());
    }
    void TearDown() override {
        // Menu mode is switched off here so that a test that called menu() does not pass it on to
        // the next one.
        t2_menu_set_live(0);
        T2HostTest::TearDown();
    }
    // Returns the registration's code: 0 when a row was given, 3 when the table is full. The row
    // number is in kOut and is meaningful only after a 0.
    int reg(const char *name) {
        t2_guest_put_string(kName, name, 64);
        return t2_obj_register(kName, kOut);
    }
    int32_t row_word(int r, int off) { return t2_rd_i32(t2_obj_row(r) + off); }
    void menu() {
        t2_block_alloc(0x100);
        t2_pool_setup();
        t2_menu_set_live(1);
    }
    // Car `car` of the race record drives team `team`'s car `number`; its
    // model's slot word lies inside its car record.
    GuestAddr car_slot(int car, int team, int number, int condition = 0) {
        // Team and number count from 0 here but from 1 in the file names: team 1, number 2 is
        // looked up as CARS201/AUTO3.3DX.
        GuestAddr entry = t2_car_entry(car);
        t2_wr_i32(entry, team);
        t2_wr_i32(entry + 4, number);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CONDITION, condition);
        GuestAddr slot = t2_car_addr(car) + T2CAR_BODY_ROW.off;
        t2_set(t2_car_addr(car), T2CAR_INDEX, car);
        // No load gives -7, so a slot that was left alone can be told from one set to row 0.
        t2_wr_i32(slot, -7);
        return slot;
    }
    void model_file(const std::string &container, const std::string &member, const Bytes &b) {
        // A failed ASSERT returns from this helper only; the test that called it carries on.
        ASSERT_TRUE(mk_write_file(tmp / ("game/" + container + "/" + member), b));
    }
    // The row goes in at kIo and the block's index comes back at kIo + 4, preset to -1 to show
    // whether it was written. A 0 can mean block 0 or no match; for an existing row only the
    // printed message tells them apart.
    int find(int row, const char *name) {
        t2_guest_put_string(kName, name, 64);
        t2_wr_i32(kIo, row);
        t2_wr_i32(kIo + 4, -1);
        t2_model_find_block(kName, kIo);
        return t2_rd_i32(kIo + 4);
    }
};

Mk3dx named_blocks(int n) {
    std::vector<std::string> names;
    for (int k = 0; k < n; k++) names.push_back("blk" + std::to_string(k));
    return mk_named_blocks(names);
}

TEST_F(ObjectsTest, TwoHundredRowsThenTheTableIsFull) {
    std::vector<uint32_t> blocks;
    for (int r = 0; r < 200; r++) {
        ASSERT_EQ(reg(r % 2 ? "tree" : "a_very_long_object_name"), 0) << r;
        ASSERT_EQ(t2_rd_i32(kOut), r);
        GuestAddr block = (GuestAddr)row_word(r, T2OBJ_RECORD_WORD.off);
        EXPECT_NE(block, 0u);
        // The record takes 64 bytes and one 32-byte part follows it, which gives the 96-byte
        // spacing checked below.
        EXPECT_EQ((GuestAddr)row_word(r, T2OBJ_PARTS_WORD.off), block + 64);
        EXPECT_EQ(row_word(r, T2OBJ_IN_USE.off), 1);
        EXPECT_EQ(row_word(r, T2OBJ_DRAW_SLOT.off), -1);
        if (r) {
            EXPECT_EQ(block, blocks.back() + 96) << "96-byte blocks from the block top";
        }
        blocks.push_back(block);
    }
    // Names are cut to 15 characters.
    EXPECT_STREQ(t2_obj_registry()->name[0], "a_very_long_obj");
    EXPECT_STREQ(t2_obj_registry()->model[0].names[0], "a_very_long_obj");
    EXPECT_EQ(t2_obj_registry()->model[0].block_count, 0);
    // A marker value: a refused registration must leave the caller's row number as it was.
    t2_wr_i32(kOut, 12345);
    EXPECT_EQ(reg("one_more"), 3);
    EXPECT_EQ(t2_obj_registry()->count, 200);
    EXPECT_EQ(t2_rd_i32(kOut), 12345);

    // Outside the menu the failing variant reports the error, stores it in the error word and
    // still returns 0, so its return value does not show the failure.
    Printed p = printed([&] { EXPECT_EQ(t2_obj_register_or_fail(kName, kOut), 0); });
    EXPECT_EQ(p.err, "menu: the game's error 3\n");
    EXPECT_EQ(t2_error_word(), 3);
}

TEST_F(ObjectsTest, TheMenuReusesEmptiedRows) {
    menu();
    t2_obj_set_current("MENU1", "ROOM.MLB");
    ASSERT_EQ(reg("first"), 0);
    EXPECT_EQ(t2_rd_i32(kOut), 0);
    EXPECT_EQ(t2_obj_registry()->count, 1);
    for (int r = 1; r < 10; r++) reg("chair");
    EXPECT_EQ(t2_obj_registry()->count, 10);
    // A row is free for reuse only when both its record word and its in-use word are 0. Row 5
    // meets this; row 3 loses only its record and must be passed over.
    t2_set(t2_obj_row(5), T2OBJ_RECORD_WORD, 0);
    t2_set(t2_obj_row(5), T2OBJ_IN_USE, 0);
    t2_set(t2_obj_row(3), T2OBJ_RECORD_WORD, 0);  // in use: not free
    sw("GV_T2MLOG", "1");
    Printed p = printed([&] { reg("lamp"); });
    EXPECT_EQ(p.out, "menu: object 5 lamp of MENU1\n");
    EXPECT_EQ(t2_rd_i32(kOut), 5);
    EXPECT_EQ(t2_obj_registry()->count, 10);
    EXPECT_GE((GuestAddr)row_word(5, T2OBJ_RECORD_WORD.off), g_t2mem.pool_start) << "a pool block";
    EXPECT_STREQ(t2_obj_registry()->container[5], "MENU1");
    EXPECT_STREQ(t2_obj_registry()->materials[5], "MENU1/ROOM.MLB");
    // Row 5 is taken again and row 3 still counts as used, so the search finds nothing and the
    // table grows to row 10.
    reg("next");
    EXPECT_EQ(t2_rd_i32(kOut), 10);
}

// 201 registrations are more than the table holds even if it starts empty, so one of them must
// fail. In a running menu that failure does not return here: t2_menu_run ends with code 3, and the
// write to kIo is skipped.
void fill_and_fail(void *) {
    for (int i = 0; i < 201; i++) {
        t2_guest_put_string(kName, "x", 8);
        t2_obj_register_or_fail(kName, kOut);
    }
    t2_wr_i32(kIo, 99);  // never reached
}

TEST_F(ObjectsTest, AFullTableLeavesTheMenu) {
    menu();
    // The menu reuses row 0 until it is taken: fill rows by hand.
    for (int r = 0; r < 199; r++) reg("x");
    Printed p = printed([] { EXPECT_EQ(t2_menu_run(fill_and_fail, nullptr, nullptr), 3); });
    EXPECT_EQ(p.err, "menu: the game's error 3\n");
    EXPECT_NE(t2_rd_i32(kIo), 99);
}

TEST_F(ObjectsTest, CarModelBlocksAndPositions) {
    std::string folder = make_game_folder(tmp, 2, true, false, "t2");
    use_game(folder, 2);
    GuestAddr slot = car_slot(1, 0, 0);
    // Takes row 0, so that the car's row is 1 and cannot be confused with the 0 a failed load
    // leaves in the slot.
    reg("other");  // row 0
    t2_car_model_load(slot);
    ASSERT_EQ(t2_rd_i32(slot), 1);
    const T2ModelInfo &info = t2_obj_registry()->model[1];
    ASSERT_EQ(info.block_count, MK_T2_CAR_BLOCK_COUNT);
    GuestAddr block = (GuestAddr)row_word(1, T2OBJ_RECORD_WORD.off);
    EXPECT_EQ((GuestAddr)row_word(1, T2OBJ_PARTS_WORD.off), block + 64);
    // A loaded car model leaves in-use and draw slot at 0, where a plain registration sets them to
    // 1 and -1.
    EXPECT_EQ(row_word(1, T2OBJ_IN_USE.off), 0);
    EXPECT_EQ(row_word(1, T2OBJ_DRAW_SLOT.off), 0);
    for (int k = 0; k < MK_T2_CAR_BLOCK_COUNT; k++) {
        EXPECT_STREQ(info.names[k], MK_T2_CAR_BLOCKS[k]) << k;
        int32_t pivot[3];
        mk_t2_car_block_pivot(k, pivot);
        // Parts start at 64 and are 32 bytes each, with the position 20 bytes into a part: block
        // k's x is at 84 + 32k, so block 2's is at 148.
        for (int c = 0; c < 3; c++) EXPECT_EQ(t2_rd_i32(block + 84 + 32 * k + 4 * c), pivot[c]) << k << " " << c;
    }
    EXPECT_EQ(find(1, "FAUTO"), 1);
    EXPECT_EQ(find(1, "mv_MAUTO"), 0);
    EXPECT_EQ(find(1, "rri"), 11);
    Printed p = printed([&] { EXPECT_EQ(find(1, "wing"), 0); });
    EXPECT_EQ(p.err, "tarvok 2: the car's model has no block \"wing\"\n");
    p = printed([&] { EXPECT_EQ(find(7, "fauto"), 0); });
    EXPECT_EQ(p.err, "") << "a row that does not exist";
}

TEST_F(ObjectsTest, SixteenBlocksAtMostAndATruncatedThird) {
    // Team 2 gives the 3 and number 1 gives AUTO2; condition 3 makes the middle digit 1, where
    // condition 0 gives 0, as in CARS101.
    model_file("CARS311", "AUTO2.3DX", mk_3dx_bytes(named_blocks(20)));
    GuestAddr slot = car_slot(0, 2, 1, 3);  // condition 3: night bit 1
    t2_car_model_load(slot);
    ASSERT_EQ(t2_rd_i32(slot), 0);
    const T2ModelInfo &info = t2_obj_registry()->model[0];
    EXPECT_EQ(info.block_count, 16);
    EXPECT_STREQ(info.names[15], "blk15");
    GuestAddr block = (GuestAddr)row_word(0, T2OBJ_RECORD_WORD.off);
    EXPECT_EQ(t2_rd_i32(block + 84 + 32 * 15), 150);
    EXPECT_EQ(t2_rd_i32(block + 84 + 32 * 15 + 8), 1015);

    Mk3dxLayout layout;
    Bytes b = mk_3dx_bytes(named_blocks(5), &layout);
    b.resize((size_t)layout.block[2] + 119);  // the third block's header ends one byte short
    model_file("CARS101", "AUTO1.3DX", b);
    slot = car_slot(1, 0, 0);
    t2_car_model_load(slot);
    ASSERT_EQ(t2_rd_i32(slot), 1);
    // Reading stops at the first block that is not whole; the two before it are kept.
    EXPECT_EQ(t2_obj_registry()->model[1].block_count, 2);
    EXPECT_STREQ(t2_obj_registry()->model[1].names[1], "blk1");
    EXPECT_STREQ(t2_obj_registry()->model[1].names[2], "");
}

TEST_F(ObjectsTest, DamagedDirectories) {
    struct Case {
        const char *what;
        Bytes bytes;
        int blocks;  // negative: from 3 up to at most -blocks
    };
    Mk3dxLayout layout;
    Bytes good = mk_3dx_bytes(named_blocks(3), &layout);
    Bytes huge_count = good;
    // The block count is the 32-bit word at byte 20, and the 4-byte block offsets follow from byte
    // 24. With a huge count, bytes after the three real offsets are read as offsets too, so the
    // result may lie anywhere from 3 to the limit of 16.
    huge_count[20] = huge_count[21] = huge_count[22] = huge_count[23] = 0xFF;
    Bytes negative = good;
    // The top byte of the second offset. Loading ends there with 1 block, although the third
    // offset is still good.
    negative[24 + 4 + 3] = 0x80;  // block 2's offset negative
    Bytes part_past = good;
    int64_t p = layout.block[0] + 12;
    // Writes 0x7FFFFFF0 as the part offset: positive, but adding 16 or more to it overflows a
    // signed 32-bit sum.
    part_past[(size_t)p] = 0xF0;
    part_past[(size_t)p + 1] = 0xFF;
    part_past[(size_t)p + 2] = 0xFF;
    part_past[(size_t)p + 3] = 0x7F;
    const Case cases[] = {{"28 bytes", Bytes(good.begin(), good.begin() + 28), 0},
                          {"count 2^32 - 1", huge_count, -16},
                          {"negative offset", negative, 1},
                          {"part record past the end", part_past, 3}};
    int row = 0;
    for (const Case &c : cases) {
        model_file("CARS101", "AUTO1.3DX", c.bytes);
        GuestAddr slot = car_slot(0, 0, 0);
        t2_car_model_load(slot);
        // Even a file that yields no blocks takes a row, so the row number goes up by one with
        // each case.
        ASSERT_EQ(t2_rd_i32(slot), row) << c.what;
        int got = t2_obj_registry()->model[row].block_count;
        if (c.blocks >= 0) {
            EXPECT_EQ(got, c.blocks) << c.what;
        } else {
            EXPECT_TRUE(got >= 3 && got <= -c.blocks) << c.what << ": " << got;
        }
        row++;
    }
    // Row 3 belongs to the last case: the block keeps its name and is counted, and only its
    // position stays 0.
    GuestAddr block = (GuestAddr)row_word(3, T2OBJ_RECORD_WORD.off);
    EXPECT_EQ(t2_rd_i32(block + 84), 0) << "no position from a part record past the end";
    EXPECT_STREQ(t2_obj_registry()->model[3].names[0], "blk0");
}

TEST_F(ObjectsTest, MissingModelOrFullTable) {
    GuestAddr slot = car_slot(2, 1, 2);
    Printed p = printed([&] { t2_car_model_load(slot); });
    EXPECT_EQ(p.err, "tarvok 2: no build/dec/CARS201/AUTO3.3DX\n");
    // A missing file turns the slot from -7 into 0 without registering a row.
    EXPECT_EQ(t2_rd_i32(slot), 0);
    EXPECT_EQ(t2_obj_registry()->count, 0);

    model_file("CARS201", "AUTO3.3DX", mk_3dx_bytes(named_blocks(2)));
    // The file exists now, but no row is left: the load ends as it does for a missing file, with
    // the same message and a 0 in the slot.
    for (int r = 0; r < 200; r++) reg("x");
    slot = car_slot(2, 1, 2);
    p = printed([&] { t2_car_model_load(slot); });
    EXPECT_EQ(p.err, "tarvok 2: no build/dec/CARS201/AUTO3.3DX\n");
    EXPECT_EQ(t2_rd_i32(slot), 0);
    EXPECT_EQ(t2_obj_registry()->count, 200);
}

}  // namespace
