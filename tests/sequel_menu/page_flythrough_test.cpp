// The arcade fly-through page: the heading of a car from its direction,
// the takes' loop, the car numbers a take file may name, Enter and Escape,
// the cars on their curves and the page's picture.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "mk_sequel_scenes.h"
#include "page_fixture.h"
#include "sequel/menu/keyframes.h"
#include "sequel/menu/page_flythrough.h"
#include "sequel/menu/resources.h"
#include "sequel/runtime/files.h"

namespace {

struct FlythroughPage : PageTest {
    void SetUp() override {
        PageTest::SetUp();
        set_choice(T2CHOICE_MUSIC_OFF, 1);
    }
    int32_t car_word(int k, uint32_t off) {
        const int32_t row = t2_rd_i32(T2_MOBJ_CARS_ADDR + 8 * (GuestAddr)k);
        return t2_rd_i32(t2_obj_record(row) + off);
    }
};

TEST(FlythroughHeading, FromTheDirectionsXAndZParts) {
    struct Case {
        double b, a;  // x part, z part
        int32_t word;
    };
    const Case cases[] = {
        {1, 0, 512},    // no z part: a quarter turn
        {-1, 0, 1536},  // ... three quarters with a negative x part
        {0, -1, 0},     {0, 1, 1024},   {1, 1, 768},   {-1, -1, 1792},
        {1, -1, 255},   {-1, 1, 1279},  {0, 0, 512},  // pi / 4 truncates just below 256
    };
    for (const Case &c : cases) EXPECT_EQ(t2m_flythrough_heading(c.b, c.a), c.word) << c.b << " " << c.a;
}

TEST(FlythroughTakes, EachLastsFourSecondsAndTheyLoop) {
    int take = 0;
    float r = 0.0f;
    std::vector<int> seen = {0};
    std::vector<int> frames;
    int n = 0;
    const float step = 1.0f / 30.0f;
    while (seen.size() < 6 && n < 10000) {
        const int before = take;
        t2m_take_advance(&take, &r, step);
        n++;
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 1.0f);
        if (take != before) {
            EXPECT_EQ(r, 0.0f);
            seen.push_back(take);
            frames.push_back(n);
            n = 0;
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    // 4 s at 1/30 s a frame: the timer passes 1 at the 121st step.
    for (int f : frames) EXPECT_EQ(f, 121);
}

TEST_F(FlythroughPage, EscapeLeavesAtOnceForTheMainRoom) {
    ScopedEnv script("GV_T2MKEYS", keys({kEsc}).c_str());
    ASSERT_TRUE(run_page(t2m_page_arcade_flythrough));
    EXPECT_EQ(next(), T2PAGE_MAIN_ROOM);
    EXPECT_EQ(t2_rd_f32(T2_PAGE_FADE_ADDR), 0.0f);
    // The cars were at their take-0 curves' places on frame 2: x from -4000 - 700 k
    // toward 8000 further, a straight line (its tangents are its slope), at
    // the same small r for all four.
    const int32_t moved = car_word(0, T2OBJREC_X.off) + 4000;
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, 8000 / 100);
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(car_word(k, T2OBJREC_X.off), -4000 - 700 * k + moved, 1) << k;
        EXPECT_EQ(car_word(k, T2OBJREC_Z.off), -900 + 600 * k);
        EXPECT_EQ(car_word(k, T2OBJREC_ANGLES.off + 4), 512);  // driving along +x
    }
    // The take's nodes went back to the pool.
    for (int s = 0; s < 16; s++) EXPECT_NE(t2_rd_u32(T2_OBJ_NODES_ADDR + 4 * (GuestAddr)s), 0u);
    const GuestAddr node = t2_rd_u32(T2_OBJ_NODES_ADDR);
    EXPECT_EQ(t2_get(node - T2_POOL_HEADER, T2POOL_FREE), 1);
}

TEST_F(FlythroughPage, EnterFadesOutToTheTrackChoice) {
    ScopedEnv k("GV_T2MKEYS", keys({kUp, kEnter}).c_str());
    ASSERT_TRUE(run_page(t2m_page_arcade_flythrough));
    EXPECT_EQ(next(), T2PAGE_TRACKS_2D);
    EXPECT_EQ(t2_rd_f32(T2_PAGE_FADE_ADDR), 1.0f);
}

TEST_F(FlythroughPage, WithoutAKeyThePageGoesOnPastItsLastTake) {
    // 16 s of takes at 1/30 s is 484 frames: the page is still there at 600.
    ScopedEnv k("GV_T2MKEYS", "900:1c");
    const ShotStats s = page_shot(t2m_page_arcade_flythrough, 600, "late.ppm");
    EXPECT_EQ(s.width, 320);
}

TEST_F(FlythroughPage, ATakeFileNamesOnlyItsFourCars) {
    std::vector<MkKeyNode> nodes = mk_t2_take_nodes(1);
    nodes[2].name = "car   7";
    nodes[3].name = "car   -1";
    const Bytes bytes = mk_t2_keyframe_bytes(nodes);
    const std::string dir = menu_test_folder() + "/KTEST";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/T.PTH", std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    const GuestAddr file = t2_pool_alloc(T2_FILE_BLOCK_SIZE), record = t2_pool_alloc(100), names = t2_pool_alloc(64);
    ASSERT_EQ(t2_file_open(file, str(names, "x\\ktest.dat"), str(names + 32, "t.pth")), 0);
    t2_file_read(file, record, 4);
    t2_clear_block_lists();
    testing::internal::CaptureStderr();
    t2m_take_load_nodes(file, record, 1);
    const std::string err = testing::internal::GetCapturedStderr();
    t2_file_close(file);
    EXPECT_NE(err.find("tarvok 2: take 1's car 7 is not one of 0..3; it is left out"), std::string::npos) << err;
    EXPECT_NE(err.find("tarvok 2: take 1's car -1 is not one of 0..3; it is left out"), std::string::npos) << err;
    EXPECT_NE(t2_rd_u32(T2_EYE_NODES_ADDR + 4), 0u);
    EXPECT_NE(t2_rd_u32(T2_LOOK_NODES_ADDR + 4), 0u);
    for (int s = 0; s < T2_SCENE_OBJECTS; s++) {
        const bool kept = s == 4 + 2 || s == 4 + 3;  // the cars after the refused ones
        EXPECT_EQ(t2_rd_u32(T2_OBJ_NODES_ADDR + 4 * (GuestAddr)s) != 0, kept) << s;
    }
    EXPECT_EQ(t2_rd_u32(T2_SCENE_OBJECT_WORDS_ADDR), 0u);
}

TEST_F(FlythroughPage, APictureOfTheCarsBeforeTheBackground) {
    ScopedEnv k("GV_T2MKEYS", "900:1c");
    const ShotStats s = page_shot(t2m_page_arcade_flythrough, 40, "fly.ppm");
    EXPECT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 20);
    EXPECT_GT(s.lit, 0.9);
}

}  // namespace
