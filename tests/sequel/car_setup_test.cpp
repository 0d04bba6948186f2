// One car made ready for a race: the record, its driver by the race's mode,
// its model's blocks and dimensions, the grid, the settling on the ground,
// the engine sample, and the cars that cannot race.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "car_fixture.h"
#include "mk_cars.h"
#include "sequel/race/car_setup.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/objects.h"

namespace {

// The first path's first point, and the road's heading there.
constexpr int32_t kStartX = 1000, kStartZ = 5000;
// These values are all exact in binary, so they survive the trip through a guest float unchanged
// and can be compared with ==.
constexpr float kSplits[5] = {10.5f, 21.25f, 32.0f, 43.5f, 54.75f};

// Each test starts with a straight flat road, one path and a full parameter table, but with no
// cars. A test then calls race() to fill the race record, the entries and the models, changes what
// it is about, and runs setup() or setup_all().
struct CarSetupTest : T2CarTest {
    void SetUp() override {
        T2CarTest::SetUp();
        sw("GV_T2FLAT", "0");
        road(0.0f, (float)kStartX, (float)kStartZ);
        path();
        // The rows all get the same figures, so whichever car an entry names finds usable physics.
        // Tests that need a bad car spoil row 0 afterwards.
        for (int row = 0; row < T2_CAR_PARAMS_ROWS; row++) params(row);
        // The set-up is expected to copy these from the race record into each car's best splits,
        // while the car's own splits start empty.
        for (int i = 0; i < 5; i++) t2_set(T2_RACE_RECORD_ADDR, T2RACE_SPLITS, i, kSplits[i]);
    }
    // Path 0: four points down the z axis from the start point, a loop.
    void path() {
        // The table has room for T2_OPP_SPLINES paths, but only path 0 gets nodes. Every call
        // allocates afresh and points the word at the new table, so calling path() again undoes a
        // cleared word or a zeroed count.
        GuestAddr table = t2_block_alloc(T2_OPP_SPLINES * T2_SPLINE_SIZE);
        GuestAddr nodes = t2_block_alloc(4 * T2_SPLINE_NODE_SIZE);
        t2_wr_u32(T2_OPP_SPLINES_WORD, table);
        t2_set(table, T2SPLINE_NODES_WORD, nodes);
        t2_set(table, T2SPLINE_COUNT, 4);
        for (int i = 0; i < 4; i++) {
            GuestAddr n = nodes + T2_SPLINE_NODE_SIZE * i;
            // The nodes stand at z 5000, 4000, 3000 and 2000. With x constant the path runs
            // straight down -z, which is why the tests expect a heading of 0.
            int32_t z = kStartZ - 1000 * i;
            t2_set(n, T2NODE_X, kStartX);
            t2_set(n, T2NODE_Z, z);
            // Gives 1, 2, 3, 0: the last node leads back to the first.
            t2_set(n, T2NODE_NEXT, (i + 1) % 4);
            t2_set(n, T2NODE_HANDLE1_X, kStartX);
            // The handles lie 300 before and after the node on the same line, 5300 and 4700 for
            // node 0, so the curve has no sideways bend.
            t2_set(n, T2NODE_HANDLE1_Z, z + 300);
            t2_set(n, T2NODE_HANDLE2_X, kStartX);
            t2_set(n, T2NODE_HANDLE2_Z, z - 300);
        }
    }
    // Only the top speed and the spring figure vary between tests; the defaults make a car that
    // can race. Offsets are bytes from the start of the row.
    void params(int row, float top = 180, int32_t spring = 40) {
        GuestAddr r = t2_car_params_row(row);
        t2_wr_f32(r + 0, top);
        t2_wr_f32(r + 4, 7000);
        t2_wr_i32(r + 12, 4);
        t2_wr_f32(r + 16, 0.6);
        t2_wr_f32(r + 24, 1.0);
        // Two runs of four floats, at +28 to +40 and at +44 to +56.
        for (int k = 0; k < 4; k++) {
            t2_wr_f32(r + 28 + 4 * k, 1.0);
            t2_wr_f32(r + 44 + 4 * k, 0.5);
        }
        // The set-up uses this figure to pick an entry in a rate row, so it has an upper limit: 40
        // works, and 120 is refused in CarsThatCannotRace.
        t2_wr_i32(r + 68, spring);
        t2_wr_i32(r + 72, 100);
        t2_wr_i32(r + 76, 60);
    }
    // The model of team `team`'s car `number` in the day container.
    void model(int team, int number, const Bytes &bytes) {
        // Team and car count from 0 here but from 1 in the file names: team 0's car 0 is
        // game/CARS101/AUTO1.3DX.
        std::string at = tmp / ("game/CARS" + std::to_string(team + 1) + "01/AUTO" + std::to_string(number + 1) + ".3DX");
        // A failed ASSERT leaves only this helper. The test itself runs on, and its later failures
        // may then follow from the missing file.
        ASSERT_TRUE(mk_write_file(at, bytes));
    }
    void model(int team, int number) { model(team, number, mk_t2_car_mesh(team, number)); }
    // Car i gets car 0 of team i % 4, so up to four cars have different teams. The entries' grid
    // slots are not written here; a test that needs given slots must set them itself.
    void race(int cars, uint32_t mode) {
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, cars);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, mode);
        for (int i = 0; i < cars; i++) entry(i, i % 4, 0);
    }
    // Writes the entry with the standard set-up and a manual gearbox, then the model file that
    // belongs to it. Changing the team or car in the entry directly, without this helper, leaves
    // the new car without a model.
    void entry(int i, int team, int number, int automatic = 0) {
        GuestAddr e = t2_car_entry(i);
        t2_set(e, T2ENTRY_TEAM, team);
        t2_set(e, T2ENTRY_CAR, number);
        t2_set(e, T2ENTRY_AUTO, automatic);
        for (int w = 0; w < T2_SETUP_WORDS; w++) t2_set(e, T2ENTRY_SETUP, w, T2_SETUP_CHOICE_DEFAULTS[w]);
        model(team, number);
    }
    // The FPU scope and the scratch frame must both live until the call returns, because the
    // set-up works in the frame's 128 bytes. They are released after the result is taken.
    int setup(int i) {
        T2FpuScope fpu;
        T2ScratchFrame frame(128);
        return t2r_car_setup(car(i), i, frame.addr);
    }
    // Goes in index order and stops at the first car that is not ready, naming its index.
    void setup_all(int cars) {
        for (int i = 0; i < cars; i++) ASSERT_EQ(setup(i), T2R_CAR_READY) << i;
    }
    // The conversion to int32_t cuts the fraction off, so a car at 1999.9995 reads as 1999.
    static int32_t x(int i) { return t2_get(state(i), T2STATE_X); }
    static int32_t z(int i) { return t2_get(state(i), T2STATE_Z); }
    static GuestAddr controls(int i) { return t2_get(car(i), T2CAR_CONTROLS_WORD); }
};

