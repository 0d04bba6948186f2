// The sequel race's HUD and end screens, drawn with the generated HUD fonts
// and sprites from a HUD record of the test's own: texts are checked
// against the same texts drawn on their own through the font.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/env.h"
#include "presentation_fixture.h"
#include "render/frame.h"
#include "render/text.h"
#include "sequel/race/hud.h"
#include "sequel/race/setup.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"
#include "world/material.h"
#include "world/scene.h"

namespace {

// --- The race as the test gives it ---
T2HudRecord g_record;
// Counts calls to records_update, which lets a test tell whether the records page has been opened
// yet.
int g_records_updates = 0;
// Row index from the top of the records table, counted from 0; -1 stands for no new record.
int g_new_row = -1;
int g_caption = 0;
int g_offered = 0;
T2ResultRow g_results[4];
int g_result_count = 0;

// Hands over a copy of the whole record, so a test changes the race by editing g_record between
// draws.
void fill(T2HudRecord *out) { *out = g_record; }
// Copies all four rows whatever the count, so the caller must have room for four. The HUD has to
// go by the returned count to know which rows are meant.
int results(T2ResultRow rows[4]) {
    std::memcpy(rows, g_results, sizeof g_results);
    return g_result_count;
}
int records_update() {
    g_records_updates++;
    return g_new_row;
}
constexpr GuestAddr kTable = 0x200000;  // a records table of the test's own in the image
// Turns the guest address into a host pointer. Tests write cells through kTable and the HUD reads
// them through this pointer, so both reach the same memory.
T2RecordsTable *records_table() { return reinterpret_cast<T2RecordsTable *>(t2_guest_ptr(kTable)); }
int offered() { return g_offered; }
int not_playback() { return 0; }
// Fills in the team and mode even when it returns 0, so the return value alone says whether there
// is a caption. Team 2 and mode 3 are what the caption test expects to read as "WASP - CHASE".
int caption(int *team, int *mode) {
    *team = 2;
    *mode = 3;
    return g_caption;
}
int player_car() { return 0; }
T2League *no_league() { return nullptr; }
// The entries are matched to the struct's fields by position. Several of these functions share the
// signature int(), so two of them swapped would still compile and quietly feed the HUD the wrong
// answer.
const T2HudSources kTestSources = {fill, results, records_update, records_table, offered,
                                   not_playback, caption, player_car, no_league};
// A replay of a league race, with the plain menu's league record.
uint8_t g_league[T2LEAGUE_SIZE];
int playback() { return 1; }
// Views the raw bytes as the league record. Tests fill them by byte offset with put_i32, and must
// clear them first because SetUp leaves g_league alone.
T2League *league() { return reinterpret_cast<T2League *>(g_league); }
// Differs from kTestSources in two entries: playback answers 1, and league gives g_league instead
// of null.
const T2HudSources kReplaySources = {fill, results, records_update, records_table, offered,
                                     playback, caption, player_car, league};
// `at` is a byte offset into g_league, and at + 4 must stay within T2LEAGUE_SIZE. Copying the
// bytes avoids writing an int through a byte array's pointer.
void put_i32(uint32_t at, int32_t v) { std::memcpy(g_league + at, &v, 4); }

// Gives each test the same quiet race: one car, countdown over, no race HUD on screen. A test then
// switches on just the part it checks, so pixels found in a region can be put down to that part.
// The globals outlive a test, which is why SetUp resets them one by one.
struct T2HudDrawTest : PresentationTest {
    void SetUp() override {
        PresentationTest::SetUp();
        std::memset(&g_record, 0, sizeof g_record);
        g_record.car_count = 1;
        g_record.clock = 10.0f;  // the countdown is over
        // Zero is a valid car index, so the cleared record would name car 0 as leader; -1 means
        // none.
        g_record.leader = -1;
        g_record.bend_arrow = -1;
        g_record.camera_mode = 1;  // trackside: no dashboard, no race HUD
        g_records_updates = 0;
        g_new_row = -1;
        g_caption = 0;
        g_offered = 0;
        g_result_count = 0;
        std::memset(g_results, 0, sizeof g_results);
        t2r_hud_use_sources(&kTestSources);
    }
    void TearDown() override {
        t2r_hud_use_sources(nullptr);
        // The environment belongs to the whole process, so a value left set would send the next
        // test straight to an end screen.
        env_unset("GV_T2ENDTEST");
        PresentationTest::TearDown();
    }
    // Palette indices of a rectangle, row by row; x1 and y1 are exclusive. Two regions compare
    // equal only if they have the same size and the same index at each pixel.
    static std::vector<int16_t> region(int x0, int y0, int x1, int y1) {
        std::vector<int16_t> out;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) out.push_back(g_fb.palette_index[y * g_geom.width + x]);
        return out;
    }
    // The pixels of a region after the HUD, and after `draw` alone.
    template <class Draw>
    void expect_same(int x0, int y0, int x1, int y1, Draw draw, float dt = 10.0f) {
        // Both drawings start from a cleared frame, so nothing from one can show up in the other.
        // The long default step lets eased values, such as the dial's speed, reach their targets
        // before the comparison.
        clear_frame();
        t2r_hud_draw(dt);
        std::vector<int16_t> hud = region(x0, y0, x1, y1);
        clear_frame();
        draw();
        std::vector<int16_t> alone = region(x0, y0, x1, y1);
        int lit = 0;
        // A cleared pixel holds a negative index. Without this count, a reference drawn outside
        // the region would match a HUD that drew nothing, and the test would pass without checking
        // anything.
        for (int16_t v : alone) lit += v >= 0;
        EXPECT_GT(lit, 0) << "the reference draws something";
        EXPECT_EQ(hud, alone);
    }
    static void text(int x, int y, const char *t, int set, int bank, int spacing = FONT_SPACING_DEFAULT) {
        // The spacing is global state of the text code, so it is put back afterwards for whatever
        // draws next.
        g_text.font_spacing = spacing;
        font_draw_text(x, y, t, set, bank, 1);
        g_text.font_spacing = FONT_SPACING_DEFAULT;
    }
};

