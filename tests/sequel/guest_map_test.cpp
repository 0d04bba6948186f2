// The map of the image: record sizes, addresses the routines' own text
// gives, the values the start-up constants leave at their names, the one
// object-row base and the random generator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sequel/runtime/blocks.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/objects.h"
#include "sequel/runtime/runtime_reset.h"

namespace {

// Pins the layout of the memory image by comparing sizes, offsets and address helpers with literal
// numbers, so a shifted field fails here. The plain tests only work out addresses. The tests on
// this fixture also read or write the image, which is shared global state. Its set-up clears the
// whole runtime first and then resets the image, because the strings that reset writes would be
// lost in the other order. Its tear-down clears again, so patched constants and registered objects
// don't reach the next test.
struct GuestMapTest : testing::Test {
    void SetUp() override {
        t2_runtime_reset_all();
        t2_guest_reset();
    }
    void TearDown() override { t2_runtime_reset_all(); }
    // The reader cuts and terminates at the buffer size, so a text over 63 characters would come
    // back shortened and fail its comparison.
    std::string guest_str(GuestAddr a) {
        char buf[64];
        t2_guest_string(a, buf, sizeof buf);
        return buf;
    }
};

TEST(GuestMap, RecordSizes) {
    struct Size {
        const char *record;
        uint32_t have, want;
    };
    // The wanted sizes are written out because the tests below use many of them as strides. The
    // records block, for example, is three race tables of 8400 bytes and three best-lap groups of
    // 2100, together 31500.
    const Size sizes[] = {
        {"T2Car", T2_CAR_SIZE, 3264},          {"T2CarState", T2_CAR_STATE_SIZE, 604},
        {"T2Wheel", T2_WHEEL_SIZE, 112},       {"T2Puff", T2_PUFF_SIZE, 40},
        {"T2PathFollower", T2_FOLLOWER_SIZE, 120},  {"edge record", T2_EDGE_SIZE, 32},
        {"T2Camera", T2_CAMERA_SIZE, 2796},    {"T2CameraPoint", T2_CAMERA_POINT_SIZE, 32},
        {"T2SplineRecord", T2_SPLINE_SIZE, 36}, {"spline node", T2_SPLINE_NODE_SIZE, 56},
        {"T2ReplayFrame", T2_REPLAY_FRAME_SIZE, 32}, {"T2RecordsTable", T2_RECORDS_TABLE_SIZE, 300},
        {"T2RecordsBlock", T2_RECORDS_BLOCK_SIZE, 31500}, {"T2ResultsBlock", T2_RESULTS_SIZE, 68},
        {"T2RaceRecord", T2_RACE_RECORD_SIZE, 292}, {"T2CarEntry", T2_CAR_ENTRY_SIZE, 44},
        {"T2TrackData", T2_TRACK_DATA_SIZE, 272}, {"T2Surface", T2_SURFACE_SIZE, 36},
        {"T2Obstacle", T2_OBSTACLE_SIZE, 60},  {"T2Spark", T2_SPARK_SIZE, 60},
        {"T2Animation", T2_ANIMATION_SIZE, 76}, {"T2Controls", T2_CONTROLS_SIZE, 192},
        {"T2Binding", T2_BINDING_SIZE, 28},    {"T2Object", T2_OBJECT_ROW_SIZE, 28},
        {"T2ChoiceRecord", T2_CHOICE_RECORD_SIZE, 8311 * 4},
    };
    for (const Size &s : sizes) EXPECT_EQ(s.have, s.want) << s.record;
}

// Absolute addresses as the routines' descriptions spell them out.
TEST(GuestMap, AddressesOfTheCarRecord) {
    for (int i = 0; i < 4; i++) {
        GuestAddr car = t2_car_addr(i);
        EXPECT_EQ(car, 0x119300u + 3264u * i);
        // The state is 604 bytes, so the previous state follows it directly: 1240 + 604 = 1844.
        // The drawn copy starts four bytes after that one's end at 2448.
        EXPECT_EQ(t2_car_state(car), car + 1240);
        EXPECT_EQ(t2_car_prev_state(car), car + 1844);
        EXPECT_EQ(t2_car_drawn_copy(car), car + 2452);
        // Field offsets count from the state, not from the car: speed is at 40, and 1240 + 40 =
        // 1280.
        EXPECT_EQ(t2_car_state(car) + T2STATE_SPEED.off, car + 1280);
        EXPECT_EQ(t2_car_state(car) + T2STATE_Z.off, car + 1248);
        EXPECT_EQ(t2_car_state(car) + T2STATE_PITCH.off, car + 1252);
        EXPECT_EQ(t2_car_state(car) + T2STATE_ROLL.off, car + 1260);
        EXPECT_EQ(t2_car_state(car) + T2STATE_DRIVEN_SPEED.off, car + 1276);
        for (int k = 0; k < 4; k++) {
            // The wheels start 156 bytes into a state, 1240 + 156 = 1396, and four of 112 bytes
            // fill it to its end at 604. The next line applies the same 156 to the previous state.
            EXPECT_EQ(t2_car_wheel(car, k), car + 1396 + 112 * k);
            EXPECT_EQ(t2_state_wheel(t2_car_prev_state(car), k), car + 1844 + 156 + 112 * k);
            EXPECT_EQ(t2_state_corner(t2_car_state(car), k), car + 1300 + 12 * k);
            EXPECT_EQ(t2_car_edge_corner(car, k), car + 356 + 32 * k);
        }
        EXPECT_EQ(t2_car_wheel(car, 2) + T2WHEEL_SURFACE.off, car + 1712);
        EXPECT_EQ(t2_car_puff(car, 8), car + 872);
        // The lap count begins where puff 15 ends, so a write to a puff 16 would land on it.
        EXPECT_EQ(t2_car_puff(car, 15) + T2_PUFF_SIZE, car + T2CAR_LAP_COUNT.off);
    }
    // Four cars take 13056 bytes, which ends at 0x11C600, where the car parameters start. A larger
    // car record or a fifth car would run into them.
    EXPECT_EQ(t2_car_addr(4), T2_CAR_PARAMS_ADDR);
}

TEST(GuestMap, AddressesOfTheRaceRecordAndTables) {
    for (int i = 0; i < 4; i++) {
        // A 16-byte head comes before the 44-byte entries, and the setup word is 20 bytes into an
        // entry.
        EXPECT_EQ(t2_car_entry(i), 0x130C48u + 16 + 44u * i);
        EXPECT_EQ(t2_car_entry(i) + T2ENTRY_SETUP.off, 0x130C6Cu + 44u * i);
    }
    const struct {
        uint32_t field;
        GuestAddr at;
    } words[] = {{T2RACE_TRACK.off, 0x130C4C}, {T2RACE_CONDITION.off, 0x130C50},  {T2RACE_MODE.off, 0x130D10},
                 {T2RACE_BEST_RACE.off, 0x130D14}, {T2RACE_SPLITS.off, 0x130D1C}, {T2RACE_TRACK_FLAGS.off, 0x130D30},
                 {T2RACE_REPLAY_NAME.off, 0x130D34}, {T2RACE_LAPS.off, 0x130D48}, {T2RACE_LEVEL.off, 0x130D4C},
                 {T2RACE_DAMAGE.off, 0x130D54},   {T2RACE_FX_VOLUME.off, 0x130D58}, {T2RACE_CD_VOLUME.off, 0x130D5C},
                 {T2RACE_MUSIC.off, 0x130D64},    {T2RACE_VIEW.off, 0x130D68}};
    for (const auto &w : words) EXPECT_EQ(t2_race_addr(w.field), w.at) << w.field;
    // Records: race table (m, t, l) and best-lap table (m, t).
    EXPECT_EQ(t2_records_race_table(1, 6, 3), 0x1290BCu + 8400 + 1200 * 6 + 300 * 3);
    // This literal already includes two of the indexes: 0x1290BC + 8400 * 2 + 300 * 1 = 0x12D388.
    // Only the middle index is left to add.
    EXPECT_EQ(t2_records_race_table(2, 3, 1), 0x12D388u + 1200 * 3);
    EXPECT_EQ(t2_records_best_lap_table(2, 6), 0x12F32Cu + 2100 * 2 + 300 * 6);
    EXPECT_EQ(t2_records_cell(t2_records_race_table(0, 0, 0), T2REC_TEAM.off, 14), 0x1290BCu + 180 + 56);
    // The highest index of all three passes; the refusals below go one past each limit in turn,
    // and one below zero for the middle index.
    EXPECT_TRUE(t2_records_index_ok(2, 6, 3));
    EXPECT_FALSE(t2_records_index_ok(3, 0, 0));
    EXPECT_FALSE(t2_records_index_ok(0, 7, 0));
    EXPECT_FALSE(t2_records_index_ok(0, -1, 0));
    EXPECT_FALSE(t2_records_index_ok(0, 0, 4));
    // Time for row 4 is at 48 + 4 * 4 = 64, the last word of the 68-byte block.
    EXPECT_EQ(t2_results_field(T2RESULTS_TIME.off, 4), 0x132384u + 48 + 16);
    EXPECT_EQ(t2_results_field(T2RESULTS_TEAM.off, 1), 0x132388u);
    // Tables by row.
    EXPECT_EQ(t2_surface_row(5) + T2SURF_PUFF_FLAGS.off, 0x11CE00u + 36 * 5);
    EXPECT_EQ(t2_addr(T2_TRACK_DATA_ADDR, T2TRACK_PREFERRED_SETUP, 2), 0x12412Cu);
    EXPECT_EQ(T2_TRACK_DATA_ADDR + T2TRACK_SURFACES.off + 36 * 5, 0x124130u + 180);
    EXPECT_EQ(t2_skills_row(2), 0x11F0F4u + 56);
    EXPECT_EQ(t2_car_params_row(3 * 5 + 4), 0x11C600u + 88 * 19);
    EXPECT_EQ(t2_spark(30), 0x1264DCu);
    EXPECT_EQ(t2_control_value(t2_controls_addr(1), 0), 0x1277C8u + 168);
    // Rate rows are numbered from 1, so row 26 lies 25 strides of 400 bytes past the base.
    EXPECT_EQ(t2_rate_row(1), 0x11F2A0u);
    EXPECT_EQ(t2_rate_row(26), 0x11F2A0u + 400 * 25);
    EXPECT_EQ(t2_camera_point(0x200000, 79) + T2_CAMERA_POINT_SIZE, 0x200000u + T2CAM_POINT_COUNT.off);
}

// The strings and start-up constants the routines reach by name are there.
TEST_F(GuestMapTest, NamedStringsAndConstants) {
    const struct {
        GuestAddr at;
        const char *text;
    } strings[] = {{T2_STR_LOCAL_DAT_ADDR, "%s\\data\\local.dat"},
                   {T2_STR_TXT_NAME_ADDR, "%s.txt"},
                   {T2_STR_ASHADOW_ADDR, "ashadow"},
                   {T2_STR_FAUTO_ADDR, "fauto"},
                   {T2_STR_MV_MAUTO_ADDR, "MV_mauto"},
                   {T2_STR_RAUTO_ADDR, "rauto"},
                   {T2_STR_FAI_ADDR, "fai"},
                   {T2_STR_CHOICE_DAT_ADDR, "%s\\config\\choice.dat"},
                   {T2_STR_JRV_ADDR, "JRV"},
                   {T2_STR_CPU_ADDR, "CPU"},
                   {T2_STR_REPLAY_NAME_ADDR, "REP%c%c%c%c"}};
    for (const auto &s : strings) EXPECT_EQ(guest_str(s.at), s.text) << std::hex << s.at;
    EXPECT_EQ(guest_str(T2_FOLDER_TEXT_ADDR), "");
    // The strings above come from the reset, but the numbers below are checked after this call,
    // which puts the start-up constants in place.
    t2_guest_patch_init();
    const float ratios[5] = {2.5f, 2.5f, 1.6f, 1.2f, 1.0f};
    for (int g = 0; g < T2_GEAR_RATIOS; g++) EXPECT_EQ((float)t2_rd_f32(T2_GEAR_RATIOS_ADDR + 4 * g), ratios[g]);
    const int32_t masks[5] = {0, 15, 31, 63, 127}, penalties[3] = {0, 3, 6};
    for (int c = 0; c < T2_BUMP_CLASSES; c++) EXPECT_EQ(t2_rd_i32(T2_BUMP_MASKS_ADDR + 4 * c), masks[c]);
    for (int t = 0; t < 3; t++) EXPECT_EQ(t2_rd_i32(T2_TYRE_PENALTY_ADDR + 4 * t), penalties[t]);
    // The pairs form a closed loop, 3 to 2 to 0 to 1 and back to 3: an edge ends at the corner
    // where the next begins, so their order matters.
    const int32_t edges[4][2] = {{3, 2}, {2, 0}, {0, 1}, {1, 3}};
    for (int e = 0; e < T2_CORNER_EDGES; e++) {
        EXPECT_EQ(t2_rd_i32(T2_CORNER_EDGES_ADDR + 8 * e), edges[e][0]) << e;
        EXPECT_EQ(t2_rd_i32(T2_CORNER_EDGES_ADDR + 8 * e + 4), edges[e][1]) << e;
    }
    EXPECT_EQ((float)t2_rd_f32(T2_STEER_DIVISOR_ADDR), 1.0f);
    EXPECT_EQ(t2_rd_i32(T2_FAR_DISTANCE_ADDR), -45000);
    EXPECT_EQ(t2_rd_i32(T2_FOG_DISTANCE_ADDR), -4000);
    // Names take four bytes, three letters and a terminator, so name 7 is 28 bytes in.
    EXPECT_EQ(guest_str(T2_WHEEL_NAMES_ADDR + 4 * 7), "rri");
}

// One base for the object rows: what the register call writes is where the
// other description of the same rows (from guest 0x11DA14) finds it.
TEST_F(GuestMapTest, ObjectRowsHaveOneBase) {
    const GuestAddr name = 0x13F000, out = 0x13F010;
    t2_guest_put_string(name, "cone", 16);
    // Registering the same name again gives a new row, 0, 1, then 2, rather than the earlier one.
    for (int n = 0; n < 3; n++) {
        ASSERT_EQ(t2_obj_register(name, out), 0);
        ASSERT_EQ(t2_rd_i32(out), n);
        GuestAddr other = 0x11DA14 + 28 * (GuestAddr)n;  // the lower base
        GuestAddr record = t2_rd_u32(other + 12);
        EXPECT_NE(record, 0u);
        EXPECT_EQ(t2_obj_record(n), record);
        EXPECT_EQ(t2_rd_u32(other + 16), record + 64);
        EXPECT_EQ(t2_rd_i32(other + 20), 1);
        EXPECT_EQ(t2_rd_i32(other + 24), -1);
        EXPECT_EQ(t2_obj_name_area(n), other);
        // The two bases are 12 bytes apart: row 0 is at 0x11DA20 and its name area at 0x11DA14.
        // The draw slot is therefore 12 into the row and 24 from the lower base.
        EXPECT_EQ(t2_obj_row(n) + T2OBJ_DRAW_SLOT.off, other + 24);
    }
    // A row's name area is the end of the row before it.
    EXPECT_EQ(t2_obj_name_area(1), t2_obj_row(0) + 16);
    EXPECT_EQ(t2_obj_part(t2_obj_record(0), 3) + T2PART_X.off, t2_obj_record(0) + 84 + 32 * 3);
    // The 200th draw list entry ends where the name areas begin, so one more would overwrite the
    // first name.
    EXPECT_EQ(t2_draw_list_entry(199) + 4, T2_OBJECT_NAME_AREA_ADDR);
}

TEST_F(GuestMapTest, RandomGeneratorDrawsTheClassicSequence) {
    // Seeded with 1 it gives the C library's classic sample sequence.
    t2_random_seed(1);
    // A draw is bits 16 to 30 of the new state. From seed 1 the state becomes 1103515245 + 12345 =
    // 1103527590, and shifted down 16 bits that is 16838.
    const int32_t want[6] = {16838, 5758, 10113, 17515, 31051, 5627};
    for (int32_t w : want) EXPECT_EQ(t2_random_next(), w);
    t2_random_seed(0);
    // From seed 0 the state becomes 12345, which has nothing above bit 15, so the draw is 0.
    // Reading the state doesn't advance it, as the following draw shows.
    EXPECT_EQ(t2_random_next(), 0);
    EXPECT_EQ(t2_random_state(), 12345u);
    EXPECT_EQ(t2_random_next(), 21468);
    // The spark spawner's seed: the menu clock word (0 in a race).
    t2_wr_i32(T2_MENU_CLOCK_ADDR, 1);
    // A different seed goes in first, so 16838 can only appear if the clock word really replaced
    // it.
    t2_random_seed(99);
    t2_random_seed_from_clock();
    EXPECT_EQ(t2_random_next(), 16838);
    t2_wr_i32(T2_MENU_CLOCK_ADDR, 0);
    t2_random_seed_from_clock();
    EXPECT_EQ(t2_random_state(), 0u);
    // Every draw stays within 15 bits.
    for (int i = 0; i < 1000; i++) {
        int32_t r = t2_random_next();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 0x7FFF);
    }
}

}  // namespace