TEST_F(CarSetupTest, FourCarsOnTheGrid) {
    race(4, T2MODE_SINGLE);
    setup_all(4);
    // Slot g stands 2000 behind the start (the road heads along -z), the
    // odd slots 1000 to +x.  Car 0 takes slot 3: 6000 behind on side +1
    // (x 1999.9995 as a float).
    struct Want {
        // Car i takes slot 3 - i and its place is the slot plus 1. Car 1, for example, has slot 2:
        // z = 5000 + 2 * 2000 = 9000, x = 1000 - 1000 = 0 on the even side, place 3.
        int32_t grid, x, z, place;
    } want[4] = {{3, 1999, 11000, 4}, {2, 0, 9000, 3}, {1, 1999, 7000, 2}, {0, 0, 5000, 1}};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        GuestAddr c = car(i);
        EXPECT_EQ(t2_get(t2_car_entry(i), T2ENTRY_GRID), want[i].grid);
        EXPECT_EQ(x(i), want[i].x);
        EXPECT_EQ(z(i), want[i].z);
        // The path follower has to start at the same point as the car's state.
        EXPECT_EQ(t2_get(c + T2CAR_FOLLOWER.off, T2FOLLOW_X), want[i].x);
        EXPECT_EQ(t2_get(c + T2CAR_FOLLOWER.off, T2FOLLOW_Z), want[i].z);
        EXPECT_EQ(t2_get(c, T2CAR_PLACE), want[i].place);
        EXPECT_EQ(t2_get(c, T2CAR_INDEX), i);
        EXPECT_EQ(t2_get(c, T2CAR_FLAGS), 0x80);
        // The draw state begins as the car's own current state, given by its guest address.
        EXPECT_EQ(t2_get(c, T2CAR_DRAW_STATE_WORD), c + T2CAR_STATE.off);
        // The empty time is compared by its bits, so the check is exact whatever number those bits
        // spell.
        EXPECT_EQ(t2_get_bits(c, T2CAR_BEST_LAP), T2_EMPTY_TIME_BITS);
        for (int k = 0; k < 5; k++) {
            EXPECT_EQ(t2_get_bits(c, T2CAR_SPLITS, k), T2_EMPTY_TIME_BITS) << k;
            EXPECT_EQ((float)t2_get(c, T2CAR_BEST_SPLITS, k), kSplits[k]) << k;
        }
        EXPECT_EQ(t2_get(state(i), T2STATE_CONTACT), 1.0);
        // The previous state must agree with the current one from the first frame on, so the
        // contact is checked in both.
        EXPECT_EQ(t2_get(t2_car_prev_state(c), T2STATE_CONTACT), 1.0);
        EXPECT_EQ(t2_get(c, T2CAR_GRIP), 1.0);
        // The player drives car 0; the computer's cars shift by themselves.
        EXPECT_EQ(controls(i), i == 0 ? T2_CONTROLS_ADDR : 0u);
        EXPECT_EQ(t2_get(c, T2CAR_AUTO_GEARBOX), i == 0 ? 0 : 1);
        // The model's wheels, as the generator places them.
        EXPECT_EQ(t2_get(c, T2CAR_TRACK_WIDTH), 2 * MK_T2_CAR_HALF_TRACK);
        EXPECT_EQ(t2_get(c, T2CAR_WHEELBASE), 2 * MK_T2_CAR_AXLE);
        // The heights of "fauto", "MV_mauto", "rauto" and "fai": their pivots'.
        const int blocks[4] = {1, 0, 2, 3};
        // The model stores "MV_mauto" as block 0 and "fauto" as block 1, but the heights are kept
        // with "fauto" first, hence the swapped numbers.
        for (int k = 0; k < 4; k++) {
            int32_t pivot[3];
            mk_t2_car_block_pivot(blocks[k], pivot);
            EXPECT_EQ(t2_get(c, T2CAR_PART_HEIGHTS, k), pivot[1]) << k;
        }
        // The wheels' blocks follow the four body blocks, two to a wheel: wheel 0 has 4 (spinning)
        // and 5 (fixed), wheel 3 has 10 and 11.
        for (int k = 0; k < 4; k++) {
            int32_t pivot[3];
            mk_t2_car_block_pivot(4 + 2 * k, pivot);
            GuestAddr w = wheel(i, k);
            for (int a = 0; a < 3; a++) EXPECT_EQ(t2_get(w, T2WHEEL_BLOCK_OFFSET, a), pivot[a]) << k;
            EXPECT_EQ(t2_get(w, T2WHEEL_SPIN_PART), 4 + 2 * k);
            EXPECT_EQ(t2_get(w, T2WHEEL_FIXED_PART), 5 + 2 * k);
            GuestAddr outline = t2_car_edge_corner(c, k);
            EXPECT_EQ(t2_get(outline, T2EDGE_OUTLINE_X), pivot[0]);
            // The outline reaches past the wheels along z only: 250 towards -z at the even corners
            // and 150 towards +z at the odd ones.
            EXPECT_EQ(t2_get(outline, T2EDGE_OUTLINE_Z), pivot[2] + (k % 2 == 0 ? -250 : 150));
            EXPECT_EQ(t2_get(w, T2WHEEL_GROUND_FOUND), 1);
            EXPECT_EQ(t2_get(w, T2WHEEL_VERTICAL_SPEED), 0.0);
        }
        // Settled on flat ground at the road's heading, nothing moving.
        EXPECT_EQ(t2_get(state(i), T2STATE_HEADING), 0.0);
        EXPECT_EQ(t2_get(state(i), T2STATE_SPEED), 0.0);
        // Walks the state's floats from the corners up to the wheels in steps of 4 bytes. A NaN or
        // an infinity left by the settling shows up here with its offset.
        for (uint32_t off = T2STATE_CORNERS.off; off < T2STATE_WHEELS.off; off += 4)
            EXPECT_TRUE(std::isfinite(t2_rd_f32(state(i) + off))) << off;
    }
}