// 65.5 s splits into 1 minute, 5 seconds and 50 hundredths. 59.999 must stay 00:59:99, since
// rounding would carry it to 01:00:00, and 3599.999, just short of an hour, already gives dashes.
TEST(T2FormatTime, MinutesSecondsAndCutHundredths) {
    struct Case {
        float seconds;
        const char *text;
    } cases[] = {
        {65.5f, "01:05:50"}, {3599.999f, "--:--:--"}, {59.999f, "00:59:99"}, {0.0f, "00:00:00"}, {600.25f, "10:00:25"},
    };
    for (const Case &c : cases) {
        char out[T2_TIME_TEXT_CAP];
        t2r_format_time(out, sizeof out, c.seconds);
        EXPECT_STREQ(out, c.text) << c.seconds;
    }
    // A short buffer is cut and terminated.
    char small[4];
    t2r_format_time(small, sizeof small, 65.5f);
    EXPECT_STREQ(small, "01:");
}

// Text slot 28 picks the unit, in capitals or small letters. 151.3 x 0.625 = 94.56, which is cut
// rather than rounded and padded to three digits: 094.
TEST_F(T2HudDrawTest, TheSpeedShowsInMilesWhenTheUnitTextSaysSo) {
    use_generated_hud();
    g_record.camera_mode = 2;
    g_record.speed = 100.0f;  // 151.3 on the dial, 94.56 in miles
    g_record.gear = 3;
    auto speed_alone = [](const char *digits) {
        return [digits] {
            // The dial's sprite reaches into the compared region, so the reference needs it too,
            // and under the digits.
            font_draw_sprite(238, 132, 26);
            text(267, 177, digits, 2, 5, 1);
        };
    };
    std::snprintf(g_t2_host.hud_text[28], TXT_SLOT_SIZE, "KM/H");
    expect_same(260, 170, 298, 190, speed_alone("151"));
    std::snprintf(g_t2_host.hud_text[28], TXT_SLOT_SIZE, "MPH");
    expect_same(260, 170, 298, 190, speed_alone("094"));
    std::snprintf(g_t2_host.hud_text[28], TXT_SLOT_SIZE, "mph");
    expect_same(260, 170, 298, 190, speed_alone("094"));
}

// Each step keeps a share k of the distance still to go. From 0, one step of 0.02 s leaves 75% of
// 151.3, so the value is about 37.8; a 10 s step leaves practically nothing. The camera mode from
// SetUp shows no dashboard, yet the value must still move.
TEST_F(T2HudDrawTest, TheNeedlesSettleTowardsTheSpeed) {
    g_record.speed = 100.0f;
    t2r_hud_draw(0.02f);
    EXPECT_NEAR(g_t2hud.speed_value, 151.3f * (1.0f - 0.75f), 0.01f) << "k = 0.75 a 50th of a second";
    t2r_hud_draw(10.0f);
    EXPECT_NEAR(g_t2hud.speed_value, 151.3f, 0.01f);
}