// In a time attack both cars start on the start line, 1000 to either side of the path, with none
// of the 2000 steps back that the race grid uses.
TEST_F(CarSetupTest, TimeAttackCarsStandLevel) {
    race(2, T2MODE_TIME_ATTACK);
    setup_all(2);
    EXPECT_EQ(x(0), 2000);  // 1999.999999999999 rounds to the float 2000
    EXPECT_EQ(z(0), kStartZ);
    EXPECT_EQ(x(1), 0);
    EXPECT_EQ(z(1), kStartZ);
    // Each car reads its own controls block, as every car here has a human driver.
    EXPECT_EQ(controls(0), t2_controls_addr(0));
    EXPECT_EQ(controls(1), t2_controls_addr(1));
}

TEST_F(CarSetupTest, DriversByTheRacesMode) {
    struct Case {
        const char *what;
        uint32_t mode;
        GuestAddr controls[4];
        int32_t automatic[4];  // every entry asks for a manual gearbox
    } cases[] = {
        {"arcade", T2MODE_SINGLE, {t2_controls_addr(0), 0, 0, 0}, {0, 1, 1, 1}},
        {"attract", T2MODE_ATTRACT | T2MODE_SINGLE, {0, 0, 0, 0}, {1, 1, 1, 1}},
        {"two players", T2MODE_SPLIT, {t2_controls_addr(0), t2_controls_addr(1), 0, 0}, {0, 0, 1, 1}},
        {"time attack", T2MODE_TIME_ATTACK,
         {t2_controls_addr(0), t2_controls_addr(1), t2_controls_addr(2), t2_controls_addr(3)},
         {0, 0, 0, 0}},
        // The local player drives car 2 of three human players.
        {"link", T2MODE_LINK2, {t2_controls_addr(1), t2_controls_addr(2), t2_controls_addr(0), 0}, {0, 0, 0, 1}},
    };
    // The same four car records are set up again for each mode, so a driver or link mark left over
    // from the case before would fail the next one. Throughout the table, a car without controls
    // is one that shifts by itself.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        race(4, k.mode);
        // The link words are written for the other modes too, where they must have no effect. In
        // the link case car 2 gets block 0, cars 0 and 1 take blocks 1 and 2 in order, and car 3
        // lies beyond the three players.
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_LINK_CAR, 2);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_LINK_PLAYERS, 3);
        // A link race takes its slots from the entries, so the four cars need different ones.
        for (int i = 0; i < 4; i++) t2_set(t2_car_entry(i), T2ENTRY_GRID, 3 - i);
        setup_all(4);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(controls(i), k.controls[i]) << i;
            EXPECT_EQ(t2_get(car(i), T2CAR_AUTO_GEARBOX), k.automatic[i]) << i;
            bool link = k.mode & T2MODE_LINK2;
            // Only the local player's car in a link race carries the mark; in all other cases the
            // field must be 0.
            EXPECT_EQ(t2_get(car(i), T2CAR_LINK_MARK), link && i == 2 ? 3423 : 0) << i;
        }
    }
}