TEST_F(T2HudDrawTest, TheRaceHudShowsLapsTimesAndPlace) {
    use_generated_hud();
    g_record.camera_mode = 2;
    g_record.car_count = 4;
    g_record.place = 3;
    g_record.lap_shown = 2;
    g_record.laps = 5;
    g_record.lap_time = 65.5f;
    g_record.race_time = 3599.999f;
    g_record.mode_word = T2MODE_SINGLE;
    expect_same(0, 54, 100, 90, [] {
        text(8, 56, "LAP", 3, 3, -1);
        text(8, 64, "01:05:50", 3, 1, -1);
        text(8, 72, "RACE", 3, 3, -1);
        text(8, 80, "--:--:--", 3, 1, -1);
    });
    expect_same(280, 10, 300, 20, [] { text(286, 11, "3", 1, 1, 2); });
}

TEST_F(T2HudDrawTest, EndTestFiveShowsTheRecordsAtOnceAndZeroTheSummaryFirst) {
    use_generated_hud();
    g_t2_host.track = 1;
    env_set("GV_T2ENDTEST", "0");
    clear_frame();
    t2r_hud_draw(0.1f);
    EXPECT_EQ(g_records_updates, 0) << "the summary first";
    EXPECT_GT(drawn(0, 100, 320, 110), 0) << "the place line";

    // The new value must take effect on the next draw, with no reset of the run in between.
    env_set("GV_T2ENDTEST", "5");
    clear_frame();
    t2r_hud_draw(0.1f);
    EXPECT_EQ(g_records_updates, 1) << "the records page at once";
    EXPECT_EQ(drawn(0, 100, 320, 110) > 0, true) << "the table's rows";
    std::vector<int16_t> page = region(0, 0, 320, 40);
    clear_frame();
    font_center_sprite(4, 39);
    EXPECT_EQ(region(0, 0, 320, 40), page) << "the track's title sprite";
}

// Row 7 should end two rows below the top of the box, so the first row shown becomes 7 - 2 = 5.
// The 200 steps of 0.05 s cover the ten seconds that end_clock is checked against.
TEST_F(T2HudDrawTest, TheRecordsPageGlidesToTheNewRow) {
    g_record.player_done = 1;
    g_new_row = 7;
    const float dt = 0.05f;
    float c = 0;
    float first_moved = -1;
    for (int i = 0; i < 200; i++, c += dt) {
        const int before = g_t2hud.scroll_first;
        t2r_hud_draw(dt);
        // c is the time before this draw's step, so the moment found can be off by about one step;
        // the tolerance of 0.06 allows for that.
        if (before == 0 && g_t2hud.scroll_first == 1) first_moved = c;
    }
    EXPECT_EQ(g_t2hud.scroll_first, 5) << "the new row ends two rows down the box";
    EXPECT_NEAR(first_moved, 4.5f + 0.25f, 0.06f);
    EXPECT_NEAR(g_t2_show.end_clock, 10.0f, 0.01f);

    // A new row near the top scrolls nothing.
    t2r_hud_reset_run();
    // The clock sits in g_t2_show, not in g_t2hud. From zero, the second run covers the same ten
    // seconds as the first, long enough for a scroll to have shown.
    g_t2_show.end_clock = 0;
    // Two rows above row 1 would be -1, so the list has to stay at 0.
    g_new_row = 1;
    for (int i = 0; i < 200; i++) t2r_hud_draw(dt);
    EXPECT_EQ(g_t2hud.scroll_first, 0);
    EXPECT_EQ(g_t2hud.scroll_fraction, 0.0f);
}

TEST_F(T2HudDrawTest, TheRecordsRowsShowInitialsAndTimes) {
    use_generated_hud();
    g_t2_host.track = 2;
    for (int k = 0; k < 15; k++) {
        t2_set(kTable, T2REC_TIME, k, 60.0f + k);
        // Three initials and the terminator fill the 4 bytes.
        t2_guest_put_string(t2_records_cell(kTable, T2REC_INITIALS.off, k), k == 1 ? "ABC" : "JRV", 4);
        t2_set(kTable, T2REC_TEAM, k, 9);  // no car sprite beside the text
    }
    // Index 1 is the second row, "2. ABC", which is expected in another font set and bank than the
    // plain row above it.
    g_new_row = 1;
    env_set("GV_T2ENDTEST", "5");
    expect_same(40, 80, 300, 104, [] {
        text(50, 80, "\x01 1. JRV      01:00:00", 7, 1);
        text(50, 92, "\x01 2. ABC      01:01:00", 8, 3);
    });
}