// Car 0 keeps slot 0 here, where the single race above puts it last. Car 1 in slot 1 stands on the
// odd side, one step of 2000 back.
TEST_F(CarSetupTest, ALinkRaceTakesTheGridFromTheEntries) {
    race(2, T2MODE_LINK1);
    t2_set(t2_car_entry(0), T2ENTRY_GRID, 0);
    t2_set(t2_car_entry(1), T2ENTRY_GRID, 1);
    setup_all(2);
    EXPECT_EQ(t2_get(t2_car_entry(0), T2ENTRY_GRID), 0);
    EXPECT_EQ(x(0), 0);
    EXPECT_EQ(z(0), kStartZ);
    EXPECT_EQ(x(1), 1999);
    EXPECT_EQ(z(1), kStartZ + 2000);
}

TEST_F(CarSetupTest, EngineSampleByCarNumber) {
    sw("GV_SNDLOG", "1");
    // Loads just the three samples that the cars below should choose.
    for (int n : {2, 6, 7}) sample_loaded(n);
    race(3, T2MODE_SINGLE);
    entry(0, 2, 4);  // team 2's fifth car: sample 2 + 4
    // Car number 2 takes sample 2; its team does not enter into it, unlike for the fifth cars.
    entry(1, 1, 2);
    // Team 3's fifth car: 3 + 4 = 7.
    entry(2, 3, 4);
    Printed p = printed([&] { setup_all(3); });
    EXPECT_EQ(p.out,
              "sound: slot 0 starts sample 0x6 rate 0 volume 1\n"
              "sound: slot 1 starts sample 0x2 rate 0 volume 1\n"
              "sound: slot 2 starts sample 0x7 rate 0 volume 1\n");
}

TEST_F(CarSetupTest, ThePuffObjectsSurviveFree) {
    // The puffs get values before the set-up runs, to show which fields it keeps: the object row
    // and the position stay, while the in-use mark and the timer are cleared.
    race(2, T2MODE_SINGLE);
    for (int j = 0; j < T2_PUFFS; j++) {
        GuestAddr puff = t2_car_puff(car(1), j);
        t2_set(puff, T2PUFF_ROW, 100 + j);
        t2_set(puff, T2PUFF_IN_USE, 1);
        t2_set(puff, T2PUFF_X, 7);
    }
    t2_set(car(1), T2CAR_PUFF_TIMER, 0.04);
    t2_set(car(1), T2CAR_LAP_COUNT, 9);  // beyond the puff block: cleared
    setup_all(2);
    for (int j = 0; j < T2_PUFFS; j++) {
        GuestAddr puff = t2_car_puff(car(1), j);
        EXPECT_EQ(t2_get(puff, T2PUFF_ROW), 100 + j) << j;
        EXPECT_EQ(t2_get(puff, T2PUFF_IN_USE), 0) << j;
        EXPECT_EQ(t2_get(puff, T2PUFF_X), 7) << j;
    }
    EXPECT_EQ(t2_get(car(1), T2CAR_PUFF_TIMER), 0.0);
    EXPECT_EQ(t2_get(car(1), T2CAR_LAP_COUNT), 0);
}

TEST_F(CarSetupTest, AFullObjectTableStopsAtTheShadow) {
    race(1, T2MODE_SINGLE);
    // Each registration must succeed, which proves that exactly T2_OBJECT_ROWS rows were free and
    // that none is left for the car's shadow.
    for (int r = 0; r < T2_OBJECT_ROWS; r++) ASSERT_EQ(t2_obj_register(T2_STR_ASHADOW_ADDR, 0x13F000), 0);
    // A full table has a result of its own, apart from the one for a car that cannot race.
    EXPECT_EQ(setup(0), T2R_CAR_NO_OBJECT_ROW);
}