// First place earns 10 points and second 6. Car 0 is the one player_car names, so its row shows
// the initials from the setup, while car 2 shows as CPU.
TEST_F(T2HudDrawTest, TheLeagueTableGivesPointsByPlace) {
    use_generated_hud();
    g_t2_host.track = 1;
    g_record.mode_word = T2MODE_LEAGUE;
    std::memcpy(t2r_setup_inputs().initials, "ZED", 4);
    g_results[0] = T2ResultRow{0, 0, 1, 1, 65.5f};
    g_results[1] = T2ResultRow{2, 9, 2, 1, 70.0f};  // team 9: no car sprite
    g_results[2] = T2ResultRow{1, 1, 3, 0, 0.0f};   // not finished: not shown
    g_result_count = 3;
    env_set("GV_T2ENDTEST", "5");
    // n = 2 finished rows: the rows at 89 and 101, the text a row lower.
    expect_same(38, 100, 316, 112, [] { text(38, 102, "\x01" "2. CPU        01:10:00  6", 7, 1); });
    clear_frame();
    t2r_hud_draw(10.0f);
    std::vector<int16_t> first = region(38, 88, 316, 99);
    clear_frame();
    // The literal is split because a hex escape takes in every hex digit after it: "\x011" would
    // be one character, not \x01 followed by 1.
    text(38, 90, "\x01" "1. ZED        01:05:50 10", 7, 1);
    font_draw_sprite(113, 89, 46 + 1);
    EXPECT_EQ(region(38, 88, 316, 99), first);
}

// The two sources hold different times, so the text shows which was used: 125.25 s reads 02:05:25
// from the league, 99 s reads 01:39:00 from the race.
TEST_F(T2HudDrawTest, AReplayOfALeagueRaceShowsTheLeaguesOwnRows) {
    use_generated_hud();
    g_t2_host.track = 1;
    g_record.mode_word = T2MODE_LEAGUE;
    g_results[0] = T2ResultRow{1, 9, 0, 1, 99.0f};  // the race's own: not shown in a replay
    g_result_count = 1;
    std::memset(g_league, 0, sizeof g_league);
    put_i32(T2LEAGUE_ACTIVE, 1);
    put_i32(T2LEAGUE_RESULTS_COUNT, 1);
    put_i32(T2LEAGUE_RESULTS + 0, 2);  // car 2
    put_i32(T2LEAGUE_RESULTS + 4, 9);  // team 9: no car sprite
    put_i32(T2LEAGUE_RESULTS + 8, 0);
    put_i32(T2LEAGUE_RESULTS + 12, 1);
    const float time = 125.25f;
    std::memcpy(g_league + T2LEAGUE_RESULTS + 16, &time, 4);
    t2r_hud_use_sources(&kReplaySources);
    env_set("GV_T2ENDTEST", "5");
    // One finished row: at 94, its text a row lower.
    expect_same(38, 94, 316, 106, [] { text(38, 95, "\x01" "1. CPU        02:05:25 10", 7, 1); });

    // Nothing but this flag changes between the two comparisons, so it alone decides which rows a
    // replay shows.
    put_i32(T2LEAGUE_ACTIVE, 0);  // no league on: the race's own rows
    expect_same(38, 94, 316, 106, [] { text(38, 95, "\x01" "1. CPU        01:39:00 10", 7, 1); });
}

TEST_F(T2HudDrawTest, ALeaderBehindTheCameraGetsNoArrow) {
    use_generated_hud();
    Drawable leader{};
    g_t2_host.car[1] = &leader;
    g_record.leader = 1;
    CameraPose pose{};
    r_set_camera(&pose);  // at the origin, looking along +x
    struct Case {
        float x;
        bool arrow;
    } cases[] = {{5000, true}, {-5000, false}, {30000, false}, {0.5f, false}};
    // With y and z at 0 the leader is straight ahead or straight behind, so the cases test
    // distance alone: 30000 is too far for an arrow and 0.5 too near.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        leader.x = c.x;
        clear_frame();
        t2r_hud_draw(0.02f);
        // SetUp's camera mode draws no race HUD, so any pixel on the screen belongs to the arrow.
        EXPECT_EQ(drawn(0, 0, 320, 200) > 0, c.arrow);
    }
    // In front: the sprite's tip over the car, 12 rows above where it is seen.
    leader.x = 5000;
    clear_frame();
    t2r_hud_draw(0.02f);
    std::vector<int16_t> hud = region(0, 0, 320, 200);
    clear_frame();
    font_draw_sprite(150, 117 - 12, 38);  // trunc(130 - 128 x 500 / 5000) - 12
    EXPECT_EQ(region(0, 0, 320, 200), hud);
}

// Five draws for each of two car models must give two notes, not ten. The file name counts from 1:
// model 2 looks for COCK3_L.PKC.
TEST_F(T2HudDrawTest, AMissingCockpitPictureIsLookedForOncePerCar) {
    g_record.camera_mode = 6;
    g_record.car_model = 2;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; i++) t2r_hud_draw(0.02f);
    g_record.car_model = 3;
    for (int i = 0; i < 5; i++) t2r_hud_draw(0.02f);
    const std::string err = testing::internal::GetCapturedStderr();
    int notes = 0;
    for (size_t at = err.find("note:"); at != std::string::npos; at = err.find("note:", at + 1)) notes++;
    EXPECT_EQ(notes, 2) << err;
    EXPECT_NE(err.find("COCK3_L.PKC"), std::string::npos) << err;
    EXPECT_NE(err.find("COCK4_L.PKC"), std::string::npos) << err;
}

TEST_F(T2HudDrawTest, TheCockpitPictureLiesOverTheViewWithBlackBelow) {
    use_generated_hud();
    // No entry comes out as plain black or white (entry 0 is 0xFF000100), so the picture's pixels
    // can be told from the untouched view and the black below it.
    for (int i = 0; i < 256; i++) trk_palette.colour[i] = 0xFF000000u | (uint32_t)(i + 1) << 8;
    g_record.camera_mode = 6;
    g_record.car_model = 0;
    g_geom.view_height = 150;
    for (int i = 0; i < FRAME_MAX_PIXELS; i++) g_fb.colour[i] = 0xFFFFFFFFu;
    t2r_hud_draw(0.02f);
    int picture = 0, white_view = 0, black_below = 0, other = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            const uint32_t c = g_fb.colour[y * 320 + x];
            // White from row 150 down, or plain black above it, falls through to `other`, so a
            // picture or fill that stops at the wrong row fails the test.
            if (c == 0xFFFFFFFFu && y < 150) white_view++;
            else if (c == 0xFF000000u && y >= 150) black_below++;
            else if ((c & 0xFF0000u) == 0 && c != 0xFF000000u) picture++;
            else other++;
        }
    EXPECT_GT(picture, 0) << "the cockpit's pixels";
    EXPECT_GT(white_view, 0) << "the view shows where the picture is see-through";
    EXPECT_EQ(other, 0) << "below the view: the picture, or black where it leaves the frame";
    (void)black_below;
}

TEST_F(T2HudDrawTest, TheCaptionNamesTheTeamAndTheCamera) {
    use_generated_hud();
    g_caption = 1;
    std::snprintf(g_t2_host.team_names[2], T2_TEAM_NAME_SIZE, "WASP");
    expect_same(0, 178, 320, 200, [] { text(10, 180, "WASP - CHASE", 0, 1, 2); });
    g_record.player_done = 1;
    g_t2_show.end_clock = 0;
    clear_frame();
    // A step of zero keeps the end clock at 0, so the caption must go in the very first frame
    // after the finish.
    t2r_hud_draw(0.0f);
    std::vector<int16_t> done = region(0, 178, 320, 200);
    clear_frame();
    text(10, 180, "WASP - CHASE", 0, 1, 2);
    EXPECT_NE(region(0, 178, 320, 200), done) << "no caption once the player has finished";
}

// The clock is cut to a whole second and added to 66: 0.5 gives sprite 66 and 2.9 gives 68, not
// 69.
TEST_F(T2HudDrawTest, TheCountdownShowsItsSpriteForTheSecond) {
    use_generated_hud();
    for (float clock : {0.5f, 2.9f}) {
        SCOPED_TRACE(clock);
        g_record.clock = clock;
        const int n = 66 + (int)clock;
        expect_same(0, 50, 320, 120, [n] { font_center_sprite(60, n); }, 0.02f);
    }
}

}  // namespace