// Cars that would race with meaningless physics end the set-up with one
// line saying why.
TEST_F(CarSetupTest, CarsThatCannotRace) {
    // The four body blocks without any wheel blocks, so the model loads but its track width and
    // wheelbase come out as 0.
    std::vector<std::string> bodies_only = {"MV_mauto", "fauto", "rauto", "fai"};
    struct Case {
        const char *what;
        // Makes one change to a car that could otherwise race. It receives the fixture so that it
        // can call params() and model() again.
        std::function<void(CarSetupTest &)> spoil;
        const char *last_line;
    } cases[] = {
        {"a team beyond the table", [](CarSetupTest &) { t2_set(t2_car_entry(0), T2ENTRY_TEAM, 4); },
         "tarvok 2: car 0 cannot race: its entry names team 4 car 0, which the car table does not have\n"},
        {"a car number beyond the table", [](CarSetupTest &) { t2_set(t2_car_entry(0), T2ENTRY_CAR, -1); },
         "tarvok 2: car 0 cannot race: its entry names team 0 car -1, which the car table does not have\n"},
        {"no model", [](CarSetupTest &) { t2_set(t2_car_entry(0), T2ENTRY_CAR, 3); },
         "tarvok 2: car 0 cannot race: its model is missing\n"},
        {"a model without wheels",
         [&](CarSetupTest &t) { t.model(0, 0, mk_3dx_bytes(mk_named_blocks(bodies_only))); },
         "tarvok 2: car 0 cannot race: its model's wheels stand 0 apart across and 0 along\n"},
        {"no top speed", [](CarSetupTest &t) { t.params(0, 0.0f); },
         "tarvok 2: car 0 cannot race: the car table gives it no top speed\n"},
        {"a top speed the set-up takes away", [](CarSetupTest &t) { t.params(0, 2.0f); },
         "tarvok 2: car 0 cannot race: its set-up leaves it no top speed\n"},
        {"springs beyond the rate rows", [](CarSetupTest &t) { t.params(0, 180, 120); },
         "tarvok 2: car 0 cannot race: its springs take rate entry 120, which the rate rows do not have\n"},
        {"no path", [](CarSetupTest &) { t2_wr_u32(T2_OPP_SPLINES_WORD, 0); },
         "tarvok 2: car 0 cannot race: the track has no path to start on\n"},
        {"an empty path",
         [](CarSetupTest &) { t2_set(t2_rd_u32(T2_OPP_SPLINES_WORD), T2SPLINE_COUNT, 0); },
         "tarvok 2: car 0 cannot race: the track has no path to start on\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // These three calls repair whatever the last case spoiled: the path and its count, row 0,
        // and the entry with its model file. They must come before spoil().
        path();
        params(0);
        race(1, T2MODE_SINGLE);
        k.spoil(*this);
        int result = 0;
        Printed p = printed([&] { result = setup(0); });
        EXPECT_EQ(result, T2R_CAR_CANNOT_RACE);
        // Without this check a shorter output would make the subtraction below wrap round, and
        // substr would throw.
        ASSERT_GE(p.err.size(), std::strlen(k.last_line));
        // Only the end is compared, since other messages may come before the refusal.
        EXPECT_EQ(p.err.substr(p.err.size() - std::strlen(k.last_line)), k.last_line) << p.err;
    }
    // Index 4 is the first beyond the records. The whole output is compared this time, so the
    // refusal must be the only thing printed.
    Printed p = printed([&] { EXPECT_EQ(t2r_car_setup(car(0), 4, 0x890000), T2R_CAR_CANNOT_RACE); });
    EXPECT_EQ(p.err, "tarvok 2: car 4 cannot race: there are only four car records\n");
}

TEST_F(CarSetupTest, SetUpWordsOutsideTheChoicesGiveTheStandardSetUp) {
    race(2, T2MODE_SINGLE);
    const int32_t bad[6] = {2, 2, 3, 9, 2, 2};  // tyre type 3, front springs 9
    for (int w = 0; w < 6; w++) t2_set(t2_car_entry(0), T2ENTRY_SETUP, w, bad[w]);
    // Every word here is within its range, with 0 for the front springs as a low value that must
    // not be mistaken for a missing one.
    const int32_t good[6] = {4, 0, 2, 0, 4, 1};
    for (int w = 0; w < 6; w++) t2_set(t2_car_entry(1), T2ENTRY_SETUP, w, good[w]);
    Printed p = printed([&] { setup_all(2); });
    // Comparing the whole output also shows that car 1's set-up raised no message.
    EXPECT_EQ(p.err,
              "tarvok 2: car 0's set-up 2,2,3,9,2,2 lies outside the set-up choices; the standard set-up is used\n");
    // One word out of range discards all six: words 0, 1, 4 and 5 were acceptable in themselves
    // and are replaced as well.
    for (int w = 0; w < 6; w++)
        EXPECT_EQ(t2_get(t2_car_entry(0), T2ENTRY_SETUP, w), T2_SETUP_CHOICE_DEFAULTS[w]) << w;
    // The standard set-up on the track of the race record (0) takes the wet tyre.
    EXPECT_EQ(t2_get(car(0), T2CAR_TYRE_TYPE), 1);
    // Car 1 keeps the tyre type its entry asked for, word 2 of its set-up.
    EXPECT_EQ(t2_get(car(1), T2CAR_TYRE_TYPE), 2);
    EXPECT_EQ(t2_get(t2_car_entry(1), T2ENTRY_SETUP, 3), 0) << "words in range stay";
}

}  // namespace
